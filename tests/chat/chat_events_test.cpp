// Live events, paging, the cleared-history cut-off and the operations on
// existing messages, each through the real socket and HTTP of the dev server.
#include "chat_fixture.h"
#include "core/net/api_client.h"
#include "models/iso_time.h"

#include <QScopeGuard>

namespace {
// The time limit handed to the translate() and transcribe() calls below.
constexpr auto kSlow = ApiClient::kSlowReceiveLimit;

class ChatEventsTest : public ChatFixture {
protected:
    // The payload goes out exactly as the test writes it, so it can name messages and users the
    // server has never heard of, such as "m-unknown" or "u-marker-1".
    void emitToAnna(const QString& event, const QJsonObject& payload) {
        emitToUser(server(), demo::kAdminId, event, payload);
    }
    // Sends as Anna through the controller and returns the server's id.
    QString sendText(const QString& text) {
        // EXPECT is used because a gtest ASSERT can't stand in a function that returns a value.
        // The wait matters: events and edits need the server's id, not the temporary one. It takes
        // the first message of the list as the one sent, so nothing newer may arrive meanwhile.
        EXPECT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", text}})));
        EXPECT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
        return messages().first().id;
    }
    // Looks in Anna's local database and not in the controller's list, so it shows what would
    // survive a restart. Only 200 messages are loaded; a row outside them gives nullopt just like
    // a missing one.
    std::optional<QJsonObject> storedRow(const QString& id) {
        for (const JsonNode& n :
             awaitTask(anna->db().loadMessageNodes(demo::kDirectConversationId, 200))) {
            const QJsonObject o = n.toQJsonObject();
            if (o.value("id").toString() == id) return o;
        }
        return std::nullopt;
    }
    // Keeps order and repeats, so a reader entered twice shows up as a count of 2 or as an unequal
    // list.
    static QStringList receiptUsers(const QList<Receipt>& receipts) {
        QStringList out;
        for (const Receipt& r : receipts) out << r.userId;
        return out;
    }
};

}  // namespace

TEST_F(ChatEventsTest, DeletedEventsRemoveUnreceivedOwnMessagesAndTombstoneTheRest) {
    signIn(*anna, demo::kAdminEmail);
    open();
    // Bence is offline, so nobody has received this one.
    const QString unreceived = sendText("only I have seen this");
    // Counted after the send, so the message that will vanish is included and the end of the test
    // expects one less.
    const qsizetype before = messages().size();
    // The new message stands at the front. Once it is removed, everything behind it moves up by
    // one, so a message at index 3 must be found at 2 afterwards; a tombstone that was moved or
    // dropped would break this.
    const int bencePosition = int(std::find_if(messages().begin(), messages().end(),
                                               [](const Message& m) { return m.id == "m-ab-3"; }) -
                                  messages().begin());

    // Events that must change nothing: unknown message, another
    // conversation, no message id.
    emitToAnna("message:deleted",
               {{"conversationId", demo::kDirectConversationId}, {"messageId", "m-unknown"}});
    // m-ab-2 is in the direct conversation but is named here with the group's id, so a handler
    // that matched by message id alone would delete it. The last line of the test checks that it
    // is untouched.
    emitToAnna("message:deleted",
               {{"conversationId", demo::kGroupConversationId}, {"messageId", "m-ab-2"}});
    emitToAnna("message:deleted", {{"conversationId", demo::kDirectConversationId}});

    enum Outcome { Removed, Tombstone };
    const struct {
        QString id;
        Outcome outcome;
    } cases[] = {
        {unreceived, Removed},  // own, nobody else received it
        {"m-ab-1", Tombstone},  // own, delivered to Bence
        {"m-ab-3", Tombstone},  // Bence's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        // Taken before the event, because the listed message is about to lose its content and the
        // tombstone is compared with this copy.
        const Message original = *findIn(*chat, c.id);
        emitToAnna("message:deleted",
                   {{"conversationId", demo::kDirectConversationId}, {"messageId", c.id}});
        if (c.outcome == Removed) {
            ASSERT_TRUE(waitFor([&] { return !findIn(*chat, c.id); }));
            // The list and the database are not updated at the same moment, so the database gets a
            // wait of its own.
            EXPECT_TRUE(waitFor([&] { return !awaitTask(anna->db().hasMessageId(c.id)); }));
            continue;
        }
        // Dereferences the lookup without a check: in these cases the message has to stay in the
        // list throughout.
        ASSERT_TRUE(waitFor([&] { return findIn(*chat, c.id)->deleted; }));
        const Message tomb = *findIn(*chat, c.id);
        // A tombstone keeps its time and sender, which give it its place and its side of the
        // conversation, and drops the text, the receipts and the reactions. Its type becomes
        // "text" whatever it was before.
        EXPECT_EQ(tomb.type, "text");
        EXPECT_FALSE(tomb.text.has_value());
        EXPECT_EQ(tomb.createdAt, original.createdAt);
        EXPECT_EQ(tomb.senderId, original.senderId);
        EXPECT_TRUE(tomb.deliveredTo.isEmpty());
        EXPECT_TRUE(tomb.reactions.isEmpty());
        ASSERT_TRUE(waitFor([&] {
            const auto row = storedRow(c.id);
            return row && row->value("deleted").toBool();
        }));
        // What is stored reads back as the tombstone, without the text.
        EXPECT_TRUE(storedRow(c.id)->value("text").toString().isEmpty());
        // Parsed the same way as a message from JSON, so a deletion that was stored incompletely
        // would come back here as an ordinary message or with another time.
        const Message reread = Message::fromJson(*storedRow(c.id));
        EXPECT_TRUE(reread.deleted);
        EXPECT_EQ(reread.createdAt, original.createdAt);
    }
    EXPECT_EQ(messages().size(), before - 1);
    // A tombstone keeps its place.
    EXPECT_EQ(messages().at(bencePosition - 1).id, "m-ab-3");
    EXPECT_FALSE(findIn(*chat, "m-ab-2")->deleted);
}

