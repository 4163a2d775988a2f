/*
 * Checks the standard message codec from three sides: values, calls and envelopes must survive a
 * round trip, chosen encodings must match exact bytes, and damaged input must end in CodecError.
 * sampleValues() feeds both the round-trip and the truncation test, so a value added there is
 * checked whole and at every cut. The expected bytes are spelled out by hand through bytesOf(),
 * which keeps an encoder and a decoder that share the same mistake from passing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "standard_codec.h"

using namespace quillo::bridge;

namespace {

// Takes ints so that hex bytes, characters and counts can be mixed in one braced list without
// narrowing errors; each value is then cut to its low 8 bits.
Bytes bytesOf(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// The map is a sequence of pairs, so entries are encoded in the order written here and the byte
// comparisons can rely on it.
EncodableMap mapOf(std::initializer_list<std::pair<EncodableValue, EncodableValue>> entries) {
    return EncodableMap(entries);
}

// Values that exercise every type, every size form and the alignment rules.
std::vector<EncodableValue> sampleValues() {
    // The strings of 253 and 254 bytes lie on either side of the one-byte size limit, and 70000 is
    // past what 16 bits can hold. Keep NaN out of the list: the tests compare with ==, and a NaN
    // does not equal itself.
    return {
        EncodableValue(),
        true,
        false,
        int32_t{0},
        std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max(),
        int64_t{-1},
        std::numeric_limits<int64_t>::max(),
        0.0,
        -2.5,
        std::numeric_limits<double>::infinity(),
        "",
        "hello",
        "árvíztűrő tükörfúrógép 🦊",
        std::string(253, 'a'),
        std::string(254, 'b'),
        std::string(70000, 'c'),
        std::vector<uint8_t>{},
        std::vector<uint8_t>{0, 1, 254, 255},
        std::vector<int32_t>{1, -2, 3},
        std::vector<int64_t>{std::numeric_limits<int64_t>::min(), 7},
        std::vector<float>{1.5f, -0.25f},
        std::vector<double>{3.25, -1e300},
        EncodableList{},
        EncodableList{1, "two", 3.0, EncodableList{false, EncodableValue()}},
        mapOf({}),
        mapOf({{"enabled", false}}),
        mapOf({{"a", 1}, {2, "b"}, {EncodableValue(), mapOf({{"nested", EncodableList{1.5}}})}}),
    };
}

}  // namespace

TEST(StandardCodec, RoundTripsEveryKindOfValue) {
    for (const auto& value : sampleValues()) {
        EXPECT_EQ(decodeValue(encodeValue(value)), value);
        // Inside a call the payload starts at an odd offset, so doubles and
        // typed lists need their padding.
        const MethodCall call{"m", value};
        // The name "m" takes three bytes (type 7, length 1, the letter), so the type byte of the
        // value lands on offset 3.
        const MethodCall decoded = decodeMethodCall(encodeMethodCall(call));
        EXPECT_EQ(decoded.method, "m");
        EXPECT_EQ(decoded.arguments, value);
    }
}

TEST(StandardCodec, WritesTheWireFormatByteForByte) {
    struct Case {
        EncodableValue value;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {EncodableValue(), bytesOf({0})},
        {true, bytesOf({1})},
        {false, bytesOf({2})},
        {int32_t{0x01020304}, bytesOf({3, 4, 3, 2, 1})},
        {int64_t{-2}, bytesOf({4, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff})},
        // The double is aligned to 8 from the start of the message.
        {1.0, bytesOf({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f})},
        {"hi", bytesOf({7, 2, 'h', 'i'})},
        {std::vector<uint8_t>{9}, bytesOf({8, 1, 9})},
        {EncodableList{true}, bytesOf({12, 1, 1})},
        {mapOf({{"k", EncodableValue()}}), bytesOf({13, 1, 7, 1, 'k', 0})},
    };
    // Numbers are little-endian: -2 starts with 0xfe and goes on with 0xff. In the case of 1.0 the
    // type byte at offset 0 is followed by 7 padding bytes, and the eight bytes of the double end
    // in 0xf0, 0x3f.
    for (const auto& c : cases) EXPECT_EQ(encodeValue(c.value), c.expected);

    // First size bytes 254 and 255 are markers for a wider size. Length 254 becomes 254 followed
    // by two bytes (254, 0), and 70000, which is 0x11170, becomes 255 followed by four bytes
    // (0x70, 0x11, 0x01, 0x00).
    const Bytes size254 = encodeValue(std::string(254, 'x'));
    EXPECT_EQ(Bytes(size254.begin(), size254.begin() + 4), bytesOf({7, 254, 254, 0}));
    const Bytes size70000 = encodeValue(std::string(70000, 'x'));
    EXPECT_EQ(Bytes(size70000.begin(), size70000.begin() + 6),
              bytesOf({7, 255, 0x70, 0x11, 0x01, 0x00}));

    // "setSecure" {"enabled": false} as the client sends it.
    Bytes call = encodeMethodCall({"setSecure", mapOf({{"enabled", false}})});
    Bytes expected = bytesOf({7, 9});
    for (char c : std::string("setSecure")) expected.push_back(static_cast<uint8_t>(c));
    // Type 13 is a map with 1 entry, whose key is a string (type 7) of 7 bytes. The 2 pushed after
    // the key is the value false.
    for (int b : {13, 1, 7, 7}) expected.push_back(static_cast<uint8_t>(b));
    for (char c : std::string("enabled")) expected.push_back(static_cast<uint8_t>(c));
    expected.push_back(2);
    EXPECT_EQ(call, expected);

    // A double after a 3-byte name: type byte at offset 3, padding to 8.
    EXPECT_EQ(encodeMethodCall({"a", 1.0}),
              bytesOf({7, 1, 'a', 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f}));
}

TEST(StandardCodec, EnvelopesCarrySuccessErrorAndNotImplemented) {
    const std::vector<MethodResult> results = {
        MethodResult::success(),
        MethodResult::success(mapOf({{"protected", true}})),
        MethodResult::error("bad_message", "Could not decode", EncodableList{1}),
        MethodResult::error("failed"),
        MethodResult::notImplemented(),
    };
    for (const auto& result : results) {
        EXPECT_EQ(decodeEnvelope(encodeMethodResult(result)), result);
    }
    // "Not implemented" has no envelope byte at all: it is the empty reply, and decodeEnvelope()
    // turns an empty message back into it.
    EXPECT_TRUE(encodeMethodResult(MethodResult::notImplemented()).empty());
    EXPECT_EQ(encodeSuccessEnvelope(EncodableValue()), bytesOf({0, 0}));
    // After the error byte 1 come the code as a string, then the message and the details, each
    // written as null (0) when absent, so the three parts are there in either case.
    EXPECT_EQ(encodeErrorEnvelope("e", std::nullopt, {}), bytesOf({1, 7, 1, 'e', 0, 0}));
}

TEST(StandardCodec, RejectsEveryTruncationOfAValidMessage) {
    for (const auto& value : sampleValues()) {
        const Bytes full = encodeMethodCall({"setSecure", value});
        // Cut 0 is included: an empty call has no name and must throw as well.
        for (size_t cut = 0; cut < full.size(); ++cut) {
            // Cutting only padding off a trailing value would still be
            // rejected: the value itself is then short.
            EXPECT_THROW(decodeMethodCall(ByteView(full.data(), cut)), CodecError)
                << "cut at " << cut << " of " << full.size();
        }
        const Bytes envelope = encodeSuccessEnvelope(value);
        // Starts at 1 because a reply of zero bytes is valid and means "not implemented".
        for (size_t cut = 1; cut < envelope.size(); ++cut) {
            EXPECT_THROW(decodeEnvelope(ByteView(envelope.data(), cut)), CodecError);
        }
    }
}

TEST(StandardCodec, RejectsMalformedInputWithAClearError) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* messagePart;
    };
    // The forged counts claim up to 4294967295 elements with only a byte or so behind them. The
    // decoder has to weigh a count against the bytes left before it reserves memory, or these
    // cases could exhaust memory instead of reporting truncation.
    const std::vector<Case> cases = {
        {"unknown type", bytesOf({99}), "unsupported value type 99"},
        {"large int type", bytesOf({5, 1, '1'}), "unsupported value type 5"},
        {"trailing bytes", bytesOf({0, 0}), "trailing"},
        {"string longer than message", bytesOf({7, 10, 'a'}), "truncated"},
        {"forged list count", bytesOf({12, 255, 0xff, 0xff, 0xff, 0xff, 0}), "truncated"},
        {"forged map count", bytesOf({13, 255, 0xff, 0xff, 0xff, 0x7f, 0, 0}), "truncated"},
        {"forged typed list", bytesOf({11, 255, 0xff, 0xff, 0xff, 0x0f, 0, 0, 0, 0, 0}),
         "truncated"},
        {"size prefix cut", bytesOf({7, 254, 1}), "truncated"},
    };
    for (const auto& c : cases) {
        try {
            decodeValue(c.bytes);
            // Reached only when decodeValue() returned normally. An exception of another type is
            // not caught below, so gtest reports it as a failure too.
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const CodecError& e) {
            EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos)
                << c.name << ": " << e.what();
        }
    }

    EXPECT_THROW(decodeMethodCall(encodeValue(1)), CodecError);        // no name
    EXPECT_THROW(decodeMethodCall(bytesOf({7, 1, 'm'})), CodecError);  // no argument
    EXPECT_THROW(decodeEnvelope(bytesOf({2, 0})), CodecError);         // unknown envelope
    EXPECT_THROW(decodeEnvelope(bytesOf({1, 3, 1, 0, 0, 0, 0, 0})), CodecError);  // int code
    EXPECT_THROW(decodeEnvelope(bytesOf({1, 7, 1, 'e', 1, 0})), CodecError);      // bool message
}

TEST(StandardCodec, RefusesNestingDeeperThanAnyRealMessage) {
    Bytes deep;
    // Each pair 12, 1 opens a list of one element, so this is 100000 lists inside each other
    // around a null. The decoder must stop with CodecError at a depth limit; plain recursion this
    // deep could exhaust the stack and end the whole test run.
    for (int i = 0; i < 100000; ++i) {
        deep.push_back(12);
        deep.push_back(1);
    }
    deep.push_back(0);
    EXPECT_THROW(decodeValue(deep), CodecError);

    EncodableValue nested;
    // Wraps the previous value in a new list on each turn. The depth limit must therefore admit at
    // least 100 nested lists.
    for (int i = 0; i < 100; ++i) nested = EncodableList{nested};
    EXPECT_EQ(decodeValue(encodeValue(nested)), nested);
}

TEST(StandardCodec, FindsMapEntriesByStringKey) {
    const EncodableValue map = mapOf({{1, "number key"}, {"enabled", true}});
    // An ASSERT, because the next line dereferences the result. The entry with the number key
    // comes first, so the search must step over keys that are not strings.
    ASSERT_NE(map.find("enabled"), nullptr);
    EXPECT_EQ(*map.find("enabled"), EncodableValue(true));
    EXPECT_EQ(map.find("missing"), nullptr);
    // Searching a value that is not a map gives null instead of throwing, even for a string whose
    // own text equals the key.
    EXPECT_EQ(EncodableValue("enabled").find("enabled"), nullptr);
    EXPECT_EQ(EncodableValue().find("enabled"), nullptr);
}
