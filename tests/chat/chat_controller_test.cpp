/*
 * Runs a ChatController inside a full client, with its own database in a temporary directory,
 * against a development server, and compares three views of a message: the controller's list, the
 * outbox rows in the database and the server's copy. The usual path is signIn(), open(), a wait
 * for started(), then send() and a wait until the temporary id gives way to the server's or the
 * message is marked failed. Delays, refusals and lost acknowledgements are set up through
 * server().control before the action they are to hit. The list runs newest first, so
 * messages().first() is the message just sent.
 */
#include "core/chat/chat_controller.h"

#include "chat_client_fixture.h"
#include "core/chat/chat_search.h"
#include "core/chat/conversations_notifier.h"
#include "core/chat/outbox_service.h"
#include "core/diagnostics/composer_send_debug_log.h"
#include "core/media/media_prefetch.h"
#include "core/media/sent_media_local.h"
#include "core/shell/offline_banner.h"
#include "screens/chat/chat_message_list_model.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QFile>
#include <QScopeGuard>

#include <functional>

namespace {

class ChatControllerTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    // Taken from the client's container, so it has to be released before the client is destroyed;
    // TearDown and the restart test both keep that order.
    FamilyRef<ChatController> chat;

    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    // The foreground conversation is a static, so a value set by one test would otherwise carry
    // over into the next one in the same process.
    void TearDown() override {
        chat.reset();
        client.reset();
        ChatVisibility::foregroundConversationId.reset();
    }

    // Returns once the conversations list holds the direct conversation, which the tests then
    // open. A failed ASSERT here leaves only this helper, not the test that called it.
    void signIn() {
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& conversations = client->container.read(conversationsProvider);
        ASSERT_TRUE(waitFor([&] {
            return conversations.conversationById(demo::kDirectConversationId).has_value();
        }));
    }
    // Does not wait for loading: callers wait for started() themselves, which lets a test look at
    // the state before the server's page is in. The reference is good only while the fixture's
    // chat member holds the controller.
    ChatController& open(const QString& id = demo::kDirectConversationId) {
        chat = client->container.acquire(chatProvider, id);
        return *chat;
    }
    const QList<Message>& messages() { return chat->state().messages; }
    // A message without text gives an empty string rather than being left out, so positions here
    // match those in messages().
    QStringList texts() {
        QStringList out;
        for (const Message& m : messages()) out << m.text.value_or(QString());
        return out;
    }
    // The server's copies of a text in the direct conversation, counted as
    // Bence sees them.
    QJsonArray serverMessages() {
        // A fresh sign-in as the other member, over plain HTTP, so the answer owes nothing to the
        // tested client's cache or session.
        const QString token =
            server().signIn(demo::kBenceEmail).object().value("accessToken").toString();
        return server()
            .request("GET",
                     QString("/api/conversations/%1/messages?limit=100")
                         .arg(demo::kDirectConversationId),
                     QJsonValue(QJsonValue::Null), token)
            .object()
            .value("messages")
            .toArray();
    }
    // Counts exact matches among at most 100 messages. Tests therefore send a text of their own,
    // or reckon with the earlier copies, as the one sending "ok" twice does.
    int serverCopies(const QString& text) {
        const QString token =
            server().signIn(demo::kBenceEmail).object().value("accessToken").toString();
        const auto answer = server().request(
            "GET",
            QString("/api/conversations/%1/messages?limit=100").arg(demo::kDirectConversationId),
            QJsonValue(QJsonValue::Null), token);
        int n = 0;
        for (const auto& m : answer.object().value("messages").toArray())
            if (m.toObject().value("text").toString() == text) ++n;
        return n;
    }
    // Reads the rows from the database and not from the controller, so it shows what would outlive
    // a restart.
    QList<OutboxEntry> outbox() { return awaitTask(client->db().loadOutbox()); }
};

