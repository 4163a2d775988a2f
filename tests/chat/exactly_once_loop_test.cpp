// Two hundred messages through a server that is killed, hangs, withholds
// acknowledgements and drops sockets, and a client that is restarted twice:
// once cleanly and once killed outright (a child process of this program,
// ended with SIGKILL). Every message the user sent is on the server exactly
// once, in the order it was written, and nothing is left in the outbox.
//
// The seed is printed; QUILLO_FAULT_SEED replays one.
#include "chat_fixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <iostream>
#include <random>

namespace {

constexpr int kMessages = 200;
constexpr std::chrono::milliseconds kLoopAckLimit{700};

QString loopText(int i) {
    return QStringLiteral("loop %1").arg(i, 3, 10, QLatin1Char('0'));
}

void loopShortAcks(ChatClient& client) {
    client.socket().setLimits({std::chrono::milliseconds(20000), kLoopAckLimit});
}

class ExactlyOnceLoopTest : public ChatFixture {
protected:
    void TearDown() override {
        ChatFixture::TearDown();
        server().keepChatData(false);
        server().restart();
    }

    void startAnna() {
        anna = std::make_unique<ChatClient>(annaDir.path(), server().baseUrl());
        anna->container.read(outboxServiceProvider);
        signIn(*anna, demo::kAdminEmail);
        loopShortAcks(*anna);
        open();
    }
    void stopAnna() {
        chat.reset();
        anna.reset();
    }
    // The reconnect loop runs on a clock these clients hold still: the test
    // reconnects now and then, as the loop would.
    void reconnectSometimes(std::mt19937& random) {
        if (anna->socket().isConnected() || random() % 2) return;
        if (const auto token = anna->api().accessToken()) anna->socket().connect(*token);
    }
    void sendWithFault(int i, std::mt19937& random) {
        const QString messagesPath =
            QString("/api/conversations/%1/messages").arg(demo::kDirectConversationId);
        switch (random() % 9) {
            case 0:
                server().control("drop-sockets");
                break;
            case 1:
                server().control("withhold-ack", {{"event", "message:send"}});
                break;
            case 2:  // a server that hangs on the request for a while
                anna->socket().disconnect();
                server().control("delay-next", {{"path", messagesPath},
                                                {"method", "POST"},
                                                {"ms", 300 + int(random() % 900)}});
                break;
            case 3:
                if (random() % 3 == 0) m_killServerAfterSend = true;
                break;
            default:
                break;  // no fault this time
        }
        ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", loopText(i)}})));
        if (m_killServerAfterSend) {
            m_killServerAfterSend = false;
            QTest::qWait(int(random() % 120));
            ASSERT_TRUE(server().restart()) << server().startError().toStdString();
            ++m_serverKills;
        }
        QTest::qWait(int(random() % 60));
        reconnectSometimes(random);
    }
    // Faults end; the socket comes back and the outbox is flushed until
    // nothing waits.
    void recover() {
        server().control("clear-faults");
        const QString token = anna->api().accessToken().value_or(QString());
        if (!anna->socket().isConnected()) anna->socket().connect(token);
        ASSERT_TRUE(waitFor([&] { return anna->socket().isConnected(); }));
        ASSERT_TRUE(outboxDrains(*anna, 40000));
        auto& outbox = anna->container.read(outboxServiceProvider);
        ASSERT_TRUE(waitFor([&] { return !outbox.busy(); }));
    }

    bool m_killServerAfterSend = false;
    int m_serverKills = 0;
};

}  // namespace

