// The composer field under real key events, offscreen: emoji tokens go as a
// whole, the format shortcuts toggle markers around the selection or the
// word at the caret with exactly their modifiers, and Enter, Shift+Enter and
// paste do what the bar promises.
#include "composer_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Adds nothing; it gives these tests a suite name of their own.
class ComposerKeysTest : public ComposerTest {};

// One row of the tables below: the field's start, the key pressed and what must be there
// afterwards. Positions count UTF-16 units, as the field does.
struct KeyCase {
    const char* name;
    QString text;
    // Where the selection was begun; extent is where it ends and may be the smaller one. Equal
    // values mean a plain caret.
    int base;
    int extent;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString typed;  // typed instead of `key` when set
    QString expected;
    // Always the lower end, whichever way the starting selection was drawn; equal to expectedEnd
    // for a caret.
    int expectedStart;
    int expectedEnd;
};

}  // namespace

TEST_F(ComposerKeysTest, KnownTokensGoWholeUnknownOnesAndLongerEditsStay) {
    signIn();
    openComposer();
    // The token takes positions 3 to 10, so a caret at 3 is before it, at 10 behind it and at 4 to
    // 9 inside.
    const QString line = QStringLiteral("hi :smile: there");
    // An edit that touches a known token removes the token and nothing else. Cutting 2 to 5
    // selects the space and ":s", yet the space stays and "hi  there" is left with the caret at 3.
    // A letter typed over a whole token is dropped with it, but a letter typed at a caret inside
    // goes in: 5 gives ":sqmile:". Two touched tokens both go, while the unknown ":zzqq:" loses
    // just its last colon.
    const QList<KeyCase> cases = {
        {"backspace behind a token", line, 10, 10, Qt::Key_Backspace, {}, {}, "hi  there", 3, 3},
        {"delete before a token", line, 3, 3, Qt::Key_Delete, {}, {}, "hi  there", 3, 3},
        {"backspace inside a token", line, 6, 6, Qt::Key_Backspace, {}, {}, "hi  there", 3, 3},
        {"backspace behind an unknown id",
         "hi :zzqq: x",
         9,
         9,
         Qt::Key_Backspace,
         {},
         {},
         "hi :zzqq x",
         8,
         8},
        {"selection reaching into a token",
         "hello :smile: x",
         3,
         9,
         Qt::Key_Backspace,
         {},
         {},
         "hello  x",
         6,
         6},
        {"backwards selection into a token",
         "hello :smile: x",
         9,
         3,
         Qt::Key_Delete,
         {},
         {},
         "hello  x",
         6,
         6},
        {"typing over a whole token", line, 3, 10, Qt::Key_unknown, {}, "a", "hi  there", 3, 3},
        {"typing over plain text", line, 0, 2, Qt::Key_unknown, {}, "yo", "yo :smile: there", 2, 2},
        {"typing inside a token", line, 5, 5, Qt::Key_unknown, {}, "q", "hi :sqmile: there", 6, 6},
        {"cut across a token", line, 2, 5, Qt::Key_X, Qt::ControlModifier, {}, "hi  there", 3, 3},
        {"two tokens at once", ":smile::grin: x", 5, 9, Qt::Key_Backspace, {}, {}, " x", 0, 0},
        {"backspace behind plain text",
         "abc :smile:",
         3,
         3,
         Qt::Key_Backspace,
         {},
         {},
         "ab :smile:",
         2,
         2},
        {"a word deleted by the field itself",
         "hi :smile:",
         10,
         10,
         Qt::Key_Backspace,
         Qt::ControlModifier,
         {},
         "hi ",
         3,
         3},
    };
    // The rows share one open composer; setField replaces the text and selection of the row
    // before.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        setField(c.text, c.base, c.extent);
        // Stops at a row whose start didn't reach the field, since the results after it would say
        // nothing about the key.
        ASSERT_EQ(fieldText(), c.text);
        if (!c.typed.isEmpty())
            type(c.typed);
        else
            key(c.key, c.modifiers);
        EXPECT_EQ(fieldText(), c.expected);
        // The model must follow the field, because it is the model's text that gets sent.
        EXPECT_EQ(composer->text(), c.expected);
        EXPECT_EQ(selectionStart(), c.expectedStart);
        EXPECT_EQ(selectionEnd(), c.expectedEnd);
    }
}

TEST_F(ComposerKeysTest, CutPutsTheSelectedTextOnTheClipboard) {
    signIn();
    openComposer();
    // Selects "sm" inside the token. The clipboard gets just these two characters although the
    // whole token leaves the field.
    setField(QStringLiteral("hi :smile: there"), 4, 6);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("sm"));
    EXPECT_EQ(fieldText(), QStringLiteral("hi  there"));
}