// A text message from the signed-in user, in the JSON form the database stores. The caller picks
// createdAt, which decides the place in the list: a time in 2020 sorts behind the server's
// messages.
QJsonObject cachedMap(const QString& id, const QString& text, const QString& createdAt) {
    return {{"id", id},
            {"conversationId", demo::kDirectConversationId},
            {"senderId", demo::kAdminId},
            {"type", "text"},
            {"text", text},
            {"createdAt", createdAt}};
}

}  // namespace

TEST_F(ChatControllerTest, CacheFirstSkippingAnUnreadableRowThenTheServersPage) {
    signIn();
    QJsonObject broken = cachedMap("bad", "broken", "2020-01-01T00:00:02Z");
    broken.insert("type", 42);  // no longer a message
    ASSERT_TRUE(awaitTask(client->db().upsertMessages(
        {cachedMap("cached", "from the cache", "2020-01-01T00:00:01Z"), broken})));
    // Holds the server's page back for 1.5 s, so that what is shown when loading first ends can
    // only have come from the cache. It must be set before open() starts the request.
    server().control(
        "delay-next",
        {{"path", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)},
         {"ms", 1500}});
    open();
    ASSERT_TRUE(waitFor([&] { return !chat->state().loading; }));
    EXPECT_EQ(texts(), QStringList{"from the cache"});
    // loading ends as soon as the cached rows are shown, whereas started() turns true only after
    // the server's page has been merged in.
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    // The server's page, and the cached one it does not hold kept as older.
    EXPECT_EQ(messages().size(), serverMessages().size() + 1);
    EXPECT_EQ(messages().last().id, "cached");
    EXPECT_FALSE(chat->state().hasMore);
    // The unreadable row is removed from the database, not just passed over in the list.
    EXPECT_FALSE(awaitTask(client->db().hasMessageId("bad")));
}

// One member's message nested deeper than the reader's limit costs only that
// message: the page's others show and are kept, on the first page and when
// paging back.
TEST_F(ChatControllerTest, AnOverDeepMessageIsSkippedAndTheOthersShow) {
    signIn();
    // One array wrapped 300 times gives 301 levels, all inside the contact field of a single
    // message.
    QJsonValue header = QJsonArray{"deep"};
    for (int i = 0; i < 300; ++i) header = QJsonArray{header};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The three messages are 3, 2 and 1 seconds old, so the deep one lies between the other two.
    // Reading that stopped at it, from either end, would lose a neighbour and fail the test.
    const auto at = [&](int secondsAgo) {
        return now.addSecs(-secondsAgo).toString(Qt::ISODateWithMs);
    };
    server().control("add-messages",
                     {{"conversationId", demo::kDirectConversationId},
                      {"messages", QJsonArray{QJsonObject{{"id", "m-before"},
                                                          {"senderId", demo::kBenceId},
                                                          {"text", "before the deep one"},
                                                          {"createdAt", at(3)}},
                                              QJsonObject{{"id", "m-deep"},
                                                          {"senderId", demo::kBenceId},
                                                          {"text", "the deep one"},
                                                          {"contact", header},
                                                          {"createdAt", at(2)}},
                                              QJsonObject{{"id", "m-after"},
                                                          {"senderId", demo::kBenceId},
                                                          {"text", "after the deep one"},
                                                          {"createdAt", at(1)}}}}});
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started() && !chat->state().loading; }));
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains("before the deep one")) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains("after the deep one")) << shown.join('|').toStdString();
    // contains() on a string list compares whole entries, so "before the deep one" does not count
    // as a match here.
    EXPECT_FALSE(shown.contains("the deep one"));
    EXPECT_TRUE(awaitTask(client->db().hasMessageId("m-after")));
    EXPECT_FALSE(awaitTask(client->db().hasMessageId("m-deep")));
}

