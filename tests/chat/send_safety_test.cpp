// Sending when things go wrong around the send: the chat is left while the
// message is on its way, the client closes, another account signs in, the
// server's clock is off. What the user sent is on disk before it leaves,
// reaches the server exactly once, in the order it was written, and only as
// the account that wrote it.
#include "chat_fixture.h"

namespace {

constexpr std::chrono::milliseconds kShortAck{700};

class SendSafetyTest : public ChatFixture {
protected:
    void TearDown() override {
        ChatFixture::TearDown();
        if (m_serverKeepsData) {
            server().keepChatData(false);
            server().restart();
        }
    }
    bool restartServerKeepingData() {
        server().keepChatData(true);
        m_serverKeepsData = true;
        return server().restart();
    }
    void shortAcks(ChatClient& client) {
        client.socket().setLimits({std::chrono::milliseconds(20000), kShortAck});
    }
    // The server's copies of `text`, oldest first, with their senders.
    QStringList sendersOf(const QString& text, const char* email = demo::kBenceEmail) {
        QStringList senders;
        const QJsonArray onServer = serverMessages(demo::kDirectConversationId, email);
        for (auto it = onServer.end(); it != onServer.begin();) {
            const QJsonObject m = (--it)->toObject();
            if (m.value("text").toString() == text) senders << m.value("senderId").toString();
        }
        return senders;
    }
    // The server's texts among `wanted`, oldest first.
    QStringList serverOrderOf(const QStringList& wanted) {
        QStringList order;
        const QJsonArray onServer = serverMessages();
        for (auto it = onServer.end(); it != onServer.begin();) {
            const QString text = (--it)->toObject().value("text").toString();
            if (wanted.contains(text)) order << text;
        }
        return order;
    }
    bool outboxEmpty(ChatClient& client) { return outboxOf(client).isEmpty(); }

    bool m_serverKeepsData = false;
};

}  // namespace

// The acknowledgement is withheld and the chat is left at once: the
// controller goes while its delivery waits. When the wait ends nothing of it
// may be touched (the address sanitizer build runs this test too); the
// message, which the server did store, is found there and not sent again.
TEST_F(SendSafetyTest, LeavingTheChatWhileTheAcknowledgementIsWithheld) {
    signIn(*anna, demo::kAdminEmail);
    shortAcks(*anna);
    open();
    server().control("withhold-ack", {{"event", "message:send"}});
    const QString text = "sent, then the chat was left";
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", text}})));
    // Left once the message is out, its acknowledgement still awaited.
    ASSERT_TRUE(waitFor([&] { return serverCopies(text) == 1; }));
    chat.reset();
    ASSERT_EQ(anna->container.liveMemberCount(chatProvider), 0);

    ASSERT_TRUE(waitFor([&] { return outboxEmpty(*anna) && serverCopies(text) == 1; }, 20000));
    // Still one copy once everything has settled, and the chat shows it once.
    auto& outbox = anna->container.read(outboxServiceProvider);
    ASSERT_TRUE(waitFor([&] { return !outbox.busy(); }));
    EXPECT_EQ(serverCopies(text), 1);
    open();
    EXPECT_EQ(texts().count(text), 1);
    for (const Message& m : messages()) EXPECT_FALSE(m.hasTemporaryId());
}

// The same, with the client closed (its whole container gone) while the
// acknowledgement is withheld: the wait that ends afterwards finds nobody.
TEST_F(SendSafetyTest, ClosingTheClientWhileTheAcknowledgementIsWithheld) {
    signIn(*anna, demo::kAdminEmail);
    shortAcks(*anna);
    open();
    server().control("withhold-ack", {{"event", "message:send"}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "sent, then closed"}})));
    ASSERT_TRUE(waitFor([&] { return serverCopies("sent, then closed") == 1; }));
    chat.reset();
    anna.reset();
    // Past the acknowledgement's limit, with the event loop running.
    QTest::qWait(int(kShortAck.count()) * 3);
    EXPECT_EQ(serverCopies("sent, then closed"), 1);
}

// The server hangs on the message (its socket is down, the POST is held);
// the client is closed before any answer and the server dies without having
// stored it. The message was on disk before it left: after both start again
// it is sent once, from the outbox, and nothing is left queued.
TEST_F(SendSafetyTest, AMessagePendingAtExitIsOnDiskAndGoesOnceAfterARestart) {
    ASSERT_TRUE(restartServerKeepingData()) << server().startError().toStdString();
    signIn(*anna, demo::kAdminEmail);
    open();
    anna->socket().disconnect();
    server().control(
        "delay-next",
        {{"path", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)},
         {"method", "POST"},
         {"ms", 5000}});
    const QString text = "pending when the client closed";
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", text}})));
    // On disk while it is still on its way (neither delivered nor failed).
    ASSERT_TRUE(waitFor([&] { return outboxOf(*anna).size() == 1; }));
    EXPECT_TRUE(messages().first().pending);
    EXPECT_FALSE(messages().first().failed);
    ASSERT_TRUE(waitFor([&] {
        return requestCount(
                   server(), "POST",
                   QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)) == 1;
    }));
    chat.reset();
    anna.reset();
    server().stop();
    ASSERT_TRUE(server().restart()) << server().startError().toStdString();
    ASSERT_EQ(serverCopies(text), 0);

    anna = std::make_unique<ChatClient>(annaDir.path(), server().baseUrl());
    anna->container.read(outboxServiceProvider);
    signIn(*anna, demo::kAdminEmail);
    ASSERT_TRUE(waitFor([&] { return outboxEmpty(*anna) && serverCopies(text) == 1; }, 20000));
    open();
    EXPECT_EQ(texts().count(text), 1);
    EXPECT_EQ(serverCopies(text), 1);
}