// Four receipts go out in turn: one with a bound and a time, two to be ignored, and one whose
// bound is unknown. The third kind is proved only by the fourth having been handled after them.
TEST_F(ChatEventsTest, ReadReceiptsFollowTheBoundAndNeverRepeatAReader) {
    signIn(*anna, demo::kAdminEmail);
    open();
    const QString latest = sendText("newest of mine");
    // Looks the message up anew on each call, so that it can be used inside waitFor() while the
    // list changes.
    const auto readers = [&](const QString& id) { return receiptUsers(findIn(*chat, id)->readBy); };
    const QList<Receipt> bencesOwn = findIn(*chat, "m-ab-3")->readBy;
    // Returns an invalid time if Csilla is not among the readers, so a comparison with a real time
    // fails instead of reading something that isn't there.
    const auto csillaAt = [&](const QString& id) {
        // The local copy keeps readBy alive for the whole loop; looping over a member of the
        // temporary lookup result would outlive it.
        const Message m = *findIn(*chat, id);
        for (const Receipt& r : m.readBy)
            if (r.userId == demo::kCsillaId) return r.at;
        return QDateTime();
    };
    // A snapshot of the readers of each message, against which other people's messages are
    // compared at the end.
    QHash<QString, QList<Receipt>> initial;
    for (const Message& m : messages()) initial.insert(m.id, m.readBy);
    // A fixed time, far enough from the moment of the run that it can't be mistaken for a time of
    // arrival.
    const QDateTime first = QDateTime::fromString("2026-01-02T03:04:05.000Z", Qt::ISODateWithMs);

    // Up to m-ab-1: the older own messages, not the newest one.
    emitToAnna("receipt:read", {{"conversationId", demo::kDirectConversationId},
                                {"userId", demo::kCsillaId},
                                {"untilMessageId", "m-ab-1"},
                                {"at", "2026-01-02T03:04:05.000Z"}});
    ASSERT_TRUE(waitFor([&] { return readers("m-ab-1").contains(demo::kCsillaId); }));
    EXPECT_EQ(csillaAt("m-ab-1"), first);
    EXPECT_FALSE(readers(latest).contains(demo::kCsillaId));
    EXPECT_FALSE(readers("m-ab-3").contains(demo::kCsillaId));  // Bence's

    // Ignored: the signed-in user as reader, another conversation.
    emitToAnna("receipt:read",
               {{"conversationId", demo::kDirectConversationId}, {"userId", demo::kAdminId}});
    emitToAnna("receipt:read",
               {{"conversationId", demo::kGroupConversationId}, {"userId", demo::kBotId}});
    // A bound that is not in the list: every own message, each reader once.
    emitToAnna("receipt:read", {{"conversationId", demo::kDirectConversationId},
                                {"userId", demo::kCsillaId},
                                {"untilMessageId", "m-not-loaded"}});
    // Also serves as the barrier for the two receipts to be ignored: they were sent earlier on the
    // same socket, so they have been handled by the time this one shows.
    ASSERT_TRUE(waitFor([&] { return readers(latest).contains(demo::kCsillaId); }));
    EXPECT_EQ(readers("m-ab-1").count(demo::kCsillaId), 1);
    // The second receipt covers m-ab-1 again, this time without "at". The first time must stand,
    // so a repeated receipt neither adds an entry nor renews the old one.
    EXPECT_EQ(csillaAt("m-ab-1"), first);
    // Without "at" the receipt takes the time it arrived.
    EXPECT_LE(qAbs(csillaAt(latest).secsTo(QDateTime::currentDateTime())), 30);
    // Walks the whole list, so a receipt applied to a message it shouldn't reach is found wherever
    // it is. The bot's receipt named the group, so the bot must appear nowhere in this
    // conversation.
    for (const Message& m : messages()) {
        SCOPED_TRACE(m.id.toStdString());
        if (m.senderId != demo::kAdminId) {
            EXPECT_EQ(m.readBy, initial.value(m.id));  // others' messages get no receipts
            continue;
        }
        EXPECT_TRUE(readers(m.id).contains(demo::kCsillaId));
        EXPECT_FALSE(readers(m.id).contains(demo::kAdminId));
        EXPECT_FALSE(readers(m.id).contains(demo::kBotId));
    }
    EXPECT_EQ(findIn(*chat, "m-ab-3")->readBy, bencesOwn);
}