TEST_F(ChatControllerTest, SendBySocketShowsAtOnceAndThenTheServerCopyOnce) {
    signIn();
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    // send() finishes once the message is in the list, before delivery. That is why the temporary
    // id and the pending mark can still be seen right after it.
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "hello there"}})));
    ASSERT_TRUE(messages().first().hasTemporaryId());
    EXPECT_TRUE(messages().first().pending);
    ASSERT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
    // One entry shows that the server's copy took the place of the temporary one and was not added
    // beside it.
    EXPECT_EQ(texts().count("hello there"), 1);
    EXPECT_FALSE(messages().first().pending);
    EXPECT_EQ(serverCopies("hello there"), 1);
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(ChatControllerTest, SocketDownSendsByHttp) {
    signIn();
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    client->socket().disconnect();
    // Sending before the socket is really down could still go out over it, and the POST counted
    // below would never be made.
    ASSERT_TRUE(waitFor([&] { return !client->socket().isConnected(); }));
    server().control("clear-requests");
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "by post"}})));
    ASSERT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
    EXPECT_EQ(
        requestCount(server(), "POST",
                     QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)),
        1);
    EXPECT_EQ(serverCopies("by post"), 1);
}

TEST_F(ChatControllerTest, WithheldAckReloadsAndShowsTheServerCopyOnce) {
    signIn();
    // The second limit, cut to 800 ms, ends the wait for the acknowledgement that the server is
    // about to withhold.
    client->socket().setLimits({std::chrono::milliseconds(20000), std::chrono::milliseconds(800)});
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    server().control("withhold-ack", {{"event", "message:send"}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "lost ack"}})));
    // The server does store the message; only its acknowledgement is missing. Sending it again
    // would make a second copy, so the controller has to find the stored one by reloading, and the
    // counts of one below check that.
    ASSERT_TRUE(waitFor([&] {
        return !messages().isEmpty() && !messages().first().pending &&
               messages().first().text == "lost ack";
    }));
    EXPECT_EQ(texts().count("lost ack"), 1);
    EXPECT_EQ(serverCopies("lost ack"), 1);
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(ChatControllerTest, AFailedSendBesideAnOlderSameTextIsQueuedNotTakenAsDelivered) {
    signIn();
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "ok"}})));
    ASSERT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
    // Puts a few real milliseconds between the two sends, so that the equal texts do not share one
    // moment.
    QTest::qWait(5);
    // The server refuses the next send and its HTTP road is down too.
    server().control("ack-next",
                     {{"event", "message:send"}, {"ack", QJsonObject{{"error", "Nope"}}}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "ok"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    EXPECT_EQ(texts().count("ok"), 2);
    const QList<OutboxEntry> rows = outbox();
    // Two entries in the list but one row in the outbox: only the refused message is queued.
    // Matching by text alone would have taken the first "ok" for its delivery and queued nothing.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().payload.value("text").toString(), "ok");
    EXPECT_EQ(rows.first().payload.value("conversationId").toString(), demo::kDirectConversationId);
    EXPECT_EQ(rows.first().lastError, "Nope");

    // A reload keeps the failed message, so it can still be retried.
    awaitTask(chat->refreshLatest());
    ASSERT_TRUE(messages().first().failed);
    // Copied before the retry, since messages() refers to the live list, where the retry replaces
    // this temporary id with the server's.
    const QString failedId = messages().first().id;
    // The refusal set above covered one send only, so this one gets a normal answer. The two
    // server copies are the first "ok" and this one.
    awaitTask(chat->retrySend(failedId));
    EXPECT_FALSE(messages().first().hasTemporaryId());
    EXPECT_EQ(serverCopies("ok"), 2);
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(ChatControllerTest, DeletingAFailedMessageDropsItsOutboxRow) {
    signIn();
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    server().control("ack-next",
                     {{"event", "message:send"}, {"ack", QJsonObject{{"error", "Nope"}}}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "never mind"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    ASSERT_EQ(outbox().size(), 1);
    server().control("clear-requests");
    // The id is still a temporary one, so there is no server copy to delete. The outbox row has to
    // go too, or a later flush would send a message the user has dropped.
    awaitTask(chat->deleteMessage(messages().first().id));
    EXPECT_FALSE(texts().contains("never mind"));
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(ChatControllerTest, ReadReceiptGoesOnce600msAfterTheLastTriggerOnlyWhenFocused) {
    signIn();
    ChatVisibility::foregroundConversationId = QString(demo::kDirectConversationId);
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    client->clock.advance(1000);  // lets the start-up receipt go
    QTest::qWait(300);
    // Counts what the server received over the socket, not what the controller meant to send.
    const auto receipts = [&] {
        int n = 0;
        for (const auto& e : server().control("socket-events").value("events").toArray())
            if (e.toObject().value("event").toString() == "receipt:read") ++n;
        return n;
    };
    server().control("clear-socket-events");
    // Each trigger restarts the 600 ms wait. They fall at 0, 200 and 400 ms on the test clock and
    // the loop ends at 600. Advancing by 399 reaches 999, which is 599 ms after the last trigger,
    // so nothing may go yet; one more millisecond makes it 600.
    for (int i = 0; i < 3; ++i) {
        chat->markRead();
        client->clock.advance(200);
    }
    client->clock.advance(399);
    // The test clock moves only by advance(), but socket traffic takes real time. Without this
    // wait a receipt sent too early might not have arrived when it is counted.
    QTest::qWait(300);
    EXPECT_EQ(receipts(), 0);
    client->clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return receipts() == 1; }));
    client->clock.advance(5000);
    QTest::qWait(300);
    EXPECT_EQ(receipts(), 1);

    // With the window out of focus a trigger leads to no receipt however far the clock runs, so
    // the count stays at 1.
    client->container.read(windowFocusedProvider).set(false);
    chat->markRead();
    client->clock.advance(5000);
    QTest::qWait(300);
    EXPECT_EQ(receipts(), 1);
}

TEST_F(ChatControllerTest, ListModelFollowsByDiff) {
    signIn();
    open();
    ChatMessageListModel model(client->container, demo::kDirectConversationId);
    // Checks the model's signals against its contents at each change and aborts the run on a
    // mismatch.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    const int before = int(serverMessages().size());
    ASSERT_EQ(model.rowCount(), before);
    int resets = 0;
    int inserted = 0;
    // Connected only after the first load, so the rows that load brings in are not counted.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "diffed"}})));
    ASSERT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
    EXPECT_EQ(model.rowCount(), before + 1);
    EXPECT_EQ(model.data(model.index(0), ChatMessageListModel::TextRole).toString(), "diffed");
    // A reset would make a view drop its selection and scroll position. Both the new message and
    // the change to the server's id have to arrive as row changes; the check for at least one
    // insert leaves open how the id change is reported.
    EXPECT_EQ(resets, 0);
    EXPECT_GE(inserted, 1);
}

TEST_F(ChatControllerTest, AQueuedMessageIsDeliveredOnceAfterARestart) {
    signIn();
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    server().control("ack-next",
                     {{"event", "message:send"}, {"ack", QJsonObject{{"error", "Server busy"}}}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "after restart"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    ASSERT_EQ(outbox().size(), 1);
    // Both go, the chat first, and only the directory stays. The new client opens the same one and
    // so finds the queued row.
    chat.reset();
    client.reset();

    client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    // Read before signing in, so the service already exists when the session comes up. No flush is
    // called here until the row has gone, so the delivery is the service's own doing.
    OutboxService& outboxService = client->container.read(outboxServiceProvider);
    signIn();
    ASSERT_TRUE(waitFor([&] { return outbox().isEmpty() && !outboxService.busy(); }));
    EXPECT_EQ(serverCopies("after restart"), 1);
    // A second flush finds nothing left to send.
    awaitTask(outboxService.flush());
    EXPECT_EQ(serverCopies("after restart"), 1);
    open();
    ASSERT_TRUE(waitFor([&] { return texts().contains("after restart"); }));
    EXPECT_EQ(texts().count("after restart"), 1);
}

TEST_F(ChatControllerTest, ARowThatKeepsFailingIsCountedAndKept) {
    signIn();
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    // Two refusals: one for the direct send, one for the flush that follows.
    server().control(
        "ack-next",
        {{"event", "message:send"}, {"ack", QJsonObject{{"error", "Nope"}}}, {"count", 2}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "stubborn"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    OutboxService& outboxService = client->container.read(outboxServiceProvider);
    auto first = outboxService.flush();
    auto second = outboxService.flush();  // while the first runs: nothing
    awaitTask(std::move(second));
    awaitTask(std::move(first));
    const QList<OutboxEntry> rows = outbox();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().attempts, 1);
    EXPECT_EQ(rows.first().lastError, "Nope");
    // Both refusals are used up by the direct send and the first flush. Had the second flush
    // worked on the row as well, the server would have accepted it and a copy would be here.
    EXPECT_EQ(serverCopies("stubborn"), 0);
}

// What reaches the send log: every detour (HTTP fallback, lost
// acknowledgement, queued send) as an error, a delivery only when it took
// 3 s or more.
TEST_F(ChatControllerTest, TheSendLogNotesDetoursAndSlowDeliveriesOnly) {
    struct Note {
        QString text;
        bool isError;
    };
    QList<Note> notes;
    // The hook is global and writes to a local list. The guard is declared after that list, so it
    // runs first and unhooks before the list is gone.
    setComposerSendLogHook([&](const QString& text, bool isError) {
        notes.append({text, isError});
    });
    const auto unhook = qScopeGuard([] { setComposerSendLogHook({}); });
    signIn();
    client->socket().setLimits({std::chrono::milliseconds(20000), std::chrono::milliseconds(800)});
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    // Kept so the loop can reconnect the socket by hand after the cases that take it down.
    const QString token = client->api().accessToken().value_or(QString());
    const QString postPath =
        QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId);

    // arrange runs with the socket connected, just before the send. The cases share one controller
    // and run in order, so the list also holds the messages of the earlier ones.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // Lines expected, "%t" standing for the temporary id, "%s" for the
        // server's id; every line is an error note.
        QStringList expected;
    };
    const Case cases[] = {
        {"a quick socket delivery", [] {}, {}},
        {"socket down: the HTTP road",
         [&] {
             client->socket().disconnect();
             ASSERT_TRUE(waitFor([&] { return !client->socket().isConnected(); }));
         },
         {"deliver %t socket down → HTTP POST (Not connected)"}},
        {"a slow HTTP road",
         [&] {
             client->socket().disconnect();
             ASSERT_TRUE(waitFor([&] { return !client->socket().isConnected(); }));
             // 3100 ms is just over the 3 s mark. The same HTTP road as in the case before, which
             // logs the detour alone, now adds two lines for the slow delivery.
             server().control("delay-next", {{"path", postPath}, {"method", "POST"}, {"ms", 3100}});
         },
         {"deliver %t socket down → HTTP POST (Not connected)", "deliver %t HTTP ok id=%s",
          "chat.send delivered %t type=text"}},
        {"a lost acknowledgement found by the reload",
         [&] {
             // The limit set above is 800 ms, yet the expected line says 30s: that part of the
             // note is fixed text. The delivery stays under 3 s and so adds no line of its own.
             server().control("withhold-ack", {{"event", "message:send"}});
         },
         {"deliver %t socket ack timeout (30s)"}},
        {"a refusal",
         [&] {
             server().control("ack-next", {{"event", "message:send"},
                                           {"ack", QJsonObject{{"error", "Server busy"}}}});
         },
         {"chat.send queued %t (outbox): Server busy"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!client->socket().isConnected()) client->socket().connect(token);
        ASSERT_TRUE(waitFor([&] { return client->socket().isConnected(); }));
        c.arrange();
        // Cleared after arrange, so notes caused by taking the socket down do not count towards
        // the send.
        notes.clear();
        // A number in each text keeps the wait below from being satisfied by the message of an
        // earlier case.
        const QString text = QString("logged send %1").arg(++n);
        ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", text}})));
        // Has to be read straight after send(), because the id is replaced on delivery and the
        // expected lines name the temporary one.
        const QString tempId = messages().first().id;
        ASSERT_TRUE(waitFor([&] {
            const Message& m = messages().first();
            return m.text == text && (m.failed || !m.pending);
        }));
        // Filled in only after the wait above, when the first message carries the server's id that
        // "%s" stands for.
        QStringList expected;
        for (QString line : c.expected)
            expected << line.replace("%t", tempId).replace("%s", messages().first().id);
        // The last notes come after the list has changed (queueing, removing
        // the outbox row): wait for them, then a little for any extra one.
        waitFor([&] { return notes.size() >= expected.size(); }, 5000);
        // When no line is expected the wait above ends at once, so this pause is what gives a
        // stray note time to turn up.
        QTest::qWait(150);
        QStringList got;
        for (const Note& note : notes) {
            got << note.text;
            EXPECT_TRUE(note.isError) << note.text.toStdString();
        }
        // Joined into one string, so the order of the notes counts and a failure prints both lists
        // in full.
        EXPECT_EQ(got.join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

TEST_F(ChatControllerTest, ADeliveredMessageKeepsTheLocalFileItsMediaWasUploadedFrom) {
    signIn();
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    QTemporaryDir files;
    const QString uploaded = files.filePath("picked.png");
    const QString later = files.filePath("later.png");
    // Both files hold the same bytes; the test tells them apart by path alone.
    for (const QString& path : {uploaded, later}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png");
    }
    const QString url = "/api/media/files/linked-upload.png";
    // Registered before the send, so that the delivered message can be tied to this file.
    SentMediaLocalRegistry::instance().registerFile(url, uploaded);
    ASSERT_TRUE(awaitTask(chat->send(
        {{"type", "image"}, {"media", QJsonObject{{"url", url}, {"mimeType", "image/png"}}}})));
    ASSERT_TRUE(waitFor([&] { return !messages().first().hasTemporaryId(); }));
    const QString serverId = messages().first().id;
    // The URL's file changes later (the same URL uploaded again): the
    // delivered message still shows the file it was sent from.
    SentMediaLocalRegistry::instance().registerFile(url, later);
    // Looked up with the message's id, the URL gives the file that message was sent from; without
    // an id it gives the file registered last.
    EXPECT_EQ(SentMediaLocalRegistry::instance().lookup(url, serverId), uploaded);
    EXPECT_EQ(SentMediaLocalRegistry::instance().lookup(url), later);
}

TEST_F(ChatControllerTest, OthersMediaIsPrefetchedFromThePageAndLiveMessages) {
    MediaPrefetch& prefetch = MediaPrefetch::instance();
    prefetch.setEnabled(true);
    // The prefetcher is shared by the whole process, so it is switched off again even when an
    // ASSERT ends the test early.
    const auto off = qScopeGuard([&] { prefetch.setEnabled(false); });
    const QString bence =
        server().signIn(demo::kBenceEmail).object().value("accessToken").toString();
    const QString postPath =
        QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId);
    const auto postImage = [&](const QString& token, const QString& name) {
        server().request(
            "POST", postPath,
            QJsonObject{
                {"type", "image"},
                {"media", QJsonObject{{"url", "/api/media/file/gen-" + name + ".png"},
                                      {"thumbUrl", "/api/media/file/gen-" + name + "-thumb.png"}}}},
            token);
    };
    // Counts requests for the thumbnail only, not for the full picture.
    const auto fetched = [&](const QString& name) {
        return requestCount(server(), "GET", "/api/media/file/gen-" + name + "-thumb.png");
    };
    // Makes the picture names new for each run, so that one fetched earlier cannot affect the
    // counts.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
    // Posted before the client signs in, so it can reach the controller only through the loaded
    // page. The one posted after started() has to arrive live.
    postImage(bence, "on-the-page-" + stamp);
    signIn();
    postImage(client->api().accessToken().value_or(QString()), "mine-" + stamp);
    open();
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    EXPECT_TRUE(waitFor([&] { return fetched("on-the-page-" + stamp) == 1; }));
    postImage(bence, "live-" + stamp);
    EXPECT_TRUE(waitFor([&] { return fetched("live-" + stamp) == 1; }));
    // Not one's own pictures.
    QTest::qWait(200);
    EXPECT_EQ(fetched("mine-" + stamp), 0);
}