// Two sends of one conversation go out one after the other, in the order
// they were written, even when the first one's request is slow.
TEST_F(SendSafetyTest, TwoSendsReachTheServerInTheOrderTheyWereWritten) {
    signIn(*anna, demo::kAdminEmail);
    open();
    anna->socket().disconnect();
    server().control(
        "delay-next",
        {{"path", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)},
         {"method", "POST"},
         {"ms", 800}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "written first"}})));
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "written second"}})));
    ASSERT_TRUE(waitFor([&] { return outboxEmpty(*anna); }));
    EXPECT_EQ(serverOrderOf({"written first", "written second"}),
              QStringList({"written first", "written second"}));
    EXPECT_EQ(texts().mid(0, 2), QStringList({"written second", "written first"}));
}

// A server clock two hours behind this device's: the first message reaches
// the server but its acknowledgement is lost and the check fails, so it is
// queued; the socket drops; the second is written behind it. After the
// reconnect each is on the server once, in the order they were written: the
// queued one is recognised by the server's own order, not by comparing the
// server's times with this device's.
TEST_F(SendSafetyTest, AServerClockTwoHoursBehindGivesOneCopyInOrder) {
    server().control("reset", {{"clockOffsetMs", -2 * 3600 * 1000}});
    signIn(*anna, demo::kAdminEmail);
    shortAcks(*anna);
    open();
    const QString messagesPath =
        QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId);
    server().control("withhold-ack", {{"event", "message:send"}});
    server().control("fail-next", {{"path", messagesPath}, {"method", "GET"}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "before the reconnect"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    ASSERT_EQ(serverCopies("before the reconnect"), 1);
    ASSERT_EQ(outboxOf(*anna).size(), 1);

    const QString token = anna->api().accessToken().value_or(QString());
    server().control("drop-sockets");
    ASSERT_TRUE(waitFor([&] { return !anna->socket().isConnected(); }));
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "after the reconnect"}})));
    anna->socket().connect(token);
    ASSERT_TRUE(waitFor([&] { return anna->socket().isConnected(); }));
    ASSERT_TRUE(waitFor([&] { return outboxEmpty(*anna); }, 20000));
    auto& outbox = anna->container.read(outboxServiceProvider);
    ASSERT_TRUE(waitFor([&] { return !outbox.busy(); }));

    EXPECT_EQ(serverCopies("before the reconnect"), 1);
    EXPECT_EQ(serverCopies("after the reconnect"), 1);
    EXPECT_EQ(serverOrderOf({"before the reconnect", "after the reconnect"}),
              QStringList({"before the reconnect", "after the reconnect"}));
    awaitTask(chat->refreshLatest());
    EXPECT_EQ(texts().count("before the reconnect"), 1);
    EXPECT_EQ(texts().count("after the reconnect"), 1);
    for (const Message& m : messages()) EXPECT_FALSE(m.hasTemporaryId());
}

// Anna's unsent message outlives her sign-out, but Bence signing in on the
// same device neither sends it (as himself) nor sees it queued; when Anna
// signs in again it goes, once, as hers.
TEST_F(SendSafetyTest, AQueuedMessageIsSentOnlyAsTheAccountThatWroteIt) {
    signIn(*anna, demo::kAdminEmail);
    open();
    server().control("ack-next", {{"event", "message:send"},
                                  {"ack", QJsonObject{{"error", "Server busy"}}},
                                  {"count", 1000}});
    const QString queued = "queued by anna";
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", queued}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    ASSERT_EQ(outboxOf(*anna).size(), 1);
    // Written and at once overtaken by the sign-out: still on its way.
    const QString inFlight = "sent by anna as she signed out";
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", inFlight}})));
    chat.reset();
    awaitTask(anna->session().logout());
    awaitTask(anna->session().whenLoggedOutCleanupDone());
    server().control("clear-faults");

    signIn(*anna, demo::kBenceEmail);
    auto& outbox = anna->container.read(outboxServiceProvider);
    awaitTask(outbox.flush());
    chat = anna->container.acquire(chatProvider, QString(demo::kDirectConversationId));
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    EXPECT_TRUE(outboxOf(*anna).isEmpty());
    EXPECT_FALSE(texts().contains(queued));
    EXPECT_FALSE(texts().contains(inFlight));
    EXPECT_EQ(sendersOf(queued), QStringList());
    EXPECT_EQ(sendersOf(inFlight), QStringList());
    chat.reset();
    awaitTask(anna->session().logout());
    awaitTask(anna->session().whenLoggedOutCleanupDone());

    signIn(*anna, demo::kAdminEmail);
    ASSERT_TRUE(
        waitFor([&] { return outboxEmpty(*anna) && !sendersOf(inFlight).isEmpty(); }, 20000));
    ASSERT_TRUE(waitFor([&] { return !outbox.busy(); }));
    EXPECT_EQ(sendersOf(queued), QStringList({demo::kAdminId}));
    EXPECT_EQ(sendersOf(inFlight), QStringList({demo::kAdminId}));
    EXPECT_EQ(serverOrderOf({queued, inFlight}), QStringList({queued, inFlight}));
}