TEST_F(ComposerKeysTest, PasteInsertsPlainTextAtTheCaretEvenInsideAToken) {
    signIn();
    openComposer();
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    // Between "s" and "mile": pasting is an insertion, so the token is broken up and not removed.
    // The caret moves from 5 to 7, behind the two pasted letters.
    setField(QStringLiteral("hi :smile: there"), 5, 5);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(fieldText(), QStringLiteral("hi :sXYmile: there"));
    EXPECT_EQ(caret(), 7);
    // Over a selection, with Shift+Insert.
    setField(QStringLiteral("one two"), 4, 7);
    // The clipboard still holds "XY" from above; it replaces "two".
    key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(fieldText(), QStringLiteral("one XY"));
}

TEST_F(ComposerKeysTest, FormatShortcutsToggleMarkersAroundTheWordOrTheSelection) {
    signIn();
    openComposer();
    const auto ctrl = Qt::ControlModifier;
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // With a caret, the word around it is wrapped and the caret stops before the closing marker:
    // "hello" becomes "*hello*" with the caret at 6. Pressed again, the markers go and the word is
    // selected, 0 to 5. Where there is no word an empty pair is put in with the caret between, as
    // for the spaces in "a  b". The emoji fills positions 2 and 3 and doesn't count as a word, so
    // the pair starts at 4. Two markers with nothing between them are text to wrap, not a pair to
    // remove.
    const QList<KeyCase> cases = {
        {"empty field", "", 0, 0, Qt::Key_B, ctrl, {}, "**", 1, 1},
        {"caret inside a word", "hello", 2, 2, Qt::Key_B, ctrl, {}, "*hello*", 6, 6},
        {"caret at the word's start", "hello", 0, 0, Qt::Key_B, ctrl, {}, "*hello*", 6, 6},
        {"caret at the word's end", "hello", 5, 5, Qt::Key_B, ctrl, {}, "*hello*", 6, 6},
        {"wrapped word again", "*hello*", 6, 6, Qt::Key_B, ctrl, {}, "hello", 0, 5},
        {"punctuation belongs to the word",
         "hello, world",
         5,
         5,
         Qt::Key_B,
         ctrl,
         {},
         "*hello,* world",
         7,
         7},
        {"markers outside the selection", "*hello*", 1, 6, Qt::Key_B, ctrl, {}, "hello", 0, 5},
        {"markers inside the selection", "*hello*", 0, 7, Qt::Key_B, ctrl, {}, "hello", 0, 5},
        {"two markers selected wrap again", "**", 0, 2, Qt::Key_B, ctrl, {}, "****", 3, 3},
        {"caret between two spaces", "a  b", 2, 2, Qt::Key_B, ctrl, {}, "a ** b", 3, 3},
        {"caret next to an emoji only",
         QStringLiteral("x \U0001F44D"),
         4,
         4,
         Qt::Key_B,
         ctrl,
         {},
         QStringLiteral("x \U0001F44D**"),
         5,
         5},
        {"words end at a line feed",
         "hello\nworld",
         8,
         8,
         Qt::Key_B,
         ctrl,
         {},
         "hello\n*world*",
         12,
         12},
        {"words end at a tab", "a\tbc", 3, 3, Qt::Key_B, ctrl, {}, "a\t*bc*", 5, 5},
        {"selection is wrapped", "one two", 0, 3, Qt::Key_B, ctrl, {}, "*one* two", 4, 4},
        {"italic", "hi", 1, 1, Qt::Key_I, ctrl, {}, "_hi_", 3, 3},
        {"strike", "hi", 1, 1, Qt::Key_X, ctrlShift, {}, "~hi~", 3, 3},
        {"mono", "hi", 1, 1, Qt::Key_M, ctrlShift, {}, "`hi`", 3, 3},
        {"mono off again", "`hi`", 3, 3, Qt::Key_M, ctrlShift, {}, "hi", 0, 2},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts afresh; "wrapped word again" sets the result of a first press by hand.
        setField(c.text, c.base, c.extent);
        key(c.key, c.modifiers);
        EXPECT_EQ(fieldText(), c.expected);
        EXPECT_EQ(selectionStart(), c.expectedStart);
        EXPECT_EQ(selectionEnd(), c.expectedEnd);
    }
}

TEST_F(ComposerKeysTest, ShortcutsNeedExactlyTheirModifiersAndRepeatsCount) {
    signIn();
    openComposer();
    // Each pair has one modifier too many or too few for a format shortcut. Ctrl+X without Shift
    // is left out here because that is cut.
    const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> wrong = {
        {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_I, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_X, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier},
        {Qt::Key_M, Qt::ControlModifier},
    };
    for (const auto& [k, modifiers] : wrong) {
        setField(QStringLiteral("hello"), 2, 2);
        key(k, modifiers);
        // Looks for the four markers only, not for unchanged text, since the key may do something
        // else with these modifiers.
        EXPECT_FALSE(
            fieldText().contains(QLatin1Char('*')) || fieldText().contains(QLatin1Char('_')) ||
            fieldText().contains(QLatin1Char('~')) || fieldText().contains(QLatin1Char('`')))
            << fieldText().toStdString();
    }
    // A held Ctrl+B: the repeats toggle again.
    setField(QStringLiteral("hello"), 2, 2);
    // The key is pressed and not released, as when it is held down.
    QTest::keyPress(view.get(), Qt::Key_B, Qt::ControlModifier);
    // QTest's key calls don't mark a press as a repeat, so the event is built by hand with the
    // last argument, autorepeat, set to true.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::ControlModifier, QString(), true);
    QGuiApplication::sendEvent(view.get(), &repeat);
    QTest::keyRelease(view.get(), Qt::Key_B, Qt::ControlModifier);
    settle();
    // The press makes "*hello*" with the caret at 6 and the repeat takes the markers off again,
    // leaving the word selected. Had the repeat been ignored, the markers would still be there.
    EXPECT_EQ(fieldText(), QStringLiteral("hello"));
    EXPECT_EQ(selectionStart(), 0);
    EXPECT_EQ(selectionEnd(), 5);
}

