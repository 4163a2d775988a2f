// The outbox across restarts and under injected faults: what the user wrote
// stays visible until the server has it, and reaches the server exactly once.
#include "chat_fixture.h"
#include "models/iso_time.h"

#include <iostream>
#include <random>

namespace {

class OutboxTest : public ChatFixture {
protected:
    int count(ChatClient& client, const QString& conversationId) {
        FamilyRef<OutboxCountNotifier> counter =
            client.container.acquire(outboxCountProvider, conversationId);
        waitFor([&] { return counter->state().hasValue(); });
        return counter->state().value.value_or(-1);
    }
    // The server keeps what it stored across restarts, as a real server's
    // database would, until the test ends.
    bool restartServerKeepingData() {
        server().keepChatData(true);
        m_serverKeepsData = true;
        return server().restart();
    }
    void TearDown() override {
        ChatFixture::TearDown();
        if (m_serverKeepsData) {
            server().keepChatData(false);
            server().restart();
        }
    }
    bool m_serverKeepsData = false;

    void restartAnna() {
        chat.reset();
        anna.reset();
        anna = std::make_unique<ChatClient>(annaDir.path(), server().baseUrl());
    }
};

}  // namespace

TEST_F(OutboxTest, AQueuedMessageShowsAsFailedAfterARestartUntilItIsDelivered) {
    signIn(*anna, demo::kAdminEmail);
    open();
    FamilyRef<OutboxCountNotifier> direct =
        anna->container.acquire(outboxCountProvider, QString(demo::kDirectConversationId));
    FamilyRef<OutboxCountNotifier> all = anna->container.acquire(outboxCountProvider, QString());
    server().control("ack-next", {{"event", "message:send"},
                                  {"ack", QJsonObject{{"error", "Server busy"}}},
                                  {"count", 1000}});
    ASSERT_TRUE(awaitTask(chat->send(
        {{"type", "text"}, {"text", "written before the restart"}, {"replyToId", "m-ab-3"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    EXPECT_TRUE(waitFor([&] { return direct->state() == AsyncValue<int>::data(1); }));
    EXPECT_TRUE(waitFor([&] { return all->state() == AsyncValue<int>::data(1); }));
    const QString tempId = messages().first().id;
    direct.reset();
    all.reset();

    restartAnna();
    signIn(*anna, demo::kAdminEmail);
    open();
    // Still refused by the server: the message is shown, failed, to retry or delete.
    ASSERT_TRUE(findIn(*chat, tempId)) << texts().join(" | ").toStdString();
    const Message restored = *findIn(*chat, tempId);
    EXPECT_TRUE(restored.failed);
    EXPECT_TRUE(restored.pending);
    EXPECT_EQ(restored.text, "written before the restart");
    ASSERT_TRUE(restored.replyTo);
    EXPECT_EQ(restored.replyTo->preview, "See you tonight!");
    EXPECT_EQ(count(*anna, demo::kDirectConversationId), 1);
    EXPECT_EQ(messages().first().id, tempId);
    awaitTask(chat->refreshLatest());
    EXPECT_TRUE(findIn(*chat, tempId));

    server().control("clear-faults");
    // A flush may still be trying it (and failing): the retry comes after.
    auto& outbox = anna->container.read(outboxServiceProvider);
    ASSERT_TRUE(waitFor([&] { return !outbox.busy(); }));
    awaitTask(chat->retrySend(tempId));
    EXPECT_FALSE(findIn(*chat, tempId));
    EXPECT_EQ(texts().count("written before the restart"), 1);
    EXPECT_EQ(serverCopies("written before the restart"), 1);
    EXPECT_EQ(count(*anna, demo::kDirectConversationId), 0);
    EXPECT_EQ(count(*anna, QString()), 0);
}

// Written while the server is down: the message waits, failed, in the
// store; the client is closed and started again before the server returns
// (with what it stored before). The outbox, made at start as the app makes
// it, delivers the message when the socket connects: once on the server,
// once in the list, no row left.
TEST_F(OutboxTest, WrittenWhileTheServerIsDownItArrivesOnceAfterAClientRestart) {
    ASSERT_TRUE(restartServerKeepingData()) << server().startError().toStdString();
    signIn(*anna, demo::kAdminEmail);
    open();
    const int before = serverMessages().size();

    server().stop();
    ASSERT_TRUE(waitFor([&] { return !anna->socket().isConnected(); }));
    const QString text = "written while the server was down";
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", text}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    EXPECT_EQ(messages().first().text, text);
    EXPECT_TRUE(messages().first().pending);
    EXPECT_EQ(count(*anna, demo::kDirectConversationId), 1);
    const QString tempId = messages().first().id;

    // Only the new client's store holds the message now.
    restartAnna();
    anna->container.read(outboxServiceProvider);
    ASSERT_TRUE(server().restart()) << server().startError().toStdString();
    EXPECT_EQ(serverCopies(text), 0);
    signIn(*anna, demo::kAdminEmail);

    ASSERT_TRUE(
        waitFor([&] { return outboxOf(*anna).isEmpty() && serverCopies(text) > 0; }, 20000));
    const QJsonArray onServer = serverMessages();
    EXPECT_EQ(onServer.size(), before + 1);
    EXPECT_EQ(serverCopies(text), 1);
    open();
    EXPECT_EQ(texts().count(text), 1) << texts().join(" | ").toStdString();
    EXPECT_FALSE(findIn(*chat, tempId));
    for (const Message& m : messages()) {
        EXPECT_FALSE(m.pending) << m.text.value_or(QString()).toStdString();
        EXPECT_FALSE(m.hasTemporaryId()) << m.text.value_or(QString()).toStdString();
    }
    EXPECT_EQ(count(*anna, QString()), 0);
}

TEST_F(OutboxTest, ARetryAndAFlushOfOneRowSendItOnce) {
    signIn(*anna, demo::kAdminEmail);
    open();
    server().control("ack-next",
                     {{"event", "message:send"}, {"ack", QJsonObject{{"error", "Server busy"}}}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "two roads"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    const QString tempId = messages().first().id;
    // The next delivery is slow to be acknowledged, so both roads overlap.
    server().control(
        "delay-next",
        {{"path", QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId)},
         {"ms", 500}});
    auto flushing = anna->container.read(outboxServiceProvider).flush();
    auto retrying = chat->retrySend(tempId);
    awaitTask(std::move(flushing));
    // The retry finds the row being sent and leaves it to the flush.
    awaitTask(std::move(retrying));
    ASSERT_TRUE(waitFor([&] { return outboxOf(*anna).isEmpty(); }));
    EXPECT_EQ(serverCopies("two roads"), 1);
    EXPECT_EQ(texts().count("two roads"), 1);
    EXPECT_FALSE(findIn(*chat, tempId));
}

// A failed message waits in the outbox; the user writes the next one, whose
// first delivery gets the conversation's lane before the flush's resend of
// the older one does. The newer one must step behind the older one, not take
// it for a delivery under way and reach the server first.
TEST_F(OutboxTest, ANewMessageDoesNotOvertakeAnOlderOneWaitingToBeResent) {
    signIn(*anna, demo::kAdminEmail);
    open();
    server().control("ack-next",
                     {{"event", "message:send"}, {"ack", QJsonObject{{"error", "Server busy"}}}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "older"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    ASSERT_EQ(outboxOf(*anna).size(), 1);

    OutboxService& outbox = anna->container.read(outboxServiceProvider);
    std::optional<OutboxService::LanePass> held;
    held.emplace(awaitTask(outbox.enterLane(demo::kDirectConversationId)));
    // The newer message is written and waits for the lane first...
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "newer"}})));
    ASSERT_TRUE(waitFor([&] { return outboxOf(*anna).size() == 2; }));
    // ...then the flush reads the rows (the database answers in order, so
    // by the time this read is answered the flush has asked for the lane
    // too) and the resend of the older one waits behind it.
    auto flushing = outbox.flush();
    outboxOf(*anna);
    held.reset();
    awaitTask(std::move(flushing));
    ASSERT_TRUE(outboxDrains(*anna, 20000));

    QStringList order;
    for (const auto& m : serverMessages()) {
        const QString text = m.toObject().value("text").toString();
        if (text == "older" || text == "newer") order.prepend(text);
    }
    EXPECT_EQ(order.join(", ").toStdString(), "older, newer");
}

// The server stored the message but its acknowledgement was lost and the
// reload failed, so it waits in the outbox; by the time the outbox is
// flushed more than a page of newer messages has arrived. The resend must
// still find the stored copy rather than send it a second time.
TEST_F(OutboxTest, AResendFindsItsCopyBehindMoreThanAPageOfNewerMessages) {
    signIn(*anna, demo::kAdminEmail);
    anna->socket().setLimits({std::chrono::milliseconds(20000), std::chrono::milliseconds(700)});
    open();
    const QString messagesPath =
        QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId);
    server().control("withhold-ack", {{"event", "message:send"}});
    server().control("fail-next", {{"path", messagesPath}, {"method", "GET"}});
    ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", "stored, not acknowledged"}})));
    ASSERT_TRUE(waitFor([&] { return messages().first().failed; }));
    ASSERT_EQ(outboxOf(*anna).size(), 1);
    ASSERT_EQ(serverCopies("stored, not acknowledged"), 1);

    QJsonArray newer;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < ChatController::kPageSize + 20; ++i)
        newer.append(QJsonObject{{"senderId", demo::kBenceId},
                                 {"text", QString("newer %1").arg(i)},
                                 {"createdAt", isoDateTimeText(now.addMSecs(100 + i))}});
    server().control("add-messages",
                     {{"conversationId", demo::kDirectConversationId}, {"messages", newer}});

    server().control("clear-requests");
    awaitTask(anna->container.read(outboxServiceProvider).flush());
    EXPECT_TRUE(outboxOf(*anna).isEmpty());
    EXPECT_EQ(serverCopies("stored, not acknowledged"), 1);
    EXPECT_EQ(socketEventCount("message:send"), 1);
    EXPECT_EQ(requestCount(server(), "POST", messagesPath), 0);
    EXPECT_EQ(texts().count("stored, not acknowledged"), 1);
    for (const Message& m : messages()) EXPECT_FALSE(m.hasTemporaryId());
}

// Sends while the server drops sockets, withholds and refuses
// acknowledgements, fails and delays HTTP requests; then lets it recover.
// Every message must be on the server exactly once and in the list once.
TEST_F(OutboxTest, UnderInjectedFaultsEveryMessageArrivesExactlyOnce) {
    signIn(*anna, demo::kAdminEmail);
    anna->socket().setLimits({std::chrono::milliseconds(20000), std::chrono::milliseconds(700)});
    open();
    const QString messagesPath =
        QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId);
    const QString token = anna->api().accessToken().value_or(QString());
    std::mt19937 random(1313);
    constexpr int kSends = 24;
    QStringList sent;
    for (int i = 0; i < kSends; ++i) {
        switch (random() % 7) {
            case 0:
                server().control("drop-sockets");
                break;
            case 1:
                server().control("withhold-ack", {{"event", "message:send"}});
                break;
            case 2:
                server().control("ack-next", {{"event", "message:send"},
                                              {"ack", QJsonObject{{"error", "Server busy"}}}});
                break;
            case 3:
                server().control("fail-next", {{"path", messagesPath}, {"count", 2}});
                break;
            case 4:
                server().control("delay-next",
                                 {{"path", messagesPath}, {"ms", int(random() % 900)}});
                break;
            default:
                break;  // no fault this time
        }
        const QString text = QString("fault loop %1").arg(i);
        sent << text;
        ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", text}})));
        QTest::qWait(int(random() % 250));
        // The session's reconnect loop runs on a clock this test holds still:
        // reconnect now and then, as it would.
        if (!anna->socket().isConnected() && random() % 2) anna->socket().connect(token);
    }
    // Recovery: faults end, the socket comes back, the outbox is flushed
    // until nothing waits.
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QString& text : sent)
                if (texts().contains(text) &&
                    std::any_of(messages().begin(), messages().end(), [&](const Message& m) {
                        return m.text == text && m.pending && !m.failed;
                    }))
                    return false;
            return true;
        },
        20000));
    server().control("clear-faults");
    if (!anna->socket().isConnected()) anna->socket().connect(token);
    ASSERT_TRUE(waitFor([&] { return anna->socket().isConnected(); }));
    ASSERT_TRUE(outboxDrains(*anna, 30000));
    awaitTask(chat->refreshLatest());

    const QJsonArray onServer = serverMessages();
    for (const QString& text : sent) {
        SCOPED_TRACE(text.toStdString());
        int copies = 0;
        for (const auto& m : onServer) copies += m.toObject().value("text").toString() == text;
        EXPECT_EQ(copies, 1);
        EXPECT_EQ(texts().count(text), 1);
    }
    for (const Message& m : messages()) {
        EXPECT_FALSE(m.pending) << m.text.value_or(QString()).toStdString();
        EXPECT_FALSE(m.hasTemporaryId()) << m.text.value_or(QString()).toStdString();
    }
}

