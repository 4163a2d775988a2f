/*
 * Checks the rules behind a message's text and the row that goes with it, without a window.
 * parseMessageDisplayText strips markers and reports a web search, messageReceiptState picks the
 * ticks, and metaRowContent joins text, receipts and layout into what the row shows. The first two
 * are covered by tables. The last is covered by changing inputs step by step, so later checks
 * there depend on flags set earlier.
 */
#include "core/message_text/message_meta.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageDisplayText, FiltersMarkersAndMarkup) {
    struct Case {
        std::optional<QString> raw;
        QString shown;
        bool webSearch;
    };
    const QString nl4 = QStringLiteral("one\n\n\n\ntwo");
    // What surrounds a marker stays: cutting it out of the middle of a sentence keeps the spaces
    // on both sides. A marker without a query is ordinary text and reports no search.
    for (const Case& c : {
             Case{std::nullopt, QString(), false},
             Case{QString(), QString(), false},
             Case{QStringLiteral("[web_search: cats]"), QString(), true},
             Case{QStringLiteral("Looking [WEB_SEARCH:weather budapest] now"),
                  QStringLiteral("Looking  now"), true},
             Case{QStringLiteral("[web_search:]"), QStringLiteral("[web_search:]"), false},
             Case{nl4, QStringLiteral("one\n\ntwo"), false},
             Case{QStringLiteral("a\n\nb"), QStringLiteral("a\n\nb"), false},
             Case{QStringLiteral("  padded \n"), QStringLiteral("padded"), false},
             Case{QStringLiteral("Hi <tool_calls>{\"x\":1}</tool_calls> there"),
                  QStringLiteral("Hi  there"), false},
             Case{QStringLiteral("A <｜DSML｜function_calls>stuff</｜DSML｜function_calls> B"),
                  QStringLiteral("A  B"), false},
             Case{QStringLiteral("A < |dsml| x < / | DSML | end> B"), QStringLiteral("A  B"),
                  false},
             // Lazy: the text between two blocks stays.
             Case{QStringLiteral("<tool_calls>1</tool_calls>keep<tool_calls>2</tool_calls>"),
                  QStringLiteral("keep"), false},
             Case{QStringLiteral("x\n\n\n[web_search: q]\n\n\ny"), QStringLiteral("x\n\ny"), true},
         }) {
        // The last case needs markers to be cut before blank lines are collapsed: three newlines,
        // the marker and three more become six newlines and then two. Collapsing first would leave
        // two on each side, four in all.
        const ParsedMessageText p = parseMessageDisplayText(c.raw);
        EXPECT_EQ(p.text, c.shown) << c.raw.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(p.webSearch, c.webSearch) << c.raw.value_or(QString()).toStdString();
    }
}

// Has no receipts, text or flags, so each test adds just what it is about.
Message ownMessage() {
    Message m;
    m.id = QStringLiteral("m1");
    m.senderId = QStringLiteral("me");
    m.type = QStringLiteral("text");
    m.createdAt = QDateTime::currentDateTimeUtc();
    return m;
}

Receipt receipt(const char* user) {
    Receipt r;
    r.userId = QString::fromLatin1(user);
    r.at = QDateTime::currentDateTimeUtc();
    return r;
}

TEST(ReceiptState, Rule) {
    using S = VantroReceiptState;
    struct Case {
        const char* name;
        std::function<void(Message&)> setUp;
        bool mine;
        bool impliedRead;
        std::optional<S> expected;
    };
    // Together the cases fix an order: nothing for a deleted message or someone else's, even with
    // a read receipt; then read, which wins over pending; then sent while pending, even after a
    // delivery; then delivered; otherwise sent. Receipts from "me", the user asking, do not count.
    const std::vector<Case> cases = {
        {"fresh own", [](Message&) {}, true, false, S::sent},
        {"delivered", [](Message& m) { m.deliveredTo = {receipt("bob")}; }, true, false,
         S::delivered},
        {"pending despite a delivery",
         [](Message& m) {
             m.pending = true;
             m.deliveredTo = {receipt("bob")};
         },
         true, false, S::sent},
        {"failed", [](Message& m) { m.failed = true; }, true, false, S::sent},
        {"read", [](Message& m) { m.readBy = {receipt("bob")}; }, true, false, S::read},
        {"read while pending",
         [](Message& m) {
             m.pending = true;
             m.readBy = {receipt("bob")};
         },
         true, false, S::read},
        {"implied read", [](Message&) {}, true, true, S::read},
        {"own receipt only",
         [](Message& m) {
             m.deliveredTo = {receipt("me")};
             m.readBy = {receipt("me")};
         },
         true, false, S::sent},
        {"one group member is enough",
         [](Message& m) {
             m.deliveredTo = {receipt("me"), receipt("carol")};
         },
         true, false, S::delivered},
        {"deleted",
         [](Message& m) {
             m.deleted = true;
             m.readBy = {receipt("bob")};
         },
         true, false, std::nullopt},
        {"someone else's", [](Message& m) { m.readBy = {receipt("bob")}; }, false, true,
         std::nullopt},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh message, so what one setUp changes does not reach the
        // next.
        Message m = ownMessage();
        c.setUp(m);
        EXPECT_EQ(messageReceiptState(m, c.mine, QStringLiteral("me"), c.impliedRead), c.expected)
            << c.name;
    }
}

TEST(MetaRow, ContentFollowsTheLayout) {
    Message m = ownMessage();
    // An edit time equal to the creation time still counts as an edit.
    m.editedAt = m.createdAt;
    // In the middle of a group: only the edited badge.
    MetaRowInputs middle;
    middle.isMine = true;
    middle.showTime = false;
    MetaRowContent row = metaRowContent(m, middle, QStringLiteral("me"));
    EXPECT_FALSE(row.empty);
    EXPECT_TRUE(row.edited);
    EXPECT_FALSE(row.showTime);
    EXPECT_FALSE(row.receipt.has_value());

    Message plain = ownMessage();
    row = metaRowContent(plain, middle, QStringLiteral("me"));
    // Without an edit nothing is left to show in the middle of a group; being one's own message
    // does not keep the row.
    EXPECT_TRUE(row.empty);

    MetaRowInputs end;
    end.isMine = true;
    row = metaRowContent(plain, end, QStringLiteral("me"));
    EXPECT_EQ(row.colour, MetaRowColour::whiteOnBubble);
    EXPECT_TRUE(row.lightTicks);
    EXPECT_EQ(row.receipt, VantroReceiptState::sent);

    end.plainBackground = true;
    row = metaRowContent(plain, end, QStringLiteral("me"));
    EXPECT_EQ(row.colour, MetaRowColour::onSurfaceVariant);
    EXPECT_FALSE(row.lightTicks);

    // plainBackground is still true here, so this also shows that lying over media decides first:
    // white, light ticks and a shadow.
    end.overMedia = true;
    row = metaRowContent(plain, end, QStringLiteral("me"));
    EXPECT_EQ(row.colour, MetaRowColour::white);
    EXPECT_TRUE(row.lightTicks);
    EXPECT_TRUE(row.shadow);

    // The defaults mean someone else's message with its time shown, a layout in which the web
    // search badge appears.
    MetaRowInputs theirs;
    Message other = ownMessage();
    other.senderId = QStringLiteral("bob");
    other.text = QStringLiteral("[web_search: x]");
    row = metaRowContent(other, theirs, QStringLiteral("me"));
    EXPECT_EQ(row.colour, MetaRowColour::onSurfaceVariant);
    EXPECT_FALSE(row.receipt.has_value());
    EXPECT_TRUE(row.webSearch);
}

}  // namespace
