#include "core/message_text/chat_text_format.h"

#include <gtest/gtest.h>

namespace {

// A segment written compactly: the flags as letters (b, i, s, c) and the text.
struct Seg {
    const char* flags;
    const char16_t* text;
};

QString describe(const QList<FormattedSegment>& segments) {
    QStringList parts;
    for (const FormattedSegment& s : segments) {
        QString f;
        if (s.bold) f += 'b';
        if (s.italic) f += 'i';
        if (s.strike) f += 's';
        if (s.code) f += 'c';
        parts << f + QLatin1Char('[') + s.text + QLatin1Char(']');
    }
    return parts.join(QLatin1Char(' '));
}

QString describe(std::initializer_list<Seg> segs) {
    QStringList parts;
    for (const Seg& s : segs)
        parts << QString::fromLatin1(s.flags) + QLatin1Char('[') + QString::fromUtf16(s.text) +
                     QLatin1Char(']');
    return parts.join(QLatin1Char(' '));
}

struct ParseCase {
    const char16_t* input;
    QString expected;
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, SegmentsMatch) {
    const auto& c = GetParam();
    EXPECT_EQ(describe(parseChatFormatting(QString::fromUtf16(c.input))).toStdString(),
              c.expected.toStdString())
        << QString::fromUtf16(c.input).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, ParseTable,
    ::testing::Values(
        ParseCase{u"*bold*", describe({{"b", u"bold"}})},
        ParseCase{u"a *b* c", describe({{"", u"a "}, {"b", u"b"}, {"", u" c"}})},
        // After a letter or digit a marker cannot open.
        ParseCase{u"a*b*c", describe({{"", u"a*b*c"}})},
        ParseCase{u"snake_case_name", describe({{"", u"snake_case_name"}})},
        ParseCase{u"*a*b", describe({{"", u"*a*b"}})},
        ParseCase{u"* a*", describe({{"", u"* a*"}})},
        ParseCase{u"*a *", describe({{"", u"*a *"}})},
        // The doubled marker cannot open; the second one pairs with the first after x.
        ParseCase{u"**x**", describe({{"", u"*"}, {"b", u"x"}, {"", u"*"}})},
        ParseCase{u"**", describe({{"", u"**"}})}, ParseCase{u"*", describe({{"", u"*"}})},
        ParseCase{u"", QString()}, ParseCase{u"*_a_*", describe({{"bi", u"a"}})},
        ParseCase{u"*a*b*", describe({{"b", u"a*b"}})},
        ParseCase{u"`*x*`", describe({{"c", u"*x*"}})},
        ParseCase{u"*`x`*", describe({{"bc", u"x"}})},
        ParseCase{u"*a _b* c_", describe({{"b", u"a _b"}, {"", u" c_"}})},
        ParseCase{u"~gone~ and _it_", describe({{"s", u"gone"}, {"", u" and "}, {"i", u"it"}})},
        // All four nested.
        ParseCase{u"_~*`x`*~_", describe({{"bisc", u"x"}})},
        // A marker of an open kind is literal inside its own range.
        ParseCase{u"*a *b* c*", describe({{"b", u"a *b"}, {"", u" c*"}})},
        // Unicode: an accented letter before a marker blocks opening; a
        // non-breaking space after an opener blocks it too.
        ParseCase{u"\u00e9*x*", describe({{"", u"\u00e9*x*"}})},
        ParseCase{u"*\u00a0x*", describe({{"", u"*\u00a0x*"}})},
        ParseCase{u"*x\u3000*", describe({{"", u"*x\u3000*"}})},
        ParseCase{u"*\ufeffx*", describe({{"", u"*\ufeffx*"}})},
        // Half of a surrogate pair is neither a space nor a letter: an emoji
        // right before or after the markers does not block them.
        ParseCase{u"\U0001F600*x*\U0001F600",
                  describe({{"", u"\U0001F600"}, {"b", u"x"}, {"", u"\U0001F600"}})},
        ParseCase{u"*\U0001F600*", describe({{"b", u"\U0001F600"}})},
        // A letter outside the BMP (mathematical bold A) counts as neither.
        ParseCase{u"\U0001D400*x*", describe({{"", u"\U0001D400"}, {"b", u"x"}})},
        // Hungarian digits and letters.
        ParseCase{u"3*x*", describe({{"", u"3*x*"}})},
        ParseCase{u"*\u0151r\u00fclt*!", describe({{"b", u"\u0151r\u00fclt"}, {"", u"!"}})}));

TEST(ChatTextFormat, SegmentsKeepTheirPositionsAndCoverTheText) {
    const QString text = QStringLiteral("x *a _b_ `c*d`* ~e~ *f");
    const QList<FormattedSegment> segments = parseChatFormatting(text);
    int last = -1;
    QString covered;
    for (const FormattedSegment& s : segments) {
        EXPECT_FALSE(s.text.isEmpty());
        EXPECT_GT(s.start, last);
        EXPECT_EQ(text.mid(s.start, s.text.size()), s.text);
        last = s.start;
        covered += s.text;
    }
    // Only the markers that paired are gone.
    EXPECT_EQ(covered, QStringLiteral("x a b c*d e *f"));
}

TEST(ChatTextFormat, DenseUnclosedMarkersStayLiteral) {
    QString text;
    for (int i = 0; i < 5000; ++i) text += QStringLiteral("*a _b ");
    const auto segments = parseChatFormatting(text);
    ASSERT_EQ(segments.size(), 1);
    EXPECT_EQ(segments.first().text, text);
}

TEST(ChatTextFormat, HasFormatting) {
    struct Case {
        const char* text;
        bool expected;
    };
    for (const Case& c : {Case{"*", false}, Case{"ab", false}, Case{"a*b", false},
                          Case{"*ab*", true}, Case{"", false}, Case{"_x_", true}, Case{"**", false},
                          Case{"`x`", true}, Case{"x ~y~", true}})
        EXPECT_EQ(textHasChatFormatting(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(ChatTextFormat, NeedsRichView) {
    struct Case {
        const char16_t* text;
        bool expected;
    };
    for (const Case& c :
         {Case{u"", false}, Case{u"plain words", false}, Case{u"see https://example.com", true},
          Case{u"HTTP://EXAMPLE.COM", true}, Case{u"ftp://example.com", false},
          Case{u"hi :smile:", true}, Case{u"hi :not-an-emoji-id:", false},
          Case{u"party \U0001F973", true}, Case{u"*bold* only", false}})
        EXPECT_EQ(textNeedsChatMessageText(QString::fromUtf16(c.text)), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(ChatTextFormat, SegmentStyle) {
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPixelSize(15);
    FormattedSegment plain{QStringLiteral("x")};
    EXPECT_EQ(plain.styleFrom(base), base);

    FormattedSegment all{QStringLiteral("x"), true, true, true, true};
    const QFont f = all.styleFrom(base);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.strikeOut());
    EXPECT_EQ(f.families(), QStringList{QStringLiteral("monospace")});
    EXPECT_EQ(f.pixelSize(), 15);
}

}  // namespace
