// The chat screen's decisions on messages alone: bubble groups, day
// sections in a zone away from UTC, the divider's anchor, new heads and
// enter animations, and which messages and reactions set off effects.
#include "screens/chat/chat_screen_rules.h"
#include "widgets/chat/particle_burst_item.h"

#include <gtest/gtest.h>

namespace {

// Builds a message with the four given fields and leaves the rest at their defaults. The time is
// fixed at 10:00 UTC on 14 December 2026, so messages made here never differ in age. Tests that
// need newer and older messages express that through their position in the list, newest first.
Message msg(const QString& id, const QString& sender, const QString& text = "hi",
            const QString& type = "text") {
    Message m;
    m.id = id;
    m.senderId = sender;
    m.type = type;
    m.text = text;
    m.createdAt = QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC);
    return m;
}

// Takes its message by value and returns the changed copy, so the caller's original stays without
// the reaction. That lets a test pass the same id as both the "before" and the "after" state of
// one message.
Message withReaction(Message m, const QString& user, const QString& emoji) {
    m.reactions.append(Reaction{user, emoji});
    return m;
}

}  // namespace

TEST(ChatRules, BubbleGroups) {
    // Keeps the type "text", the sender "a" and the text "hi", so the deleted flag alone can make
    // the rule answer false.
    Message deleted = msg("d", "a");
    deleted.deleted = true;
    // The plain text "hi" stays in place next to the emoji reference. The false answer therefore
    // can't come from the text being empty or made up of emoji.
    Message animated = msg("e", "a", "hi");
    animated.emoji = AnimatedEmojiRef{"pack", "red-heart", std::nullopt};
    animated.type = "emoji";
    struct Case {
        Message a;
        // An empty optional stands for having no neighbour. It becomes a null pointer at the call,
        // which the rule has to accept.
        std::optional<Message> b;
        bool same;
        const char* why;
    };
    // The first row is the baseline, and the failing rows each depart from it in one respect. The
    // last three rows go together: a text made up wholly of emoji or animated tokens leaves the
    // bubble group, while "ok 👍" stays in it because ordinary words remain.
    const Case cases[] = {
        {msg("1", "a"), msg("2", "a"), true, "same sender, plain texts"},
        {msg("1", "a"), msg("2", "b"), false, "another sender"},
        {msg("1", "a"), std::nullopt, false, "nothing to continue"},
        {msg("1", "a"), deleted, false, "a deleted message"},
        {msg("1", "a"), msg("2", "a", "x", "sticker"), false, "a sticker"},
        {msg("1", "a"), msg("2", "a", "x", "system"), false, "a system message"},
        {msg("1", "a"), animated, false, "an animated emoji message"},
        {msg("1", "a"), msg("2", "a", "😀 👍🏽"), false, "Unicode emoji only"},
        {msg("1", "a"), msg("2", "a", ":smile: :grin:"), false, "animated tokens only"},
        {msg("1", "a"), msg("2", "a", "ok 👍"), true, "text with an emoji"},
    };
    // The rule receives the address of the optional's content, which stays valid because the array
    // outlives the loop.
    for (const Case& c : cases)
        EXPECT_EQ(chatrules::sameBubbleGroup(c.a, c.b ? &*c.b : nullptr), c.same) << c.why;
}

TEST(ChatRules, DaySectionsFollowTheLocalDayAwayFromUtc) {
    const QTimeZone budapest("Europe/Budapest");
    // 22:55 and 23:05 UTC on 14 December are 23:55 and 00:05 in Budapest.
    const QDateTime before(QDate(2026, 12, 14), QTime(22, 55), Qt::UTC);
    const QDateTime after(QDate(2026, 12, 14), QTime(23, 5), Qt::UTC);
    // The message under test comes first and its older neighbour second. In Budapest, one hour
    // ahead of UTC in December, the pair falls on the 15th and the 14th, so a section starts. The
    // next check uses the same pair in UTC, where both are on the 14th, to prove that the zone
    // decides.
    EXPECT_TRUE(chatrules::chatMessageStartsDaySection(after, before, budapest));
    EXPECT_FALSE(chatrules::chatMessageStartsDaySection(after, before, QTimeZone::utc()));
    // 21:00 and 22:30 UTC: the same Budapest evening.
    EXPECT_FALSE(chatrules::chatMessageStartsDaySection(
        before, QDateTime(QDate(2026, 12, 14), QTime(21, 0), Qt::UTC), budapest));
    // Without an older neighbour there is no day to compare with, so the oldest loaded message
    // opens a section.
    EXPECT_TRUE(chatrules::chatMessageStartsDaySection(before, std::nullopt, budapest));
}