// A delivery receipt carries only a user, no conversation. Two open controllers hear the same
// event, and each has to decide by its own members whether it applies.
TEST_F(ChatEventsTest, DeliveryReceiptsCountOnlyWhereTheRecipientIsAMember) {
    signIn(*anna, demo::kAdminEmail, demo::kGroupConversationId);
    open();
    // Held beside chat for the whole test, so that both controllers are listening when the
    // receipts come in.
    FamilyRef<ChatController> group =
        anna->container.acquire(chatProvider, QString::fromLatin1(demo::kGroupConversationId));
    ASSERT_TRUE(waitFor([&] { return group->started(); }));
    // Nobody else is online: neither message has reached anyone.
    const QString direct = sendText("to Bence");
    ASSERT_TRUE(awaitTask(group->send({{"type", "text"}, {"text", "to the family"}})));
    ASSERT_TRUE(waitFor([&] { return !group->state().messages.first().hasTemporaryId(); }));
    const QString family = group->state().messages.first().id;
    const auto deliveredTo = [&](const ChatController& c, const QString& id) {
        return receiptUsers(findIn(c, id)->deliveredTo);
    };
    // The table below lists complete results, so both messages have to start with nobody in
    // deliveredTo.
    ASSERT_TRUE(deliveredTo(*chat, direct).isEmpty());
    ASSERT_TRUE(deliveredTo(*group, family).isEmpty());

    // The lists hold the state after each step, not what the step adds. Csilla reaches only the
    // family message; Bence then joins her there and is alone in the direct one; the second
    // receipt from Bence leaves both lists as they were.
    const struct {
        const char* recipient;
        QStringList direct;
        QStringList family;
    } steps[] = {
        {demo::kCsillaId, {}, {demo::kCsillaId}},  // not a member of the direct one
        {demo::kAdminId, {}, {demo::kCsillaId}},   // oneself: nothing
        {demo::kBenceId, {demo::kBenceId}, {demo::kCsillaId, demo::kBenceId}},
        {demo::kBenceId, {demo::kBenceId}, {demo::kCsillaId, demo::kBenceId}},  // once only
    };
    // Each step gets its own reader, u-marker-1, u-marker-2 and so on, so that the wait can't be
    // met by the marker of an earlier step.
    int marker = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.recipient);
        emitToAnna("receipt:delivered", {{"userId", step.recipient}});
        // A marker after it: once the group's list has it, both controllers
        // have handled the receipt.
        const QString reader = QString("u-marker-%1").arg(++marker);
        // A receipt that must change nothing can't be waited for, so a visible event follows it on
        // the same socket. It names the group, which leaves the direct conversation alone.
        emitToAnna("receipt:read",
                   {{"conversationId", demo::kGroupConversationId}, {"userId", reader}});
        ASSERT_TRUE(
            waitFor([&] { return receiptUsers(findIn(*group, family)->readBy).contains(reader); }));
        EXPECT_EQ(deliveredTo(*chat, direct), step.direct);
        EXPECT_EQ(deliveredTo(*group, family), step.family);
    }
    // Receipts of others leave the received message's own fields alone.
    EXPECT_EQ(findIn(*chat, direct)->text, "to Bence");
}

