// The composer's pure rules on tables: the removed range of an edit, the
// word at the caret, the marker toggle without a caret, and mentions (who is
// suggested, what a pick puts in, who a sent text names).
#include "core/composer/composer_mentions.h"
#include "core/composer/composer_text_format.h"
#include "core/composer/emoji_token_protect.h"

#include <gtest/gtest.h>

TEST(ComposerRules, RemovedRangeIsBetweenTheCommonBeginningAndEnd) {
    struct Case {
        QString oldText, newText;
        std::optional<TextRange> range;
    };
    // Ranges are offsets in the old text, with the end excluded. The common beginning is matched
    // first, so "aaa" to "aa" reports the last letter, {2, 3}. A replacement of equal length still
    // has a removed range; pure growth has none.
    const QList<Case> cases = {
        {"abc", "abc", std::nullopt},
        {"abc", "abcd", std::nullopt},
        {"abc", "ac", TextRange{1, 2}},
        {"aaa", "aa", TextRange{2, 3}},
        {"hello world", "hello", TextRange{5, 11}},
        {"hello", "jello", TextRange{0, 1}},
        {"abc", "", TextRange{0, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deletedRange(c.oldText, c.newText), c.range) << c.oldText.toStdString();
}

TEST(ComposerRules, OnlyKnownTokensScannedWithoutOverlapsAreProtected) {
    // ":x:smile:" scans ":x:" first, so "smile:" is no token.
    EXPECT_EQ(knownTokenRanges(":x:smile:"), QList<TextRange>{});
    EXPECT_EQ(knownTokenRanges("a :smile: :nope: :grin:"), (QList<TextRange>{{2, 9}, {17, 23}}));
    // A program's edit that grows the text is taken as it is.
    const ComposerTextValue old = ComposerTextValue::caretAt("hi :smile:", 10);
    // The X splits the token, yet the edit passes unchanged because 10 characters became 11.
    const ComposerTextValue grown = ComposerTextValue::caretAt("hi :smXile:", 6);
    EXPECT_EQ(protectEmojiTokens(old, grown), grown);
}

TEST(ComposerRules, WordAtTheCaret) {
    struct Case {
        QString text;
        int caret;
        TextRange range;
    };
    // A caret outside the text is moved to the nearest end: 9 in "hello" acts as 5. White space,
    // an opening bracket and an emoji bound a word, while a comma or a closing bracket stays in
    // it. Offsets count UTF-16 units, so the letter after the emoji is at 2. Between two spaces
    // the range is empty, at the caret.
    const QList<Case> cases = {
        {"", 3, {0, 0}},
        {"hello", 0, {0, 5}},
        {"hello", 5, {0, 5}},
        {"hello", 9, {0, 5}},
        {"hello", -2, {0, 5}},
        {"say hello", 4, {4, 9}},
        {"say hello", 3, {0, 3}},
        {"a  b", 2, {2, 2}},
        {"hello, world", 5, {0, 6}},
        {"(hi)", 0, {0, 0}},
        {"(hi)", 1, {1, 4}},
        {"x\ty", 2, {2, 3}},
        {"x\ny", 1, {0, 1}},
        {QStringLiteral("\U0001F600a"), 2, {2, 3}},
        {QStringLiteral("\U0001F600"), 2, {2, 2}},
        {QStringLiteral("\u00e9t\u00e9"), 1, {0, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordRangeAtCursor(c.text, c.caret), c.range)
            << c.text.toStdString() << " @" << c.caret;
}

TEST(ComposerRules, AFieldWithoutACaretFormatsAtTheEnd) {
    // Here -1 stands for no caret. The word at the end is wrapped, with the caret before the
    // closing marker; after a space there is no word, so an empty pair goes in with the caret
    // between, at 4.
    EXPECT_EQ(applyChatFormatToComposer({"hello", -1, -1}, ChatFormatKind::bold),
              ComposerTextValue::caretAt("*hello*", 6));
    EXPECT_EQ(applyChatFormatToComposer({"hi ", -1, -1}, ChatFormatKind::mono),
              ComposerTextValue::caretAt("hi ``", 4));
    // The markers must lie just outside the range: at 0 and 2 for {1, 2}.
    EXPECT_TRUE(isWrappedWith("*a*", {1, 2}, "*"));
    EXPECT_FALSE(isWrappedWith("**", {0, 2}, "*"));
    EXPECT_FALSE(isWrappedWith("*a*", {1, 1}, "*"));
}

namespace {
AppUser user(const QString& id, const QString& name, bool bot = false) {
    AppUser u;
    u.id = id;
    u.displayName = name;
    u.isBot = bot;
    return u;
}
}  // namespace

TEST(ComposerRules, SuggestionsAreMembersOtherThanMeByNamePrefix) {
    const QList<AppUser> users = {
        user("me", "Anna"), user("am", "Anna Maria"), user("an", "Andrew"), user("out", "Annika"),
        user("b1", "Bo"),   user("b2", "Bob"),        user("b3", "Boris"),  user("b4", "Bodo"),
        user("b5", "Bori"), user("b6", "Bozo")};
    // "me" is a member and matches "@an" but is left out as the user's own id; Annika matches too
    // and is left out because she is no member.
    MentionContext group{true, "me", {"me", "am", "an", "b1", "b2", "b3", "b4", "b5", "b6"}};
    auto names = [&](const QString& text, int caret, const MentionContext& context) {
        QStringList out;
        for (const AppUser& u : mentionSuggestions(users, context, text, caret))
            out << u.displayName;
        return out;
    };
    EXPECT_EQ(names("hi @an", 6, group), (QStringList{"Anna Maria", "Andrew"}));
    EXPECT_EQ(names("hi @AnN", 7, group), (QStringList{"Anna Maria"}));
    EXPECT_EQ(names("hi @an", 5, group), (QStringList{"Anna Maria", "Andrew"}));
    // Six members match "bo"; the list stops at five.
    EXPECT_EQ(names("@bo", 3, group).size(), 5);
    EXPECT_EQ(names("hi @an x", 8, group), QStringList{});
    EXPECT_EQ(names("mail@an", 7, group), (QStringList{"Anna Maria", "Andrew"}));
    EXPECT_EQ(names(QStringLiteral("@\u00e1"), 2, group), QStringList{});
    EXPECT_EQ(names("@an", 3, MentionContext{false, "me", group.members}), QStringList{});

    // Only the first word of "Anna Maria" goes in, followed by a space. The space already in the
    // text stays, hence two, and the caret lands at 6 + 6 = 12.
    const auto picked =
        applyMention(ComposerTextValue::caretAt("hello @an and", 9), users[1]).value();
    EXPECT_EQ(picked, ComposerTextValue::caretAt("hello @Anna  and", 12));
    EXPECT_FALSE(applyMention(ComposerTextValue::caretAt("hello an", 8), users[1]).has_value());
}

TEST(ComposerRules, ASentTextNamesWholeNamesOfMembersOtherThanTheSender) {
    const QList<AppUser> users = {user("me", "Anna Kovacs"),   user("ann", "Anna"),
                                  user("bel", "Annabel Nagy"), user("out", "Tibor"),
                                  user("bot", "Nivora", true), user("bot2", "Helper", true)};
    const MentionContext group{true, "me", {"me", "ann", "bel", "bot"}};
    struct Case {
        QString text;
        QStringList ids;
    };
    // People match only in the exact case, bots in any case. A letter or underscore right after
    // the name, or a letter before the @, means no mention. "@Anna Kovacs" names the member Anna,
    // because the sender with that full name is skipped and the first name alone still matches.
    const QList<Case> cases = {
        {"hi @Annabel", {"bel"}},
        {"hi @Annabel Nagy!", {"bel"}},
        {"@Anna, come", {"ann"}},
        {"@Anna", {"ann"}},
        {"@Anna_b", {}},
        {QStringLiteral("@Anna\u00e9"), {}},
        {"@anna", {}},
        {"@Tibor", {}},
        {"@Anna Kovacs", {"ann"}},
        {"ask @NIVORA please", {"bot"}},
        {"x@nivora", {}},
        {"@nivorax", {}},
        {"no one", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detectMentions(c.text, users, group), c.ids) << c.text.toStdString();
}
