/*
 * Checks the pure message list rules by building small lists, passing them through functions such
 * as upsert and the receipt helpers, and comparing the returned values. Lists run newest first,
 * and "u-me" stands for the signed-in user throughout, so a sender of "u-b" marks a message from
 * someone else. Ids starting with "temp_" belong to optimistic bubbles, other ids to server
 * copies. Nothing is shared between the tests except a fixed base time and two builders, so they
 * need no server, database or event loop and can run in any order.
 */
#include "core/chat/message_merge.h"

#include <gtest/gtest.h>

using namespace message_merge;

namespace {

// A fixed UTC instant: times in these tests are offsets from it, so results depend on neither the
// clock nor the time zone of the machine.
const QDateTime kT0 = QDateTime::fromString("2026-03-01T10:00:00Z", Qt::ISODate);

// With only an id and an offset this gives an own text message saying "hi". Pass std::nullopt for
// a message that has no text at all, since leaving the argument out fills in "hi".
Message msg(const QString& id, int secs, const QString& sender = "u-me",
            const QString& type = "text", std::optional<QString> text = QString("hi")) {
    Message m;
    m.id = id;
    m.conversationId = "c1";
    m.senderId = sender;
    m.type = type;
    m.text = text;
    m.createdAt = kT0.addSecs(secs);
    return m;
}

// Keeps the list order, so comparing the result checks position as well as presence.
QStringList ids(const QList<Message>& list) {
    QStringList out;
    for (const Message& m : list) out << m.id;
    return out;
}

}  // namespace