// The same under a server that is killed and started again at random points
// (it keeps what it stored, as a real server's database would). The seed is
// printed; QUILLO_FAULT_SEED replays one.
TEST_F(OutboxTest, UnderServerRestartsEveryMessageArrivesExactlyOnce) {
    ASSERT_TRUE(restartServerKeepingData()) << server().startError().toStdString();
    const unsigned seed = qEnvironmentVariableIsSet("QUILLO_FAULT_SEED")
                              ? qEnvironmentVariableIntValue("QUILLO_FAULT_SEED")
                              : std::random_device{}();
    std::cout << "[ fault loop ] seed " << seed << " (QUILLO_FAULT_SEED=" << seed << " replays it)"
              << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    signIn(*anna, demo::kAdminEmail);
    anna->socket().setLimits({std::chrono::milliseconds(20000), std::chrono::milliseconds(700)});
    open();
    const QString token = anna->api().accessToken().value_or(QString());
    constexpr int kSends = 24;
    QStringList sent;
    int restarts = 0;
    const auto restartServer = [&] {
        ASSERT_TRUE(server().restart()) << server().startError().toStdString();
        ++restarts;
    };
    for (int i = 0; i < kSends; ++i) {
        const unsigned fault = random() % 6;
        if (fault == 0) server().control("drop-sockets");
        if (fault == 1) server().control("withhold-ack", {{"event", "message:send"}});
        const QString text = QString("restart loop %1").arg(i);
        sent << text;
        ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", text}})));
        // Killed while the message is on its way (before, during or after
        // the server stored it), or a little later.
        if (fault == 2 || fault == 3) {
            if (fault == 3) QTest::qWait(int(random() % 150));
            restartServer();
        }
        QTest::qWait(int(random() % 200));
        // The session's reconnect loop runs on a clock this test holds still:
        // reconnect now and then, as it would.
        if (!anna->socket().isConnected() && random() % 2) anna->socket().connect(token);
    }
    ASSERT_TRUE(waitFor(
        [&] {
            for (const Message& m : messages())
                if (m.pending && !m.failed) return false;
            return true;
        },
        20000));
    if (!anna->socket().isConnected()) anna->socket().connect(token);
    ASSERT_TRUE(waitFor([&] { return anna->socket().isConnected(); }));
    ASSERT_TRUE(outboxDrains(*anna, 30000));
    awaitTask(chat->refreshLatest());
    std::cout << "[ fault loop ] " << restarts << " restarts" << std::endl;

    const QJsonArray onServer = serverMessages();
    for (const QString& text : sent) {
        SCOPED_TRACE(text.toStdString());
        int copies = 0;
        for (const auto& m : onServer) copies += m.toObject().value("text").toString() == text;
        EXPECT_EQ(copies, 1);
        EXPECT_EQ(texts().count(text), 1);
    }
    for (const Message& m : messages()) {
        EXPECT_FALSE(m.pending) << m.text.value_or(QString()).toStdString();
        EXPECT_FALSE(m.hasTemporaryId()) << m.text.value_or(QString()).toStdString();
    }
}
