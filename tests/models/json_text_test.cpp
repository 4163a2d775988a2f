// The JSON reader and writer that keep integers apart from fractions.

#include "models/json/json_text.h"

#include <gtest/gtest.h>

namespace {

// A row proves only how the root node is classified, since the parsed value itself is not
// compared. The name becomes the suffix of the generated test, so gtest needs it to be unique and
// made of letters, digits or underscores.
struct ReadCase {
    const char* name;
    QByteArray text;
    JsonNode::Kind kind;
};

class JsonReadsKinds : public ::testing::TestWithParam<ReadCase> {};

TEST_P(JsonReadsKinds, KeepsHowTheNumberWasWritten) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(parseJsonText(c.text).kind(), c.kind) << c.text.constData();
}

// The spelling decides between Integer and Fraction, not the value: 1e3 is a whole number and
// still a Fraction. 99999999999999999999 lies above the int64 maximum of 9223372036854775807 and
// falls back to Fraction instead of failing. A magnitude too small for a double, 1e-400, is
// accepted as well, while its opposite 1e400 stands in the table of refused texts.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonReadsKinds,
    ::testing::Values(ReadCase{"Integer", "1024", JsonNode::Kind::Integer},
                      ReadCase{"NegativeZero", "-0", JsonNode::Kind::Integer},
                      ReadCase{"FractionZeroPart", "1024.0", JsonNode::Kind::Fraction},
                      ReadCase{"Exponent", "1e3", JsonNode::Kind::Fraction},
                      ReadCase{"UpperExponent", "1E+3", JsonNode::Kind::Fraction},
                      ReadCase{"BeyondInt64", "99999999999999999999", JsonNode::Kind::Fraction},
                      ReadCase{"Underflow", "1e-400", JsonNode::Kind::Fraction},
                      ReadCase{"True", " true ", JsonNode::Kind::Bool},
                      ReadCase{"Null", "null", JsonNode::Kind::Null},
                      ReadCase{"String", R"("x")", JsonNode::Kind::String},
                      ReadCase{"EmptyArray", "[ ]", JsonNode::Kind::Array},
                      ReadCase{"EmptyObject", "{\n}", JsonNode::Kind::Object},
                      ReadCase{"ByteOrderMark", "\xEF\xBB\xBF{}", JsonNode::Kind::Object}),
    [](const auto& info) { return std::string(info.param.name); });

class JsonRefuses : public ::testing::TestWithParam<const char*> {};

// The exception type matters here: any other exception fails the test just as a successful parse
// does.
TEST_P(JsonRefuses, WithOurError) {
    EXPECT_THROW(parseJsonText(GetParam()), JsonTextError);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonRefuses,
                         ::testing::Values("", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\" 1}",
                                           "{a:1}", "01", "1.", ".5", "-", "1e", "+1", "0x10",
                                           "NaN", "Infinity", "1e400", "tru", "nul", "'x'",
                                           "\"unterminated", "\"bad \\x escape\"", "\"\\u12\"",
                                           "\"tab\there\"", "[1] [2]", "{} x", "[\"a\" \"b\"]"));

TEST(JsonText, NestingIsBoundedInsteadOfExhaustingTheStack) {
    // This text is never closed, so it is malformed at any depth; what counts is that the refusal
    // arrives as an exception and not as a stack overflow. The two balanced texts below then pin
    // the limit exactly: kJsonMaxDepth levels pass, one more fails.
    const QByteArray deep(100000, '[');
    EXPECT_THROW(parseJsonText(deep), JsonTextError);
    QByteArray ok = QByteArray(kJsonMaxDepth, '[') + QByteArray(kJsonMaxDepth, ']');
    EXPECT_NO_THROW(parseJsonText(ok));
    QByteArray tooDeep = QByteArray(kJsonMaxDepth + 1, '[') + QByteArray(kJsonMaxDepth + 1, ']');
    EXPECT_THROW(parseJsonText(tooDeep), JsonTextError);
}

// A page of records where one nests too deeply: only that record is lost
// (read as null, counted), its neighbours and the page's other members stay;
// a skipped record that is not well-formed still fails the whole text.
TEST(JsonText, OneOverDeepItemOfAListIsSkippedTheOthersKept) {
    // The innermost value is a string holding closing brackets. Code that skips a deep item by
    // counting brackets must notice that it is inside a string, or it would stop too early.
    const auto nested = [](int depth) {
        return QByteArray("{\"id\":\"deep\",\"header\":") + QByteArray(depth, '[') + "\"x]}\"" +
               QByteArray(depth, ']') + "}";
    };
    const QByteArray page = "{\"messages\":[{\"id\":\"a\"}," + nested(300) +
                            ",{\"id\":\"b\",\"tags\":[[1]]}],\"more\":true}";
    // The plain parser gives up the whole page, which shows that the item really exceeds the
    // limit.
    EXPECT_THROW(parseJsonText(page), JsonTextError);
    // Starting at -1 shows that the call writes the counter itself, also when the result is 0
    // further down.
    int skipped = -1;
    const JsonNode node = parseJsonTextSkippingDeepItems(page, &skipped);
    EXPECT_EQ(skipped, 1);
    const QList<JsonNode> items = node.find(u"messages")->items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].find(u"id")->toString(), "a");
    // The skipped record leaves a null in its place, so its neighbours keep their indexes and the
    // list its length of 3.
    EXPECT_TRUE(items[1].isNull());
    EXPECT_EQ(items[2].find(u"id")->toString(), "b");
    EXPECT_TRUE(node.find(u"more")->toBool());

    // Deep nesting of every kind, far beyond what recursion could take.
    const QByteArray mixed =
        "[" + QByteArray(50000, '[') + "{\"k\":{\"j\":[]}}" + QByteArray(50000, ']') + ",2]";
    EXPECT_EQ(parseJsonTextSkippingDeepItems(mixed).items().size(), 2);
    // Within the limit nothing is skipped.
    skipped = -1;
    // 200 arrays inside an object inside a list make 202 levels, which must still fit. Together
    // with the 300 nested objects refused at the end of this test, this holds kJsonMaxDepth
    // between 202 and 299.
    EXPECT_NO_THROW(parseJsonTextSkippingDeepItems("[" + nested(200) + "]", &skipped));
    EXPECT_EQ(skipped, 0);
    // Each text goes beyond the limit, so its error lies in or after a part that is being skipped:
    // a list closed by a brace, two values without a comma, objects closed by a bracket, and an
    // outer list that never ends.
    for (const QByteArray bad :
         {"[" + QByteArray(300, '[') + QByteArray(299, ']') + "}]",
          "[" + QByteArray(300, '[') + "1 2" + QByteArray(300, ']') + "]",
          "[" + QByteArray(300, '{') + "]", "[" + QByteArray(300, '[') + QByteArray(300, ']')}) {
        EXPECT_THROW(parseJsonTextSkippingDeepItems(bad), JsonTextError) << bad.right(20).data();
    }
    // Outside any list the limit still fails the text.
    QByteArray objects;
    // With objects alone there is no list item that could be replaced by null, so the skipping
    // parser has to throw too.
    for (int i = 0; i < 300; ++i) objects += "{\"a\":";
    objects += "1" + QByteArray(300, '}');
    EXPECT_THROW(parseJsonTextSkippingDeepItems(objects), JsonTextError);
}