TEST_F(ExactlyOnceLoopTest, TwoHundredMessagesArriveOnceAndInOrder) {
    server().keepChatData(true);
    ASSERT_TRUE(server().restart()) << server().startError().toStdString();
    const unsigned seed = qEnvironmentVariableIsSet("QUILLO_FAULT_SEED")
                              ? qEnvironmentVariableIntValue("QUILLO_FAULT_SEED")
                              : std::random_device{}();
    std::cout << "[ loop ] seed " << seed << " (QUILLO_FAULT_SEED=" << seed << " replays it)"
              << std::endl;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    // Part one, then a clean restart with messages still on their way.
    startAnna();
    int next = 0;
    for (; next < 80; ++next) sendWithFault(next, random);
    stopAnna();
    startAnna();

    // Part two, then the client is killed while it sends.
    for (; next < 140; ++next) sendWithFault(next, random);
    recover();
    stopAnna();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLO_LOOP_CHILD_DIR", annaDir.path());
    env.insert("QUILLO_LOOP_CHILD_SERVER", server().baseUrl().toString());
    env.insert("QUILLO_LOOP_CHILD_FROM", QString::number(next));
    env.insert("QUILLO_LOOP_CHILD_TO", QString::number(kMessages));
    // The child runs its one test whichever shard of the suite runs this one.
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    server().control("withhold-ack", {{"event", "message:send"}, {"count", 2}});
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ExactlyOnceLoopChild.SendsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    // Killed once a few of its messages are on the server, others still on
    // their way or not yet written.
    const int killAt = 8 + int(random() % 12);
    int sentByChild = 0;
    QByteArray out;
    ASSERT_TRUE(waitFor(
        [&] {
            out += child.readAllStandardOutput();
            sentByChild = int(out.count("loop-sent "));
            return sentByChild >= killAt || child.state() == QProcess::NotRunning;
        },
        40000))
        << out.toStdString();
    ASSERT_EQ(child.state(), QProcess::Running)
        << out.toStdString() << child.readAllStandardError().toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    out += child.readAllStandardOutput();
    sentByChild = int(out.count("loop-sent "));
    std::cout << "[ loop ] the killed client had reported " << sentByChild << " messages"
              << std::endl;

    // A client started after the kill first delivers what the killed one left
    // on disk: the messages it reported, and perhaps the one it was writing
    // when it died. The user goes on from there.
    server().control("clear-faults");
    startAnna();
    recover();
    next += sentByChild;
    for (const auto& m : serverMessages()) {
        const QString text = m.toObject().value("text").toString();
        if (text.startsWith("loop ")) next = std::max(next, text.mid(5).toInt() + 1);
    }
    for (; next < kMessages; ++next) sendWithFault(next, random);
    recover();
    std::cout << "[ loop ] " << m_serverKills << " server kills" << std::endl;

    QStringList expected;
    for (int i = 0; i < kMessages; ++i) expected << loopText(i);
    QStringList onServer;
    QJsonArray page = serverMessages();
    // Newest first, a hundred at a time: page back to the start.
    while (!page.isEmpty()) {
        for (const auto& m : page) {
            const QString text = m.toObject().value("text").toString();
            if (text.startsWith("loop ")) onServer.prepend(text);
        }
        if (page.size() < 100) break;
        const QString before = page.last().toObject().value("createdAt").toString();
        page = server()
                   .request("GET",
                            QString("/api/conversations/%1/messages?limit=100&before=%2")
                                .arg(demo::kDirectConversationId, before),
                            QJsonValue(QJsonValue::Null), tokenOf(demo::kBenceEmail))
                   .object()
                   .value("messages")
                   .toArray();
    }
    EXPECT_EQ(onServer.size(), kMessages);
    EXPECT_EQ(onServer, expected);
    EXPECT_TRUE(outboxOf(*anna).isEmpty());
}

// The killed client: run by the test above as a child process of this
// program, skipped in every other run. It signs in on the folder it is given
// and sends until it is killed, reporting each message once it is on disk.
TEST(ExactlyOnceLoopChild, SendsUntilKilled) {
    const QString dir = qEnvironmentVariable("QUILLO_LOOP_CHILD_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "run by ExactlyOnceLoopTest only";
    ChatClient client(dir, QUrl(qEnvironmentVariable("QUILLO_LOOP_CHILD_SERVER")));
    client.container.read(outboxServiceProvider);
    ASSERT_TRUE(client.signIn(demo::kAdminEmail));
    loopShortAcks(client);
    FamilyRef<ChatController> chat =
        client.container.acquire(chatProvider, QString(demo::kDirectConversationId));
    ASSERT_TRUE(waitFor([&] { return chat->started(); }));
    const int from = qEnvironmentVariableIntValue("QUILLO_LOOP_CHILD_FROM");
    const int to = qEnvironmentVariableIntValue("QUILLO_LOOP_CHILD_TO");
    for (int i = from; i < to; ++i) {
        ASSERT_TRUE(awaitTask(chat->send({{"type", "text"}, {"text", loopText(i)}})));
        const QString id = chat->state().messages.first().id;
        // Written to the outbox (or already delivered and gone from it).
        ASSERT_TRUE(waitFor([&] {
            for (const OutboxEntry& row : awaitTask(client.db().loadOutbox()))
                if (row.id == id) return true;
            for (const Message& m : chat->state().messages)
                if (m.text == loopText(i)) return !m.hasTemporaryId();
            return false;
        }));
        std::cout << "loop-sent " << i << std::endl;
        QTest::qWait(40);
    }
    // Killed before it gets here.
    QTest::qWait(60000);
}