// 94 added messages and 6 seeded ones make 100, which is two client pages of 50. The pages are
// read once from the server and once more from the local database by a new client.
TEST_F(ChatEventsTest, OlderPagesFromTheServerThenFromTheCacheWhenOffline) {
    const QString bence = tokenOf(demo::kBenceEmail);
    // Distinct times: the page cursor is a message's time.
    for (int i = 0; i < 94; ++i) {
        server().request(
            "POST", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId),
            QJsonObject{{"type", "text"}, {"text", QString("page text %1").arg(i)}}, bence);
        // Two milliseconds between posts keep the times apart at the server's millisecond
        // precision, so a page boundary never falls between equal times here.
        QTest::qWait(2);
    }
    // The whole history as the server lists it (100 at most per answer).
    QStringList all;
    QString before;
    const QString annaToken = tokenOf(demo::kAdminEmail);
    // The first answer brings all 100, the second is empty and ends the loop; the third round is
    // only a margin.
    for (int page = 0; page < 3; ++page) {
        QString path =
            QString("/api/conversations/%1/messages?limit=100").arg(demo::kDirectConversationId);
        if (!before.isEmpty()) path += "&before=" + QUrl::toPercentEncoding(before);
        const QJsonArray list = server()
                                    .request("GET", path, QJsonValue(QJsonValue::Null), annaToken)
                                    .object()
                                    .value("messages")
                                    .toArray();
        for (const auto& m : list) all << m.toObject().value("id").toString();
        if (list.isEmpty()) break;
        // The list runs newest first, so the last entry is the oldest and its time is the next
        // cursor.
        before = list.last().toObject().value("createdAt").toString();
    }
    // Guards the expectations below, which cut this list at 50: with more or fewer messages the
    // page counts would no longer fit.
    ASSERT_EQ(all.size(), 100);
    const auto ids = [&] {
        QStringList out;
        for (const Message& m : messages()) out << m.id;
        return out;
    };

    signIn(*anna, demo::kAdminEmail);
    open();
    EXPECT_EQ(ids(), all.mid(0, 50));
    EXPECT_TRUE(chat->state().hasMore);
    // Drops the request of the first page from the record, so the counts below are those of
    // loadMore() alone.
    server().control("clear-requests");
    // A second call while one runs does nothing.
    auto first = chat->loadMore();
    // Both calls are started before either is awaited. The second must return at once and leave
    // loadingMore set, which still belongs to the first.
    auto second = chat->loadMore();
    awaitTask(std::move(second));
    EXPECT_TRUE(chat->state().loadingMore);
    awaitTask(std::move(first));
    EXPECT_FALSE(chat->state().loadingMore);
    EXPECT_EQ(
        requestCount(server(), "GET",
                     QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)),
        1);
    // Comparing the whole ordered list shows that the older page was put behind the first one
    // without gaps or repeats.
    EXPECT_EQ(ids(), all);
    EXPECT_TRUE(chat->state().hasMore);  // a full page: there may be more
    // A full page can't show that it was the last, so one more request is needed; its empty answer
    // clears hasMore.
    awaitTask(chat->loadMore());
    EXPECT_EQ(ids(), all);
    EXPECT_FALSE(chat->state().hasMore);
    awaitTask(chat->loadMore());  // nothing more to ask for
    // Two requests for three finished calls: the full page and the empty one. The last call saw
    // hasMore false and asked for nothing.
    EXPECT_EQ(
        requestCount(server(), "GET",
                     QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)),
        2);

    // Offline, on the same files: the cache pages back until it has nothing older.
    chat.reset();
    // The controller lives in the client's container, so its reference was given up first. The old
    // client is gone before the new one opens the same directory.
    anna.reset();
    anna = std::make_unique<ChatClient>(annaDir.path(), server().baseUrl());
    // Only the reading of messages fails, so signing in still works while the pages can come from
    // the local database alone.
    server().control(
        "fail-next",
        {{"path", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)},
         {"method", "GET"},
         {"count", 1000}});
    signIn(*anna, demo::kAdminEmail);
    open();
    EXPECT_EQ(ids(), all.mid(0, 50));
    EXPECT_FALSE(chat->state().loading);
    // The online part stored both pages, so the cache can deliver the other 50 as well. As with
    // the server, a full page leaves hasMore set and only the empty one after it clears it.
    awaitTask(chat->loadMore());
    EXPECT_EQ(ids(), all);
    EXPECT_TRUE(chat->state().hasMore);
    awaitTask(chat->loadMore());
    EXPECT_EQ(ids(), all);
    EXPECT_FALSE(chat->state().hasMore);
}

