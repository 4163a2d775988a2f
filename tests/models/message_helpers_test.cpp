// Values derived from a message: receipts, the reaction bar, live-share
// state and copies.

#include "models/message.h"

#include <gtest/gtest.h>

namespace {

// A fixed UTC instant keeps the results independent of the clock and the time zone of the machine.
const QDateTime kT0(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);

// The heart is two code points, U+2764 and the variation selector U+FE0F, and the thumb carries a
// skin tone modifier. Both parts belong to the constant, because a summary matches the whole
// string.
const QString kHeart = QString::fromUtf8("\u2764\ufe0f");
const QString kThumb = QString::fromUtf8("\U0001F44D\U0001F3FB");
const QString kParty = QString::fromUtf8("\U0001F973");
const QString kPeek = QString::fromUtf8("\U0001FAE3");

// The sender is u1, the same user most tests look from. Fields not named here keep their defaults,
// so a test sets just what it examines.
Message messageWithReactions(QList<Reaction> reactions) {
    Message m{
        .id = "m1", .conversationId = "c1", .senderId = "u1", .type = "text", .createdAt = kT0};
    m.reactions = std::move(reactions);
    return m;
}

TEST(Receipts, ForUserAndToOthersTakeTheFirstMatchInListOrder) {
    // u2 appears twice with different times, so the result shows which entry was taken: the
    // earlier position, at one second past kT0.
    const QList<Receipt> receipts{
        {"u1", kT0}, {"u2", kT0.addSecs(1)}, {"u2", kT0.addSecs(2)}, {"u3", kT0.addSecs(3)}};
    EXPECT_EQ(Message::receiptForUser(receipts, "u2")->at, kT0.addSecs(1));
    EXPECT_FALSE(Message::receiptForUser(receipts, "u9"));
    EXPECT_EQ(Message::receiptToOthers(receipts, "u1")->userId, "u2");
    // The given user is the one left out. Without u2 the first entry left is that of u1, even
    // though u1 was skipped in the line before.
    EXPECT_EQ(Message::receiptToOthers(receipts, "u2")->userId, "u1");
    EXPECT_FALSE(Message::receiptToOthers({}, "u1"));
}

TEST(Receipts, OwnReceiptAloneIsNotAReceiptByOthers) {
    Message m = messageWithReactions({});
    m.deliveredTo = {{"u1", kT0}};
    m.readBy = {{"u1", kT0}};
    EXPECT_FALSE(Message::receiptToOthers(m.deliveredTo, "u1"));
    EXPECT_FALSE(m.deliveredToOthers("u1"));
    EXPECT_FALSE(m.readByOthers("u1"));
    m.readBy.append({"u2", kT0});
    EXPECT_TRUE(m.readByOthers("u1"));
    // The new entry went into readBy alone, and delivery is not inferred from it. Whoever needs
    // "delivered or read" has to ask both methods.
    EXPECT_FALSE(m.deliveredToOthers("u1"));
    // The same list answers differently for each user: the entry of u1 is a receipt by someone
    // else when seen from u2.
    EXPECT_TRUE(m.deliveredToOthers("u2"));
}

TEST(ReactionSummary, FollowsTheFixedOrderWithCountsAndMine) {
    // The reactions arrive as peek, party, party, heart, peek, so neither arrival order nor count
    // order gives the expected heart, party, peek.
    const Message m = messageWithReactions({
        {"u2", kPeek},
        {"u3", kParty},
        {"u1", kParty},
        {"u2", kHeart},
        {"u3", kPeek},
    });
    const QList<ReactionSummaryEntry> expected{
        {1, kHeart, false},
        {2, kParty, true},
        {2, kPeek, false},
    };
    EXPECT_EQ(m.reactionSummary("u1"), expected);
    // Seen from u2 only the mine flag changes, not the count. value(0) yields a default entry for
    // an empty list, so a broken summary fails the comparison instead of reading out of range.
    EXPECT_EQ(m.reactionSummary("u2").value(0), (ReactionSummaryEntry{1, kHeart, true}));
}

TEST(ReactionSummary, OtherEmojiCountNothing) {
    // The bare heart lacks the variation selector, so it is another emoji.
    const QString bareHeart = QString::fromUtf8("\u2764");
    // This thumb lacks the skin tone modifier of kThumb and is therefore a different string as
    // well.
    const QString plainThumb = QString::fromUtf8("\U0001F44D");
    EXPECT_TRUE(messageWithReactions({{"u2", bareHeart}, {"u3", plainThumb}, {"u1", "ok"}})
                    .reactionSummary("u1")
                    .isEmpty());
    EXPECT_TRUE(messageWithReactions({}).reactionSummary("u1").isEmpty());

    // An unlisted emoji is left out without disturbing the listed one beside it.
    const QList<ReactionSummaryEntry> summary =
        messageWithReactions({{"u2", bareHeart}, {"u3", kThumb}}).reactionSummary("u1");
    ASSERT_EQ(summary.size(), 1);
    EXPECT_EQ(summary[0].emoji, kThumb);
}

TEST(ReactionSummary, AllNineEmojiAtMostOnceEach) {
    QList<Reaction> reactions;
    for (int round = 0; round < 3; ++round) {
        // The same user reacts with each emoji three times, and the expected count is 3, so
        // entries are counted, not distinct users. mine stays false because u1 has no reaction
        // here.
        for (const QString& e : Message::summaryEmoji()) reactions.append({"u2", e});
    }
    const QList<ReactionSummaryEntry> summary =
        messageWithReactions(reactions).reactionSummary("u1");
    ASSERT_EQ(summary.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(summary[i].emoji, Message::summaryEmoji()[i]);
        EXPECT_EQ(summary[i].count, 3);
        EXPECT_FALSE(summary[i].mine);
    }
}

TEST(LiveLocation, ActiveUntilEndedOrPastExpiry) {
    const QDateTime now = kT0;
    // The expiry is inclusive: a share that expires exactly at now is still active, and one
    // millisecond later it is not. An end time in the past wins over an expiry still an hour away,
    // and a share without an expiry stays active until it is ended.
    struct Row {
        const char* name;
        bool isLive;
        std::optional<QDateTime> expiresAt;
        std::optional<QDateTime> endedAt;
        bool active;
    } rows[] = {
        {"NotLive", false, std::nullopt, std::nullopt, false},
        {"LiveWithoutExpiry", true, std::nullopt, std::nullopt, true},
        {"ExpiresLater", true, now.addSecs(60), std::nullopt, true},
        {"ExpiresNow", true, now, std::nullopt, true},
        {"Expired", true, now.addMSecs(-1), std::nullopt, false},
        {"EndedDespiteFutureExpiry", true, now.addSecs(3600), now.addSecs(-5), false},
    };
    for (const Row& row : rows) {
        // Adds the row name to failure messages, as the rows share one test.
        SCOPED_TRACE(row.name);
        const LocationInfo loc{.lat = 1,
                               .lng = 2,
                               .isLive = row.isLive,
                               .expiresAt = row.expiresAt,
                               .endedAt = row.endedAt};
        EXPECT_EQ(loc.isLiveActive(now), row.active);
    }
}

TEST(MessageCopy, WithoutChangesIsEqualAndKeepsLocalFlags) {
    Message m = messageWithReactions({{"u2", kHeart}});
    m.text = "hello";
    m.pending = true;
    m.failed = true;
    const Message copy = m.copyWith({});
    EXPECT_EQ(copy, m);
    EXPECT_TRUE(copy.pending);
    EXPECT_TRUE(copy.failed);
}

TEST(MessageCopy, ReplacesOnlyTheGivenFields) {
    Message m = messageWithReactions({});
    m.text = "hello";
    m.transcript = "old";
    m.translations = {{"hu", "szia"}};
    // Designated initializers must follow the declaration order of the fields, which is why
    // replyTo comes before text.
    const Message copy = m.copyWith({.replyTo = ReplyRef{.messageId = "m0"}, .text = "edited"});
    EXPECT_EQ(copy.text, "edited");
    EXPECT_EQ(copy.replyTo->messageId, "m0");
    EXPECT_EQ(copy.transcript, "old");
    EXPECT_EQ(copy.translations.value("hu"), "szia");
    // The map is replaced as a whole and not merged, so the earlier "hu" entry is gone. The copy
    // is made from the edited one, so its text carries on.
    const Message translated =
        copy.copyWith({.transcript = "new", .translations = {{{"de", "hallo"}}}});
    EXPECT_EQ(translated.transcript, "new");
    EXPECT_EQ(translated.translations, (TranslationMap{{"de", "hallo"}}));
    EXPECT_EQ(translated.text, "edited");
}

// Copies of a message share its media, location, quote and the other rare
// parts; a change made to one copy must stay in that copy.
TEST(MessageCopy, ChangingAPartOfOneCopyLeavesTheOthersAsTheyWere) {
    Message m = messageWithReactions({});
    m.media = MediaInfo{.url = "/m/1.png", .width = 640};
    m.replyTo = ReplyRef{.messageId = "m0", .preview = "hi"};
    m.location = LocationInfo{.lat = 47.5, .lng = 19.0};
    // This copy may share its parts with m, so a leaked change could alter both and leave them
    // equal. That is why the checks below also compare m with literal values.
    const Message original = m;
    QList<Message> list{m, m};

    Message edited = m;
    // The changes go through different doors: the arrow, value(), emplace() and reset(). Each of
    // them has to separate the copy from the others before it writes.
    edited.media->url = "/m/2.png";
    edited.replyTo->preview = "changed";
    edited.location.value().label = "Home";
    list[1].media.emplace(MediaInfo{.url = "/m/3.png"});
    list[0].replyTo.reset();

    EXPECT_EQ(m, original);
    EXPECT_EQ(m.media->url, "/m/1.png");
    EXPECT_EQ(m.replyTo->preview, "hi");
    EXPECT_FALSE(m.location->label.has_value());
    EXPECT_EQ(edited.media->url, "/m/2.png");
    EXPECT_EQ(edited.media->width, 640);
    EXPECT_EQ(edited.replyTo->preview, "changed");
    EXPECT_EQ(edited.location->label, "Home");
    EXPECT_NE(edited, original);
    EXPECT_EQ(list[1].media->url, "/m/3.png");
    EXPECT_EQ(list[1].replyTo->preview, "hi");
    EXPECT_FALSE(list[0].replyTo.has_value());
    // Clearing the quote of this copy must not touch its other parts.
    EXPECT_EQ(list[0].media->url, "/m/1.png");

    // Equal parts are equal whether or not two messages share them.
    Message rebuilt = messageWithReactions({});
    // These parts are built anew and share nothing with the original, so equality has to compare
    // contents and not addresses. Assigning a std::optional and going through toOptional() must
    // keep the contents too.
    rebuilt.media = MediaInfo{.url = "/m/1.png", .width = 640};
    rebuilt.replyTo = std::optional<ReplyRef>(ReplyRef{.messageId = "m0", .preview = "hi"});
    rebuilt.location = original.location.toOptional();
    EXPECT_EQ(rebuilt, original);
    rebuilt.location = std::nullopt;
    EXPECT_NE(rebuilt, original);
}

TEST(MessageIds, TemporaryIdsCarryTheMicroseconds) {
    EXPECT_EQ(Message::temporaryId(1714554000123456), "temp_1714554000123456");
    Message m = messageWithReactions({});
    // The id "m1" of the helper lacks the prefix, so it counts as a permanent one.
    EXPECT_FALSE(m.hasTemporaryId());
    m.id = Message::temporaryId(1);
    EXPECT_TRUE(m.hasTemporaryId());
}

}  // namespace