// The anchor is found by walking from the newest message towards older ones and counting those
// that are neither deleted nor the reader's own.
TEST(ChatRules, DividerAnchorCountsNonDeletedIncomingMessages) {
    Message deleted = msg("d", "bob");
    deleted.deleted = true;
    // Newest first: mine, bob, deleted bob, bob, mine, bob.
    const QList<Message> list = {msg("m1", "me"),  msg("b1", "bob"), deleted,
                                 msg("b2", "bob"), msg("m2", "me"),  msg("b3", "bob")};
    // With a count of 1 the walk passes the reader's own "m1" and stops at "b1", the first
    // incoming message.
    EXPECT_EQ(chatrules::newMessagesAnchor(list, 1, "me"), "b1");
    // With a count of 3 the walk counts b1, b2 and b3 and passes over m1, the deleted message and
    // m2. Had the deleted one been counted, the answer would have been "b2".
    EXPECT_EQ(chatrules::newMessagesAnchor(list, 3, "me"), "b3");
    // The list holds three countable messages, so a count of 5 falls back to the oldest of them
    // instead of giving no anchor.
    EXPECT_EQ(chatrules::newMessagesAnchor(list, 5, "me"), "b3") << "fewer than the count";
    // A list with no incoming message has nothing to fall back to, so the result is empty whatever
    // the count.
    EXPECT_EQ(chatrules::newMessagesAnchor({msg("m1", "me")}, 2, "me"), std::nullopt);
}

TEST(ChatRules, ServerCopyOfOwnPendingMessageDoesNotAnimateAgain) {
    Message pending = msg("temp_1", "me");
    pending.pending = true;
    const QList<Message> old = {msg("b1", "bob")};
    // The arguments are the old list, the new list and the reader's id. The pending message is a
    // new head on top of "b1", so it animates.
    EXPECT_TRUE(chatrules::headEntersAnimated(old, {pending, old[0]}, "me"));
    // The head's id changes from "temp_1" to "s1", which by id alone would look like a new
    // message. Since the old head was the reader's own pending message, the new one counts as its
    // replacement and doesn't enter a second time.
    EXPECT_FALSE(chatrules::headEntersAnimated({pending, old[0]}, {msg("s1", "me"), old[0]}, "me"));
    EXPECT_TRUE(chatrules::headEntersAnimated(old, {msg("b2", "bob"), old[0]}, "me"));
    EXPECT_FALSE(chatrules::headEntersAnimated(old, old, "me")) << "the head is not new";
    // An older page appended below the head never animates.
    EXPECT_FALSE(chatrules::headEntersAnimated(old, {old[0], msg("b0", "bob")}, "me"));
}

TEST(ChatRules, OwnHeadUpdatesAndNewIncomingHeads) {
    Message pending = msg("temp_1", "me", "hello");
    pending.pending = true;
    // The copies keep the id "temp_1", so the checks below compare two states of one message. Each
    // step changes a single field: first the pending flag, then the text.
    Message sent = pending;
    sent.pending = false;
    Message edited = sent;
    edited.text = "hello!";
    EXPECT_TRUE(chatrules::hasOwnHeadUpdate({}, {pending}, "me"));
    EXPECT_TRUE(chatrules::hasOwnHeadUpdate({pending}, {sent}, "me")) << "pending flag";
    EXPECT_TRUE(chatrules::hasOwnHeadUpdate({sent}, {edited}, "me")) << "text";
    // An identical head is no update, so a list that is merely delivered again doesn't trigger
    // one.
    EXPECT_FALSE(chatrules::hasOwnHeadUpdate({sent}, {sent}, "me"));
    // The head is new here but belongs to someone else; this rule answers for the reader's own
    // messages, and the next one for incoming ones.
    EXPECT_FALSE(chatrules::hasOwnHeadUpdate({}, {msg("b", "bob")}, "me"));
    EXPECT_TRUE(chatrules::hasNewIncomingAtHead({sent}, {msg("b", "bob"), sent}, "me"));
    EXPECT_FALSE(chatrules::hasNewIncomingAtHead({msg("b", "bob")}, {msg("b", "bob")}, "me"));
}