// Paging asks for messages before the oldest listed one's time, and the
// server's times are milliseconds: messages of one millisecond can straddle
// a page boundary. None of them may be skipped or listed twice, and a page
// made only of known messages must not stall paging.
TEST_F(ChatEventsTest, MessagesOfOneMillisecondAcrossAPageBoundaryAreAllListedOnce) {
    // The three counts lay out a history from old to new: distinct times, then a block sharing one
    // millisecond, then distinct times again. The flag says whether the server's pages can reach
    // the whole block.
    struct Case {
        const char* name;
        int older;  // distinct times, before the tie
        int tied;   // all of one millisecond
        int newer;  // distinct times, after the tie
        bool everyTiedListed;
    };
    // With pages of 50, the first case fills the first page with 45 newer messages and 5 of the 10
    // tied ones, so the boundary splits the tie. In the second, 50 of the 60 tied ones fill it and
    // the cursor equals the time of the whole page.
    const Case cases[] = {
        {"the first page ends inside the tie", 40, 10, 45, true},
        {"the first page is all one millisecond", 40, 60, 0, true},
        // Longer than the longest page the client asks for: paging goes on
        // past it (some of that millisecond cannot be reached without a
        // cursor the server does not offer).
        {"more of one millisecond than the longest page", 40, 150, 0, false},
    };
    const QString messagesPath =
        QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the server back to the seeded history, without which the messages of the previous
        // case would be counted too.
        server().control("reset");
        QTemporaryDir dir;
        chat.reset();
        anna = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        // Declared after dir, so it runs first on leaving the round: the client lets go of its
        // files before the directory is deleted. It also covers the early exits, a failed ASSERT
        // and the continue below.
        const auto closeClient = qScopeGuard([&] {
            chat.reset();
            anna.reset();
        });
        // Half an hour back leaves room for the messages, which are spread over less than two
        // minutes, so that none lies in the future.
        const QDateTime base = QDateTime::currentDateTimeUtc().addSecs(-1800);
        QJsonArray added;
        QStringList olderIds;
        QStringList tiedIds;
        // The text repeats the id, so a message can be recognised by either.
        const auto add = [&](const QString& id, const QDateTime& at) {
            added.append(QJsonObject{{"id", id},
                                     {"senderId", demo::kBenceId},
                                     {"text", id},
                                     {"createdAt", isoDateTimeText(at)}});
        };
        for (int i = 0; i < c.older; ++i) {
            olderIds << QString("older-%1").arg(i);
            add(olderIds.last(), base.addMSecs(i * 1000));
        }
        // Half a second past the slot after the last older message. With 40 older ones at 0 to
        // 39000 ms, the tie is at 40500 and the newer ones start at 41500, so no other message
        // shares its millisecond.
        const QDateTime tie = base.addMSecs(c.older * 1000 + 500);
        for (int i = 0; i < c.tied; ++i) {
            tiedIds << QString("tied-%1").arg(i);
            add(tiedIds.last(), tie);
        }
        for (int i = 0; i < c.newer; ++i)
            add(QString("newer-%1").arg(i), tie.addMSecs(1000 + i * 1000));
        // Makes sure the server took every message; a shortfall here would otherwise look like a
        // fault of paging.
        ASSERT_EQ(server()
                      .control("add-messages", {{"conversationId", demo::kDirectConversationId},
                                                {"messages", added}})
                      .value("messages")
                      .toArray()
                      .size(),
                  added.size());
        const int total = int(added.size()) + 6;  // and the seeded history

        // Stops after 20 calls, so paging that stalls with hasMore still set fails the check below
        // and does not hang the test.
        const auto pageToTheEnd = [&] {
            for (int call = 0; call < 20 && chat->state().hasMore; ++call)
                awaitTask(chat->loadMore());
            EXPECT_FALSE(chat->state().hasMore);
            EXPECT_FALSE(chat->state().loadingMore);
        };
        const auto checkListed = [&](bool everyTied) {
            QStringList ids;
            for (const Message& m : messages()) ids << m.id;
            // removeDuplicates() returns how many entries it took out, so zero means that nothing
            // was listed twice. It also leaves the ids unique for the counts that follow.
            EXPECT_EQ(ids.removeDuplicates(), 0);
            for (const QString& id : olderIds) EXPECT_TRUE(ids.contains(id)) << id.toStdString();
            // A seeded message older than the added block: finding it shows that paging got past
            // the tie and did not stop at it.
            EXPECT_TRUE(ids.contains("m-ab-1"));
            int tiedListed = 0;
            // Each id found adds 1, as contains() gives a bool.
            for (const QString& id : tiedIds) tiedListed += ids.contains(id);
            if (everyTied) {
                EXPECT_EQ(tiedListed, c.tied);
                EXPECT_EQ(ids.size(), total);
            } else {
                // With more tied messages than a single request can return, at least two pages'
                // worth must be listed, 100 of the 150.
                EXPECT_GE(tiedListed, 2 * ChatController::kPageSize);
            }
        };

        signIn(*anna, demo::kAdminEmail);
        open();
        // Confirms that there is something left to page for, and that the boundary lies where the
        // case wants it.
        ASSERT_EQ(messages().size(), ChatController::kPageSize);
        pageToTheEnd();
        checkListed(c.everyTiedListed);
        // The cache holds only what was loaded, so when the server's pages missed part of the tie
        // there is no complete list to compare with offline.
        if (!c.everyTiedListed) continue;

        // Offline on the same files, the local cache pages the same way.
        chat.reset();
        anna = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
        server().control("fail-next", {{"path", messagesPath}, {"method", "GET"}, {"count", 1000}});
        signIn(*anna, demo::kAdminEmail);
        open();
        pageToTheEnd();
        // The server's cursor doesn't limit the local database, so here the whole tie is expected.
        checkListed(true);
        server().control("clear-faults");
    }
}