TEST_F(ComposerKeysTest, EnterSendsShiftEnterBreaksTheLineBlankTextStays) {
    signIn();
    openComposer();
    setField(QStringLiteral("ab"), 1, 1);
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(fieldText(), QStringLiteral("a\nb"));
    EXPECT_EQ(caret(), 2);
    // Shift+Enter over a selection replaces it.
    setField(QStringLiteral("one two"), 3, 7);
    // Key_Enter with the keypad modifier is the Enter of the number pad; the extra modifier must
    // not keep it from breaking the line.
    key(Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(fieldText(), QStringLiteral("one\n"));

    // The count is taken before the key, so the check below shows that no message was added, not
    // even a pending one.
    const int before = int(chat->state().messages.size());
    setField(QStringLiteral("   "), 3, 3);
    key(Qt::Key_Return);
    EXPECT_EQ(fieldText(), QStringLiteral("   "));
    EXPECT_EQ(int(chat->state().messages.size()), before);
    EXPECT_FALSE(composer->sending());

    // Ctrl+Enter sends too, trimmed.
    setField(QStringLiteral("  hi there  "), 4, 4);
    key(Qt::Key_Return, Qt::ControlModifier);
    // The field is empty as soon as the key is handled; the message itself is waited for below.
    EXPECT_EQ(fieldText(), QString());
    ASSERT_TRUE(waitFor([&] { return annaTexts().contains(QStringLiteral("hi there")); }));
}

TEST_F(ComposerKeysTest, TypedAtWordSuggestsGroupMembersAndAChipPutsTheNameIn) {
    // Bea has an account but is not in the group, so she must be known to the client and still not
    // be suggested.
    server->control("add-user",
                    {{"id", "u-bea"}, {"email", "bea@quillo.test"}, {"displayName", "Bea Toth"}});
    signIn();
    auto& users = anna->container.read(usersProvider);
    awaitTask(users.refreshUsers());
    // Without this wait her absence from the list could just mean that she hadn't been loaded.
    ASSERT_TRUE(waitFor([&] { return users.userById("u-bea").has_value(); }));
    openComposer(demo::kGroupConversationId);
    type(QStringLiteral("hello @"));
    QStringList names;
    for (const AppUser& u : composer->mentionUsers()) names << u.displayName;
    // Not Anna (the sender), nor Nivora and Bea (outside the group).
    EXPECT_EQ(names, (QStringList{"Bence", "Csilla"}));
    // A lower case letter finds "Bence", so the search ignores case.
    type(QStringLiteral("b"));
    ASSERT_EQ(composer->mentionUsers().size(), 1);
    ASSERT_TRUE(waitFor([&] { return shown("mentionChip0"); }));
    settle(200);
    click(QStringLiteral("mentionChip0"));
    // The name replaces the "@b" typed so far and a space follows: 6 characters of "hello " and 7
    // of "@Bence " put the caret at 13.
    EXPECT_EQ(fieldText(), QStringLiteral("hello @Bence "));
    EXPECT_EQ(caret(), 13);
    // The space after the name ends the mention, so the suggestions close.
    EXPECT_TRUE(composer->mentionUsers().isEmpty());
    // A letter with an accent is no word character of a mention.
    setField(QStringLiteral("@á"), 2, 2);
    EXPECT_TRUE(composer->mentionUsers().isEmpty());

    // What the message names: whole names of members other than the sender.
    server->control("clear-socket-events");
    // The chip was clicked with the mouse, so the focus is put back before Return is pressed.
    focusField();
    // "@Bencezzz" only begins with a name, the full stop after "@Csilla" ends hers, Bea is no
    // member and Anna is the sender. That leaves Csilla alone. The caret at 0 has no mention
    // before it that could bring up suggestions.
    setField(QStringLiteral("@Bencezzz, @Csilla. @Bea @Anna"), 0, 0);
    key(Qt::Key_Return);
    QJsonValue mentions;
    // Reads what went over the socket, since the ids in the payload are what the server gets to
    // see. Until the send has happened mentions isn't an array, and the wait goes on.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& e : server->socketEvents()) {
            const QJsonObject o = e.toObject();
            if (o.value("event") == "message:send")
                mentions = o.value("payload").toObject().value("mentions");
        }
        return mentions.isArray();
    }));
    EXPECT_EQ(mentions.toArray(), (QJsonArray{demo::kCsillaId}));
}