TEST(JsonText, StringEscapesAndUnicode) {
    const JsonNode s =
        parseJsonText(R"("a\"b\\c\/d\b\f\n\r\t \u00e9 \ud83d\ude00 \ud800x \udc00 é")");
    EXPECT_EQ(s.toString(), QString::fromUtf8("a\"b\\c/d\b\f\n\r\t é 😀 \uFFFDx \uFFFD é"));
    // Invalid UTF-8 bytes become replacement characters, never a failure.
    EXPECT_EQ(parseJsonText("\"a\xff\"").toString(), QString::fromUtf8("a\uFFFD"));
}

TEST(JsonText, DuplicateKeysLastWins) {
    const JsonNode o = parseJsonText(R"({"a":1,"a":2})");
    EXPECT_EQ(o.find(u"a")->toInteger(), 2);
    // A missing key gives a null pointer, which differs from a pointer to a node of kind Null.
    EXPECT_EQ(o.find(u"b"), nullptr);
}

TEST(JsonText, WriterKeepsOrderKindsAndEscapes) {
    // The text is already in the writer's own form, so the round trip must match byte for byte: z
    // stays before a, 1.0 keeps its zero, and the control character stays escaped while é stays
    // plain UTF-8.
    const QByteArray text =
        R"({"z":1,"a":1.0,"n":-0.5,"big":1e+21,"tiny":1.5e-7,"s":"q\"\\\n\u0001é","l":[true,false,null],"o":{}})";
    EXPECT_EQ(toJsonText(parseJsonText(text)), text);
    // JSON has no spelling for NaN, so it is written as null.
    EXPECT_EQ(toJsonText(JsonNode::fraction(std::nan(""))), "null");
}

// The result must read back as a Fraction, so 47 gains ".0". Plain digits are used up to 1e20, and
// at 1e21 the exponent form takes over, where the exponent alone already marks a Fraction.
TEST(JsonText, FractionTextIsShortestAndAlwaysAFraction) {
    EXPECT_EQ(jsonFractionText(47), "47.0");
    EXPECT_EQ(jsonFractionText(0.1), "0.1");
    EXPECT_EQ(jsonFractionText(-0.0), "-0.0");
    EXPECT_EQ(jsonFractionText(1e20), "100000000000000000000.0");
    EXPECT_EQ(jsonFractionText(1e21), "1e+21");
    EXPECT_EQ(jsonFractionText(1.5e-7), "1.5e-7");
    EXPECT_EQ(jsonFractionText(47.123456789), "47.123456789");
}

TEST(JsonText, TextFormOfAnyValue) {
    EXPECT_EQ(jsonTextForm(parseJsonText("1234")), "1234");
    EXPECT_EQ(jsonTextForm(parseJsonText("1234.0")), "1234.0");
    // Only a string loses its quotes; the other kinds give the same text as the writer.
    EXPECT_EQ(jsonTextForm(parseJsonText(R"("12k")")), "12k");
    EXPECT_EQ(jsonTextForm(parseJsonText("false")), "false");
    EXPECT_EQ(jsonTextForm(parseJsonText(R"({"a":[1]})")), R"({"a":[1]})");
}

TEST(JsonText, QtConversionKeepsWhatQtCan) {
    const JsonNode node = parseJsonText(R"({"i":3,"f":2.5,"s":"x","l":[null,true],"o":{"k":1}})");
    const QJsonObject obj = node.toQJsonObject();
    EXPECT_EQ(obj.value("f").toDouble(), 2.5);
    EXPECT_EQ(JsonNode::fromQJson(obj).find(u"f")->kind(), JsonNode::Kind::Fraction);
    EXPECT_EQ(JsonNode::fromQJson(obj).find(u"i")->kind(), JsonNode::Kind::Integer);
    // QJsonObject sorts its keys, so this comparison covers the values and not the original key
    // order.
    EXPECT_EQ(JsonNode::fromQJson(obj).toQJsonObject(), obj);
}

}  // namespace