TEST_F(ChatEventsTest, ClearedHistoryHidesWhatCameBeforeTheCutOff) {
    signIn(*anna, demo::kAdminEmail);
    auto& conversations = anna->container.read(conversationsProvider);
    awaitTask(conversations.clearChat(demo::kDirectConversationId));
    // The cut-off has to be in the client's conversation list before the conversation is opened,
    // since it is read from there.
    ASSERT_TRUE(waitFor([&] {
        const auto c = conversations.conversationById(demo::kDirectConversationId);
        return c && c->clearedAt;
    }));
    const QDateTime cutoff =
        *conversations.conversationById(demo::kDirectConversationId)->clearedAt;
    // The text is the id, so texts() names directly which of the rows are visible.
    const auto row = [](const QString& id, const QDateTime& at) {
        return QJsonObject{{"id", id},
                           {"conversationId", demo::kDirectConversationId},
                           {"senderId", demo::kBenceId},
                           {"type", "text"},
                           {"text", id},
                           {"createdAt", isoDateTimeText(at)}};
    };
    // Written straight into the local database, one second before the cut-off, exactly on it and
    // one second after. Only the last is shown below, so the rule is strictly later than the
    // cut-off; a message of that very time counts as cleared.
    ASSERT_TRUE(awaitTask(
        anna->db().upsertMessages({row("before", cutoff.addSecs(-1)), row("at the cut", cutoff),
                                   row("after", cutoff.addSecs(1))})));
    open();
    EXPECT_EQ(texts(), QStringList{"after"});

    // A live change of an older message shows it until the next reload.
    QJsonObject old;
    // Takes the server's full copy of the message. It is still there after the clearing, which
    // hides messages for the user and does not delete them.
    for (const auto& m : serverMessages())
        if (m.toObject().value("id").toString() == "m-ab-3") old = m.toObject();
    ASSERT_FALSE(old.isEmpty());
    emitToAnna("message:reacted", {{"message", old}});
    ASSERT_TRUE(waitFor([&] { return findIn(*chat, "m-ab-3").has_value(); }));
    // Reading the list again applies the cut-off again, so the older message that the event
    // brought in goes away.
    awaitTask(chat->refreshLatest());
    EXPECT_EQ(texts(), QStringList{"after"});
}