TEST(MessageMergeTest, NewMessagesGoInByTimeKnownOnesMergeInPlace) {
    // The list starts as c at 30 s and a at 10 s, so b at 20 s has to land between them.
    QList<Message> list{msg("c", 30), msg("a", 10)};
    list = upsert(list, msg("b", 20), "u-me");
    EXPECT_EQ(ids(list), (QStringList{"c", "b", "a"}));
    // A later copy with another time stays where it is.
    Message moved = msg("a", 99);
    // At 99 s this copy would sort ahead of c if it were inserted afresh. It must stay last while
    // its text still changes.
    moved.text = "edited";
    list = upsert(list, moved, "u-me");
    EXPECT_EQ(ids(list), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(list[2].text, "edited");
}

TEST(MessageMergeTest, EmptyPartsOfALaterCopyKeepWhatIsShown) {
    Message shown = msg("m", 0);
    shown.reactions = {Reaction{"u-b", "👍"}};
    shown.translations = {{"hu", "szia"}};
    shown.transcript = "said hi";
    shown.readBy = {Receipt{"u-b", kT0}, Receipt{"u-c", kT0}};
    shown.deliveredTo = {Receipt{"u-b", kT0}};
    Message copy = msg("m", 0);
    // The copy has no text, and its reactions, translations and transcript were never set. None of
    // these gaps may wipe what the shown message holds.
    copy.text = std::nullopt;
    // One receipt against the two already shown: the merge must still end with both, so a shorter
    // list does not drop u-c.
    copy.readBy = {Receipt{"u-b", kT0}};
    copy.encrypted = true;
    copy.ciphertext = "abc";
    const Message merged = upsert({shown}, copy, "u-me").first();
    EXPECT_EQ(merged.text, "hi");
    EXPECT_EQ(merged.reactions, shown.reactions);
    EXPECT_EQ(merged.translations, shown.translations);
    EXPECT_EQ(merged.transcript, "said hi");
    EXPECT_EQ(merged.readBy.size(), 2);
    EXPECT_TRUE(merged.deliveredTo.isEmpty());  // always the copy's
    EXPECT_TRUE(merged.encrypted);
    EXPECT_EQ(merged.ciphertext, "abc");
}

TEST(MessageMergeTest, AnOwnServerCopyReplacesItsBubble) {
    struct Case {
        const char* name;
        Message bubble;
        Message server;
        // True when the temp_1 bubble must be gone after the upsert. The server copy s1 is
        // expected in the list in either case.
        bool removed;
    };
    // Takes the message by value, so one bubble such as media can serve several cases without
    // being changed.
    auto pending = [](Message m, bool failed = false) {
        m.pending = true;
        m.failed = failed;
        return m;
    };
    // Without text there is only the media url to compare, so the two server copies below differ
    // in nothing else.
    Message media = msg("temp_1", 0, "u-me", "image", std::nullopt);
    media.media = MediaInfo{"/m/1.png"};
    Message mediaCopy = msg("s1", 1, "u-me", "image", std::nullopt);
    mediaCopy.media = MediaInfo{"/m/1.png"};
    Message otherMedia = mediaCopy;
    otherMedia.media = MediaInfo{"/m/2.png"};
    // Locations are matched by time, and the limit is exclusive: a copy 14 s after the bubble
    // replaces it, one at 15 s does not. The last case shows that an incoming message which is
    // itself pending replaces nothing.
    const std::vector<Case> cases{
        {"text, trimmed", pending(msg("temp_1", 0)), msg("s1", 1, "u-me", "text", " hi "), true},
        {"failed text", pending(msg("temp_1", 0), true), msg("s1", 1), true},
        {"other text", pending(msg("temp_1", 0)), msg("s1", 1, "u-me", "text", "ho"), false},
        {"other sender", pending(msg("temp_1", 0)), msg("s1", 1, "u-b"), false},
        {"media by url", pending(media), mediaCopy, true},
        {"other media", pending(media), otherMedia, false},
        {"location within 15 s", pending(msg("temp_1", 0, "u-me", "location")),
         msg("s1", 14, "u-me", "location"), true},
        {"location 15 s later", pending(msg("temp_1", 0, "u-me", "location")),
         msg("s1", 15, "u-me", "location"), false},
        {"incoming itself pending", pending(msg("temp_1", 0)), pending(msg("s1", 1)), false},
    };
    for (const Case& c : cases) {
        const QList<Message> out = upsert({c.bubble}, c.server, "u-me");
        EXPECT_EQ(ids(out).contains("temp_1"), !c.removed) << c.name;
        EXPECT_TRUE(ids(out).contains("s1")) << c.name;
    }
}

// Within one session the later update wins whichever side it comes from: 10 s against 5 s stays at
// 10 s, against 20 s moves to 20 s. Another session takes over even with an older time, and a
// missing location keeps the existing one.
TEST(MessageMergeTest, LiveLocationNeverMovesBackInTime) {
    auto at = [](const char* session, int secs) {
        LocationInfo l;
        l.sessionId = QString(session);
        l.updatedAt = kT0.addSecs(secs);
        return std::optional<LocationInfo>(l);
    };
    EXPECT_EQ(mergeLocation(at("s", 10), at("s", 5))->updatedAt, kT0.addSecs(10));
    EXPECT_EQ(mergeLocation(at("s", 10), at("s", 20))->updatedAt, kT0.addSecs(20));
    EXPECT_EQ(mergeLocation(at("s", 10), at("t", 5))->sessionId, "t");
    EXPECT_EQ(mergeLocation(at("s", 10), std::nullopt)->sessionId, "s");
}

TEST(MessageMergeTest, ReplyPreviews) {
    Message file = msg("f", 0, "u-b", "file", std::nullopt);
    Message namedFile = file;
    // The spaces around the name are deliberate: the preview is expected to show it trimmed.
    namedFile.media = MediaInfo{"/f", {}, {}, {}, QString(" list.pdf ")};
    Message encrypted = msg("e", 0, "u-b", "text", std::nullopt);
    encrypted.encrypted = true;
    Message emoji = msg("j", 0, "u-b", "emoji", std::nullopt);
    emoji.emoji = AnimatedEmojiRef{"pack", "party"};
    // The first case is one character over the limit, so 121 characters must come back as 120 with
    // no ellipsis added.
    const std::vector<std::pair<Message, QString>> cases{
        {msg("t", 0, "u-b", "text", QString(121, 'x')), QString(120, 'x')},
        {encrypted, "🔒 Encrypted message"},
        {file, "📎 File"},
        {namedFile, "📎 list.pdf"},
        {msg("i", 0, "u-b", "image", std::nullopt), "📷 Photo"},
        {emoji, ":party:"},
        {msg("s", 0, "u-b", "system", std::nullopt), ""},
    };
    for (const auto& [m, preview] : cases)
        EXPECT_EQ(replyPreviewFromMessage(m), preview) << m.id.toStdString();

    Message image = msg("q", 0, "u-b", "image", std::nullopt);
    image.media = MediaInfo{"/full.png", QString("/thumb.png")};
    Message reply = msg("r", 5);
    reply.replyTo = ReplyRef{"q", std::nullopt, "", ""};
    // The quoted message is looked up by id in the list passed in, which also holds the reply
    // itself, as a real conversation would.
    const Message filled = enrichReplyPreview(reply, {reply, image});
    EXPECT_EQ(filled.replyTo->preview, "📷 Photo");
    EXPECT_EQ(filled.replyTo->senderId, "u-b");
    EXPECT_EQ(filled.replyTo->type, "image");
    EXPECT_EQ(filled.replyTo->thumbUrl, "/thumb.png");
    // A preview the server filled, or a quote of a message not in the list, stays.
    Message given = reply;
    given.replyTo->preview = "as sent";
    EXPECT_EQ(enrichReplyPreview(given, {image}), given);
    EXPECT_EQ(enrichReplyPreview(reply, {}), reply);
}

TEST(MessageMergeTest, ADeliveredCopyIsOnlyAnOwnMessageFromAfterTheSend) {
    // Two limits are at work: the send started at 300 s and the check runs at 600 s. A text copy
    // from 400 s can be the delivered one, a copy from 100 s cannot.
    const QDateTime now = kT0.addSecs(600);
    const QDateTime sendStart = kT0.addSecs(300);
    // The payload in the sticker case names only pack and file, so the match must not need the url
    // held here.
    Message sticker = msg("s", 400, "u-me", "sticker", std::nullopt);
    sticker.sticker = StickerRef{"cats", "1.png", "/api/stickers/file/1.png"};
    struct Case {
        const char* name;
        Message message;
        QJsonObject payload;
        bool matches;
    };
    // The location cases both fall after the send started, so only age decides: 500 s is 100 s old
    // and matches, 470 s is 130 s old and does not.
    const std::vector<Case> cases{
        {"same text after the send",
         msg("a", 400, "u-me", "text", " ok"),
         {{"type", "text"}, {"text", "ok "}},
         true},
        // The fault: an older "ok" used to be taken for the new one.
        {"same text before the send",
         msg("a", 100, "u-me", "text", "ok"),
         {{"type", "text"}, {"text", "ok"}},
         false},
        {"someone else's", msg("a", 400, "u-b", "text", "ok"), {{"text", "ok"}}, false},
        {"optimistic", msg("temp_1", 400, "u-me", "text", "ok"), {{"text", "ok"}}, false},
        {"no text in the payload", msg("a", 400), {{"type", "text"}}, false},
        {"sticker by file",
         sticker,
         {{"type", "sticker"}, {"sticker", QJsonObject{{"packId", "cats"}, {"file", "1.png"}}}},
         true},
        {"location within 120 s", msg("a", 500, "u-me", "location"), {{"type", "location"}}, true},
        {"location older than 120 s",
         msg("a", 470, "u-me", "location"),
         {{"type", "location"}},
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(payloadMatchesMessage(c.message, c.payload, "u-me", now, sendStart), c.matches)
            << c.name;
}

TEST(MessageMergeTest, ReceiptsAreAddedOnceToOwnMessagesUpToTheBound) {
    const QList<Message> list{msg("new", 30), msg("theirs", 20, "u-b"), msg("old", 10)};
    // The bound of 10 s is inclusive: the old message sits exactly on it and gets the receipt,
    // while the new one at 30 s does not.
    QList<Message> read = withReadReceipts(list, "u-me", "u-b", kT0, kT0.addSecs(10));
    EXPECT_TRUE(read[0].readBy.isEmpty());
    EXPECT_TRUE(read[1].readBy.isEmpty());
    ASSERT_EQ(read[2].readBy.size(), 1);
    // No bound means the whole list: the new message now gains its receipt, and the old one must
    // not get a second from the same reader.
    read = withReadReceipts(read, "u-me", "u-b", kT0, std::nullopt);
    EXPECT_EQ(read[0].readBy.size(), 1);
    EXPECT_EQ(read[2].readBy.size(), 1);
    // Here the reader is the user whose messages these are, and reading one's own messages leaves
    // no receipt.
    EXPECT_EQ(withReadReceipts(list, "u-me", "u-me", kT0, std::nullopt), list);
    const QList<Message> delivered = withDeliveryReceipts(read, "u-me", "u-c", kT0);
    EXPECT_EQ(delivered[0].deliveredTo.size(), 1);
    EXPECT_EQ(delivered[0].readBy, read[0].readBy);
    EXPECT_EQ(withDeliveryReceipts(delivered, "u-me", "u-c", kT0), delivered);
}

// The reader's own copy learns its read: every message from others gets one
// read and one delivery by the reader, kept when already there; the reader's
// own messages are left alone.
TEST(MessageMergeTest, OwnReadMarksOthersMessagesReadAndDeliveredOnce) {
    QList<Message> list{msg("mine", 30), msg("theirs", 20, "u-b"), msg("earlier", 10, "u-b")};
    // Already read at the base time but with no delivery recorded, so only the delivery may be
    // added.
    list[2].readBy = {Receipt{"u-me", kT0}};
    const QList<Message> read = withOwnReadReceipts(list, "u-me", kT0.addSecs(60));
    EXPECT_EQ(read[0], list[0]);
    ASSERT_EQ(read[1].readBy.size(), 1);
    EXPECT_EQ(read[1].readBy[0].userId, "u-me");
    EXPECT_EQ(read[1].readBy[0].at, kT0.addSecs(60));
    ASSERT_EQ(read[1].deliveredTo.size(), 1);
    EXPECT_EQ(read[2].readBy, list[2].readBy);  // the first read stands
    EXPECT_EQ(read[2].deliveredTo.size(), 1);
    // Repeating the call with a later time must change nothing, so the receipts keep 60 s rather
    // than moving to 90 s.
    EXPECT_EQ(withOwnReadReceipts(read, "u-me", kT0.addSecs(90)), read);
    EXPECT_EQ(withOwnReadReceipts(list, "", kT0), list);
}