TEST(ChatRules, EffectTriggers) {
    struct Case {
        const char* text;
        bool confetti;
        bool heart;
    };
    // The word may have one or three a's in any case, but four a's or a trailing "s" rule it out.
    // Hearts count with or without the variation selector, and a token such as ":heart:" counts
    // like the character itself. One text may set off both effects.
    const Case cases[] = {
        {"Yaaay!", true, false},
        {"yay", true, false},
        {"YAY we did it", true, false},
        {"yaaaay", false, false},
        {"yays", false, false},
        {"party 🥳", true, false},
        {":partying-face:", true, false},
        {"love ❤️", false, true},
        {"❤", false, true},
        {":heart: x", false, true},
        {"🥳 and ❤️", true, true},
        {"thanks 👍", false, false},
    };
    for (const Case& c : cases) {
        const Message m = msg("1", "bob", QString::fromUtf8(c.text));
        // Confetti has two separate triggers, the party face and the word, and either one is
        // enough. The table records the combined outcome.
        EXPECT_EQ(chatrules::messageHasPartyFace(m) || chatrules::messageHasYay(m), c.confetti)
            << c.text;
        EXPECT_EQ(chatrules::messageHasHeart(m), c.heart) << c.text;
    }
    Message fire = msg("2", "bob", "", "emoji");
    // The helper stored an empty string, which still counts as a present text. Resetting it leaves
    // a message with no text at all, so the heart has to be found through the emoji reference.
    fire.text.reset();
    fire.emoji = AnimatedEmojiRef{"pack", "fire-heart", std::nullopt};
    EXPECT_TRUE(chatrules::messageHasHeart(fire));
}

TEST(ChatRules, ReactionEffectsPlayOncePerReaction) {
    // The same set goes into each scan below and is the memory that makes a reaction play once.
    // Comparing the two lists wouldn't do, because a reaction that was removed and added again
    // looks new to them.
    QSet<QString> seen;
    const Message plain = msg("1", "bob");
    const Message party = withReaction(plain, "me", QStringLiteral("🥳"));
    auto effects = chatrules::scanReactionEffects({plain}, {party}, seen);
    EXPECT_TRUE(effects.confetti);
    EXPECT_FALSE(effects.hearts);
    // Removed and added again by the same user: nothing the second time.
    effects = chatrules::scanReactionEffects({party}, {plain}, seen);
    // The lists are the same as in the first scan, which gave confetti. The different result comes
    // from what the set has remembered since.
    effects = chatrules::scanReactionEffects({plain}, {party}, seen);
    EXPECT_FALSE(effects.confetti);
    // Hearts with or without the variation selector; a thumb plays nothing.
    EXPECT_TRUE(chatrules::scanReactionEffects(
                    {plain}, {withReaction(plain, "bob", QStringLiteral("❤"))}, seen)
                    .hearts);
    // "ann" hasn't reacted before, so this reaction is new to the set. It stays without effect
    // because of its emoji.
    const auto thumb = chatrules::scanReactionEffects(
        {plain}, {withReaction(plain, "ann", QStringLiteral("👍"))}, seen);
    EXPECT_FALSE(thumb.confetti || thumb.hearts);
    // A message that was not loaded before is not a new reaction.
    EXPECT_FALSE(chatrules::scanReactionEffects({}, {party}, seen).confetti);
}

TEST(ParticleShapes, OutlinesFitTheirBox) {
    // The box is taller than it is wide, so an outline that mixed up width and height would stick
    // out of it. The bounds check below allows 0.01 on each side for rounding in the curves.
    const QSizeF box(10, 12);
    const QPainterPath heart = ParticleBurstItem::heartParticlePath(box);
    EXPECT_TRUE(
        QRectF(0, 0, 10, 12).adjusted(-0.01, -0.01, 0.01, 0.01).contains(heart.boundingRect()));
    // The y axis points down, so y = 9 of 12 lies near the tip and y = 1 near the upper edge
    // between the lobes.
    EXPECT_TRUE(heart.contains(QPointF(5, 9)));   // above the tip
    EXPECT_FALSE(heart.contains(QPointF(5, 1)));  // the dip between the lobes
    const QPainterPath star = ParticleBurstItem::confettiStarPath(QSizeF(10, 10));
    // The outline starts at the middle of the right edge, (10, 5) in a box of 10 by 10. The centre
    // must be filled, while a point near the corner must stay outside, which a plain square would
    // fail.
    EXPECT_EQ(star.elementAt(0).x, 10);
    EXPECT_EQ(star.elementAt(0).y, 5);
    EXPECT_TRUE(star.contains(QPointF(5, 5)));
    EXPECT_FALSE(star.contains(QPointF(9.5, 9.5)));
}