// Every answer is merged into the listed message, so a field that one operation fills must outlast
// the next. The last part runs calls that must fail.
TEST_F(ChatEventsTest, ReactEditTranslateAndTranscribeMergeTheServersAnswers) {
    signIn(*anna, demo::kAdminEmail);
    open();

    awaitTask(chat->react("m-ab-3", "👍"));
    // Kept as a copy, to be compared again after the translations have been merged into the same
    // message.
    const auto reacted = findIn(*chat, "m-ab-3")->reactions;
    ASSERT_EQ(reacted.size(), 1);
    EXPECT_EQ(reacted.first().userId, demo::kAdminId);
    EXPECT_EQ(reacted.first().emoji, "👍");
    // The reaction has to reach the local database as well, or it would be gone when the
    // conversation is opened offline.
    ASSERT_TRUE(storedRow("m-ab-3"));
    EXPECT_EQ(storedRow("m-ab-3")->value("reactions").toArray().size(), 1);

    const QString mine = sendText("first draft");
    awaitTask(chat->edit(mine, "final words"));
    EXPECT_EQ(findIn(*chat, mine)->text, "final words");
    EXPECT_TRUE(findIn(*chat, mine)->editedAt.has_value());
    // Exactly one copy on the server: the edit changed the message and did not post a second one.
    EXPECT_EQ(serverCopies("final words"), 1);

    EXPECT_EQ(awaitTask(chat->translate("m-ab-3", "hu", kSlow)), "[hu] See you tonight!");
    EXPECT_EQ(awaitTask(chat->translate("m-ab-3", "de", kSlow)), "[de] See you tonight!");
    // Read after both calls, so it shows that the second language was added beside the first and
    // did not replace it.
    const auto translations = findIn(*chat, "m-ab-3")->translations;
    EXPECT_EQ(translations.value("hu"), "[hu] See you tonight!");
    EXPECT_EQ(translations.value("de"), "[de] See you tonight!");
    // An answer that carries only the translation must not empty the reactions.
    EXPECT_EQ(findIn(*chat, "m-ab-3")->reactions, reacted);

    ASSERT_TRUE(
        awaitTask(chat->send({{"type", "audio"},
                              {"media", QJsonObject{{"url", "/api/media/files/gen-voice.bin"},
                                                    {"name", "voice.m4a"},
                                                    {"durationMs", 1200}}}})));
    ASSERT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
    // transcribe() sends this id to the server, so it is read only after the temporary one has
    // been replaced.
    const QString voice = messages().first().id;
    EXPECT_EQ(awaitTask(chat->transcribe(voice, kSlow)), "Transcript of voice.m4a");
    EXPECT_EQ(findIn(*chat, voice)->transcript, "Transcript of voice.m4a");

    // Refusals reach the caller and change nothing.
    const QList<Message> before = messages();
    // Each call is wrapped in a function, so it starts inside the loop under its own trace and not
    // while the table is being built.
    const struct {
        const char* what;
        std::function<void()> run;
    } refusals[] = {
        {"edit of someone else's message",
         [&] { awaitFailure<std::exception>(chat->edit("m-ab-3", "not mine")); }},
        {"react to an unknown message",
         [&] { awaitFailure<std::exception>(chat->react("m-missing", "👍")); }},
        {"transcribe a text message",
         [&] { awaitFailure<std::exception>(chat->transcribe("m-ab-3", kSlow)); }},
        {"translate an unknown message",
         [&] { awaitFailure<std::exception>(chat->translate("m-missing", "hu", kSlow)); }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        refusal.run();
        // Compares whole messages, so a change shown ahead of the server's answer and not taken
        // back after the refusal would be noticed too.
        EXPECT_EQ(messages(), before);
    }
}

// A page answers with the server's copy as it was when it was read; what
// events brought while the page travelled must not be undone by it.
TEST_F(ChatEventsTest, AReloadKeepsWhatEventsBroughtWhileItTravelled) {
    // The shared times start a minute ago, so the event made later in the test carries a clearly
    // newer updatedAt.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-60);
    // The state of the live location on the server: latitude 47.5, with an expiry still almost an
    // hour away. The held page brings this older position.
    const QJsonObject shared{{"lat", 47.5},
                             {"lng", 19.04},
                             {"isLive", true},
                             {"sessionId", "s-travel"},
                             {"expiresAt", isoDateTimeText(start.addSecs(3600))},
                             {"updatedAt", isoDateTimeText(start)}};
    server().control(
        "add-messages",
        {{"conversationId", demo::kDirectConversationId},
         {"messages", QJsonArray{QJsonObject{{"id", "m-live"},
                                             {"senderId", demo::kBenceId},
                                             {"type", "location"},
                                             {"location", shared},
                                             {"createdAt", isoDateTimeText(start)}}}}});
    signIn(*anna, demo::kAdminEmail);
    open();
    ASSERT_TRUE(findIn(*chat, "m-live"));
    ASSERT_TRUE(findIn(*chat, "m-ab-1"));

    // Holds back the answer to the next reading of the messages for 4 seconds, time enough for the
    // three events to arrive before it. Set only after open(), whose own request would otherwise
    // use it up.
    server().control(
        "delay-next",
        QJsonObject{
            {"path", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)},
            {"method", "GET"},
            {"ms", 4000}});
    // Started but not awaited, so the request is on its way while the events below come in.
    auto reload = chat->refreshLatest();

    // Events the server sends but the held page cannot know of.
    const QDateTime later = QDateTime::currentDateTimeUtc();
    // The same session with only the position and its time changed, as a further update of the
    // same sharing would look.
    QJsonObject moved = shared;
    moved["lat"] = 47.6;
    moved["updatedAt"] = isoDateTimeText(later);
    emitToAnna("message:edited",
               {{"message", QJsonObject{{"id", "m-live"},
                                        {"conversationId", demo::kDirectConversationId},
                                        {"senderId", demo::kBenceId},
                                        {"type", "location"},
                                        {"location", moved},
                                        {"createdAt", isoDateTimeText(start)}}}});
    // The event has to repeat the message's own createdAt; another time would give the message a
    // different place in the list.
    const Message bence = *findIn(*chat, "m-ab-3");
    emitToAnna("message:edited",
               {{"message", QJsonObject{{"id", "m-ab-3"},
                                        {"conversationId", demo::kDirectConversationId},
                                        {"senderId", demo::kBenceId},
                                        {"type", "text"},
                                        {"text", "See you tomorrow!"},
                                        {"editedAt", isoDateTimeText(later)},
                                        {"createdAt", isoDateTimeText(bence.createdAt)}}}});
    emitToAnna("message:deleted",
               {{"conversationId", demo::kDirectConversationId}, {"messageId", "m-ab-1"}});
    // All three changes must be visible together while the page is still held, so that its arrival
    // is what puts them to the test.
    ASSERT_TRUE(waitFor([&] {
        const auto live = findIn(*chat, "m-live");
        const auto text = findIn(*chat, "m-ab-3");
        const auto gone = findIn(*chat, "m-ab-1");
        return live && live->location && live->location->lat == 47.6 && text &&
               text->text == "See you tomorrow!" && gone && gone->deleted;
    }));
    // Otherwise the page came first and this test proves nothing.
    ASSERT_FALSE(reload.isReady());

    // Now the page arrives, with the old position, the old text and an undeleted m-ab-1. Each must
    // give way to the newer state: the position with the later updatedAt, the text with its
    // editedAt, and the deletion.
    awaitTask(std::move(reload));
    EXPECT_EQ(findIn(*chat, "m-live")->location->lat, 47.6);
    EXPECT_EQ(findIn(*chat, "m-live")->location->updatedAt, later);
    EXPECT_EQ(findIn(*chat, "m-ab-3")->text, "See you tomorrow!");
    EXPECT_TRUE(findIn(*chat, "m-ab-1")->deleted);
}
