/*
 * Checks the runner's text conversions against tables of good and malformed input: UTF-16 to
 * UTF-8, program arguments from either encoding, and the UTF-8 validity test. Converting a single
 * string reports bad input as nullopt, while the argument lists put an empty string in its place,
 * so the arguments after it keep their index.
 */
#include <gtest/gtest.h>

#include "text_conversion.h"

using namespace quillo::runner;

TEST(TextConversion, ConvertsValidUtf16AndRefusesUnpairedSurrogates) {
    struct Case {
        std::u16string input;
        std::optional<std::string> expected;
    };
    // The optional keeps an empty result apart from a refusal: u"" must give an empty string, not
    // nullopt.
    const std::vector<Case> cases = {
        {u"", std::string()},
        {u"plain", std::string("plain")},
        {u"árvíztűrő", std::string("árvíztűrő")},
        {u"\u20ac", std::string("\xe2\x82\xac")},
        {u"fox \U0001F98A", std::string("fox \xf0\x9f\xa6\x8a")},            // surrogate pair
        {std::u16string{u'a', char16_t(0xd83e)}, std::nullopt},              // high at the end
        {std::u16string{u'a', char16_t(0xdd8a), u'b'}, std::nullopt},        // lone low
        {std::u16string{char16_t(0xdd8a), char16_t(0xd83e)}, std::nullopt},  // reversed pair
        {std::u16string{char16_t(0xd83e), u'x'}, std::nullopt},              // high then text
    };
    for (const auto& c : cases) EXPECT_EQ(utf16ToUtf8(c.input), c.expected);
}

TEST(TextConversion, ArgumentsDropTheProgramAndKeepPositions) {
    // A high surrogate with nothing after it, so this argument has no UTF-8 form.
    const std::u16string unpaired{u'b', u'a', u'd', char16_t(0xd800)};
    EXPECT_EQ(argumentsFromUtf16({u"C:\\Quillo\\quillo.exe", u"a", unpaired, u"c"}),
              (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(argumentsFromUtf16({u"quillo.exe", u"a", u"b"}),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(argumentsFromUtf16({u"quillo.exe"}).empty());
    EXPECT_TRUE(argumentsFromUtf16({}).empty());

    // Five entries with the program, so four results. The bytes ff and fe never occur in UTF-8,
    // and ed a0 80 encodes the surrogate U+D800.
    const char* argv[] = {"/opt/quillo/quillo", "a", "\xff\xfe", "c\xc3\xa9", "\xed\xa0\x80"};
    EXPECT_EQ(argumentsFromUtf8(5, argv), (std::vector<std::string>{"a", "", "c\xc3\xa9", ""}));
}

TEST(TextConversion, RecognisesValidUtf8) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"ascii", true},
        {"\xc3\xa9", true},
        {"\xf0\x9f\xa6\x8a", true},
        {"\xc3", false},              // cut short
        {"\xc0\xaf", false},          // overlong
        {"\xed\xa0\x80", false},      // encoded surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\x80", false},              // stray continuation
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(isValidUtf8(text), valid) << text;
}
