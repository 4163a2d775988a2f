/*
 * Runs SocketService against a DevServer and checks what a caller sees: the connected-state
 * signal, acknowledgement results, event streams, and the debug and connect-error callbacks. A
 * typical test signs in for a token, connects, and waits on a signal spy while the event loop
 * runs. The server is steered through control calls, which have to come before the emit or connect
 * they are meant to affect. What the client sent is read back from the server's own event log,
 * polled because it fills asynchronously. Spies are likewise made before the action they watch, as
 * a signal emitted earlier is lost to them.
 */
#include "core/net/socket_service.h"

#include "await_task.h"
#include "dev_server.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Upper bound in milliseconds for one wait. Waits end as soon as their condition holds, so only a
// failing test takes this long.
constexpr int kWaitMs = 5000;
// The label holds characters outside ASCII, so finding it unchanged in the server's handshake
// record also proves that its encoding survives the trip.
const QString kClientLabel = QStringLiteral("9.9.9-windows · 1920×1080@1");

// Signs in anew on each call. A reply without the field gives an empty string rather than an
// error, so such a failure would only show later, at the connect.
QString accessToken(DevServer& server, const char* email = demo::kAdminEmail) {
    return server.signIn(QString::fromLatin1(email)).object().value("accessToken").toString();
}

// Waits for the next value on the connected-state stream.
std::optional<bool> nextConnectedState(QSignalSpy& spy, int timeoutMs = kWaitMs) {
    // A state that is already recorded must be taken first: wait() returns only for a new emission
    // and would sit out the timeout. The nullopt keeps "nothing came" apart from a reported false.
    if (spy.isEmpty() && !spy.wait(timeoutMs)) return std::nullopt;
    // Taking the entry out lets repeated calls walk through the states in order, and makes an
    // empty spy mean that nothing unread is left.
    return spy.takeFirst().at(0).toBool();
}

// The acknowledgement of one emit; its failure fails the test.
QJsonObject emitAndWait(SocketService& socket, const QString& event,
                        const QJsonObject& payload = QJsonObject(),
                        std::source_location where = std::source_location::current()) {
    // The default argument source_location::current() is evaluated at the call site, so the
    // location passed on is the test's line and not this helper's.
    return awaitTask(socket.emitWithAck(event, payload), where).toQJsonObject();
}

// The text of an emit that failed with E; any other end fails the test.
template <class E>
QString ackFailure(SocketService& socket, const QString& event,
                   const QJsonObject& payload = QJsonObject(),
                   std::source_location where = std::source_location::current()) {
    // E can't be deduced from the arguments, so each caller names the exception type it expects.
    return awaitFailure<E>(socket.emitWithAck(event, payload), where).message();
}

// Fixture with a socket that is configured but not connected. Each test gets a new object, so both
// recorded lists start empty and can be compared as a whole.
class SocketServiceTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        socket.setServerUrl(server().baseUrl());
        socket.setClientLabelProvider([] { return kClientLabel; });
        socket.setOnDebugEvent([this](const QString& line) { debugLines.append(line); });
        socket.setOnConnectError(
            [this](const SocketConnectError& error) { connectErrors.append(error.text()); });
    }

    // Members are destroyed in reverse order, so the two lists go before the socket. Disconnecting
    // here lets the "socket disconnected" line arrive while the list its callback appends to still
    // exists.
    void TearDown() override { socket.disconnect(); }

    // Connects with a fresh token and waits for the connected state.
    void connectNow() {
        // Uses a spy of its own, so states from an earlier connection don't count. The function
        // has to return void because the ASSERT_ macros return from it on failure.
        QSignalSpy states(&socket, &SocketService::onConnectedChanged);
        socket.connect(accessToken(server()));
        ASSERT_EQ(nextConnectedState(states), true);
        ASSERT_TRUE(socket.isConnected());
    }

    // Fetches the log again on every call and keeps its order, so index 0 is the oldest matching
    // entry. Entries are returned whole, with "event" and "payload".
    QJsonArray eventsNamed(const QString& name) {
        QJsonArray out;
        for (const QJsonValue& event : server().socketEvents()) {
            if (event["event"].toString() == name) out.append(event);
        }
        return out;
    }

    // Polls the server's log until the predicate holds (the server records
    // asynchronously to our sends).
    template <typename Predicate>
    bool eventually(Predicate predicate, int timeoutMs = kWaitMs) {
        // qWaitFor runs the event loop between checks, so the socket goes on sending and receiving
        // while the test waits.
        return QTest::qWaitFor(predicate, timeoutMs);
    }

    SocketService socket;
    QStringList debugLines;
    QStringList connectErrors;
};

TEST(SocketServiceDefaults, LimitsAreTwentyAndThirtySeconds) {
    SocketService socket;
    EXPECT_EQ(socket.limits().connectTimeout, 20s);
    EXPECT_EQ(socket.limits().ackTimeout, 30s);
    EXPECT_FALSE(socket.isConnected());
    // The count is pinned so that adding or removing an event shows up here. The loop then checks
    // that each listed name really has a stream.
    EXPECT_EQ(SocketService::serverEvents().size(), 32);
    for (const QString& event : SocketService::serverEvents()) {
        ASSERT_NE(socket.stream(event), nullptr) << event.toStdString();
    }
    // An unknown name gives null, so code that looks a stream up by a variable name has to check
    // the result.
    EXPECT_EQ(socket.stream("no:such-event"), nullptr);
    // Compares addresses: the named accessor and the lookup by name must hand out the same object,
    // so that subscribers on either path see the same events.
    EXPECT_EQ(&socket.onWhiteboardImageRemoved(), socket.stream("whiteboard:image:removed"));
}

TEST(SocketServiceDefaults, WebsocketUrlFollowsTheServerOrigin) {
    // Host and port are kept, https becomes wss and http becomes ws, and the path "/api/" is
    // replaced by the Socket.IO one instead of being extended.
    EXPECT_EQ(SocketIoConnection::websocketUrl(QUrl("https://chat.example:8443/api/")).toString(),
              "wss://chat.example:8443/socket.io/?EIO=4&transport=websocket");
    EXPECT_EQ(SocketIoConnection::websocketUrl(QUrl("http://127.0.0.1:5000")).toString(),
              "ws://127.0.0.1:5000/socket.io/?EIO=4&transport=websocket");
}

TEST_F(SocketServiceTest, ConnectsWithTokenAndClientLabelThenPingsPresence) {
    const QString token = accessToken(server());
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    socket.connect(token);
    EXPECT_FALSE(socket.isConnected());  // returns before the handshake
    ASSERT_EQ(nextConnectedState(states), true);
    EXPECT_TRUE(socket.isConnected());
    // Comparing the whole list means that an extra line, such as an error before the success,
    // fails the test too.
    EXPECT_EQ(debugLines, QStringList{"socket connected"});

    const QJsonArray handshakes =
        server().get("/api/test/socket-handshakes")["handshakes"].toArray();
    // Exactly one record shows that the connect needed a single attempt.
    ASSERT_EQ(handshakes.size(), 1);
    EXPECT_EQ(handshakes[0]["token"].toString(), token);
    EXPECT_EQ(handshakes[0]["clientLabel"].toString(), kClientLabel);
    EXPECT_TRUE(handshakes[0]["ok"].toBool());

    // The test emits nothing itself: this ping is sent by the service once it is connected.
    ASSERT_TRUE(eventually([&] { return !eventsNamed("presence:ping").isEmpty(); }));
    const QJsonArray pings = eventsNamed("presence:ping");
    ASSERT_EQ(pings.size(), 1);
    EXPECT_TRUE(pings[0]["payload"].isNull());  // sent without a payload
}

// One way for the server to turn a handshake down. prepare both arranges the refusal and supplies
// the token, so each case decides the order of those two steps.
struct RefusalCase {
    const char* name;
    std::function<QString(DevServer&)> prepare;  // returns the token to connect with
    QString expectedError;
};

class SocketRefusalTest : public SocketServiceTest,
                          public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SocketRefusalTest, RefusedHandshakeLeavesItDisconnectedWithTheServersError) {
    const RefusalCase& c = GetParam();
    const QString token = c.prepare(server());
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    socket.connect(token);
    // A refusal reports false although no true came before it, so code waiting on the signal
    // always learns how this attempt ended.
    ASSERT_EQ(nextConnectedState(states), false);
    EXPECT_FALSE(socket.isConnected());
    EXPECT_EQ(connectErrors, QStringList{c.expectedError});
    EXPECT_EQ(debugLines, QStringList{"socket error: " + c.expectedError});
    // After a refusal an acknowledged emit fails with an exception straight away. It neither waits
    // for a connection nor starts one.
    EXPECT_EQ(ackFailure<SocketNotConnectedError>(socket, "message:send"), "Not connected");
    EXPECT_FALSE(states.wait(300));  // no retry of its own
}

// The last argument names each instance after its row. googletest needs these names to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SocketRefusalTest,
    ::testing::Values(RefusalCase{"refused_by_control",
                                  [](DevServer& s) {
                                      // The token returned here comes from an ordinary sign-in, so
                                      // the refusal is caused by the control call and not by the
                                      // token.
                                      s.control("refuse-handshake", {{"count", 1}});
                                      return accessToken(s);
                                  },
                                  "Handshake refused"},
                      RefusalCase{"unknown_token",
                                  [](DevServer&) { return QStringLiteral("not-a-token"); },
                                  "Invalid token"},
                      RefusalCase{"expired_token",
                                  [](DevServer& s) {
                                      // The sign-in has to come first, because the token must
                                      // already exist when the server is told to expire tokens.
                                      const QString token = accessToken(s);
                                      s.control("expire-tokens");
                                      return token;
                                  },
                                  "Token expired"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SocketServiceTest, NothingListeningGivesAConnectError) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Read before close(), since serverPort() gives 0 once the server no longer listens. After the
    // close nothing answers on this port.
    const quint16 port = probe.serverPort();
    probe.close();
    socket.setServerUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    // Any text will do as a token, as the connection fails before a handshake could check it.
    socket.connect("token");
    ASSERT_EQ(nextConnectedState(states), false);
    EXPECT_EQ(connectErrors, QStringList{"websocket error"});
}

TEST_F(SocketServiceTest, SilentPeerTimesOutAfterTheConnectLimit) {
    // Accepts the TCP connection and never answers the websocket upgrade.
    QTcpServer silent;
    // The listener has to live until the wait is over. Were it closed earlier, the attempt would
    // end in a connection error instead of running into the limit.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    socket.setServerUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())));
    // Only the connect limit is shortened, and the second value keeps the 30 s default. 300 ms
    // lies far below kWaitMs, so the false state comes from the service's limit and not from the
    // test giving up.
    socket.setLimits({300ms, 30s});
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    socket.connect("token");
    ASSERT_EQ(nextConnectedState(states), false);
    EXPECT_EQ(connectErrors, QStringList{"timeout"});
    EXPECT_EQ(debugLines, QStringList{"socket error: timeout"});
}

// One server answer and what emitWithAck makes of it. A row with a result expects success. A row
// without one expects SocketAckRefusedError with the text in error.
struct AckCase {
    const char* name;
    QJsonObject control;  // body of "ack-next" without the event
    std::optional<QJsonObject> result;
    QString error;
};

class SocketAckTest : public SocketServiceTest, public ::testing::WithParamInterface<AckCase> {};

TEST_P(SocketAckTest, AcknowledgementDecidesTheResult) {
    const AckCase& c = GetParam();
    connectNow();
    // The parameter is const, so the body is a copy. The event name is added here to keep the rows
    // down to the answer itself.
    QJsonObject body = c.control;
    body["event"] = "message:send";
    server().control("ack-next", body);
    if (c.result) {
        EXPECT_EQ(emitAndWait(socket, "message:send", {{"text", "hi"}}), *c.result);
    } else {
        EXPECT_EQ(ackFailure<SocketAckRefusedError>(socket, "message:send", {{"text", "hi"}}),
                  c.error);
    }
    // Holds for both branches: a refused acknowledgement must not make the service send the event
    // a second time.
    const QJsonArray sent = eventsNamed("message:send");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["payload"].toObject(), QJsonObject({{"text", "hi"}}));
}

// "ack" sets a single argument, "args" the whole argument list. Success needs exactly one object
// whose "ok" is the boolean true, so the text "true" fails, and so does a good object followed by
// a 1. A text in "error" becomes the message and the number 42 becomes "42", while a null error or
// any other shape ends in "Request failed".
INSTANTIATE_TEST_SUITE_P(
    Table, SocketAckTest,
    ::testing::Values(
        AckCase{"ok_true", {{"ack", QJsonObject{{"ok", true}}}}, QJsonObject{{"ok", true}}, {}},
        AckCase{"ok_with_message",
                {{"ack", QJsonObject{{"ok", true}, {"message", QJsonObject{{"id", "m1"}}}}}},
                QJsonObject{{"ok", true}, {"message", QJsonObject{{"id", "m1"}}}},
                {}},
        AckCase{"ok_false", {{"ack", QJsonObject{{"ok", false}}}}, {}, "Request failed"},
        AckCase{"ok_as_text", {{"ack", QJsonObject{{"ok", "true"}}}}, {}, "Request failed"},
        AckCase{"error_text", {{"ack", QJsonObject{{"error", "Nope"}}}}, {}, "Nope"},
        AckCase{"error_number", {{"ack", QJsonObject{{"error", 42}}}}, {}, "42"},
        AckCase{"error_null",
                {{"ack", QJsonObject{{"error", QJsonValue::Null}}}},
                {},
                "Request failed"},
        AckCase{"empty_object", {{"ack", QJsonObject{}}}, {}, "Request failed"},
        AckCase{"text_ack", {{"args", QJsonArray{"ok"}}}, {}, "Request failed"},
        AckCase{"array_ack", {{"args", QJsonArray{QJsonArray{1, 2}}}}, {}, "Request failed"},
        AckCase{"two_arguments",
                {{"args", QJsonArray{QJsonObject{{"ok", true}}, 1}}},
                {},
                "Request failed"},
        AckCase{"no_argument", {{"args", QJsonArray{}}}, {}, "Request failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SocketServiceTest, WithheldAckFailsWithTimeoutAfterTheLimit) {
    // The connect limit stays at its default and the acknowledgement limit drops to 300 ms, the
    // figure the error text must then show.
    socket.setLimits({20s, 300ms});
    connectNow();
    server().control("withhold-ack", {{"event", "message:react"}});
    EXPECT_EQ(ackFailure<SocketAckTimeoutError>(socket, "message:react"),
              "No acknowledgement of message:react within 300 ms");
    // The connection is still usable afterwards.
    server().control("ack-next", {{"event", "message:react"}, {"ack", QJsonObject{{"ok", true}}}});
    // The same event is sent again on the same connection, so the emit that timed out must not
    // swallow or block this acknowledgement.
    EXPECT_TRUE(emitAndWait(socket, "message:react")["ok"].toBool());
}

// A withheld acknowledgement is a lost one, whether the limit ran out or the
// connection went first: the user is told to look before resending, and the
// retry logic counts it as transient.
TEST_F(SocketServiceTest, LostAckReadsAsTimedOutSendAndIsTransient) {
    socket.setLimits({20s, 300ms});
    for (const bool dropConnection : {false, true}) {
        SCOPED_TRACE(dropConnection ? "connection dropped" : "limit passed");
        connectNow();
        server().control("withhold-ack", {{"event", "message:send"}});
        // The task is kept and not awaited yet, because the connection has to be dropped while the
        // emit is still pending. The emit is already under way at this point.
        auto task = socket.emitWithAck("message:send", {{"text", "hi"}});
        if (dropConnection) {
            // Waits until the server has the message. Dropping sooner could cut the connection
            // before the emit got through, which is a different case from a lost acknowledgement.
            ASSERT_TRUE(eventually([&] { return !eventsNamed("message:send").isEmpty(); }));
            server().control("drop-sockets");
        }
        const SocketAckTimeoutError failure = awaitFailure<SocketAckTimeoutError>(std::move(task));
        EXPECT_EQ(sendErrorMessage(failure),
                  "Send timed out — check if the message already appeared.");
        EXPECT_TRUE(isTransientUploadError(failure));
        // Without this the second pass would find the first pass's message:send in the log, and
        // its wait would end before its own message arrived.
        server().control("clear-socket-events");
        socket.disconnect();
        QTest::qWait(100);  // the closed state is delivered before the next connect
    }
}

TEST_F(SocketServiceTest, PendingAckFailsAtOnceWhenTheConnectionDrops) {
    connectNow();  // default 30 s limit: the test would hang if it were awaited
    server().control("withhold-ack", {{"event", "message:send"}});
    auto task = socket.emitWithAck("message:send", {});
    ASSERT_TRUE(eventually([&] { return !eventsNamed("message:send").isEmpty(); }));
    server().control("drop-sockets");
    // The type is the same as when the limit runs out and only the text differs, so a handler for
    // SocketAckTimeoutError covers both.
    EXPECT_EQ(awaitFailure<SocketAckTimeoutError>(std::move(task)).message(),
              "Connection closed before the acknowledgement of message:send");
}

TEST_F(SocketServiceTest, DuringTheHandshakeAckedEmitsFailButPlainEmitsWait) {
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    socket.connect(accessToken(server()));
    // connect() has returned but the handshake is still open. An emit that wants an answer is
    // rejected now and not queued.
    EXPECT_EQ(ackFailure<SocketNotConnectedError>(socket, "message:send"), "Not connected");
    // A plain emit has no way to report failure, so it is held back and sent once the connection
    // stands.
    socket.emitTyping("c-family", true);
    ASSERT_EQ(nextConnectedState(states), true);

    ASSERT_TRUE(eventually([&] { return !eventsNamed("typing").isEmpty(); }));
    EXPECT_EQ(eventsNamed("typing").at(0)["payload"].toObject(),
              QJsonObject({{"conversationId", "c-family"}, {"typing", true}}));
    // The rejected emit was made before the typing one. With typing already in the log, an empty
    // result shows that it was not quietly sent later.
    EXPECT_TRUE(eventsNamed("message:send").isEmpty());
}

TEST_F(SocketServiceTest, PlainEmitsCarryTheirPayloads) {
    connectNow();
    socket.emitPresencePing(QJsonObject{{"level", 80}, {"charging", true}, {"mobile", false}});
    socket.emitWhiteboardStrokeLive({{"id", "s1"}, {"points", QJsonArray{0.1, 0.2}}});
    socket.emitWhiteboardLeave();
    // The leave event is emitted last, so once it is logged the two before it are there as well
    // and can be checked without another wait.
    ASSERT_TRUE(eventually([&] { return !eventsNamed("whiteboard:leave").isEmpty(); }));
    const QJsonArray pings = eventsNamed("presence:ping");
    ASSERT_EQ(pings.size(), 2);  // the one at connect, then ours
    EXPECT_EQ(pings[1]["payload"].toObject()["level"].toInt(), 80);
    EXPECT_EQ(eventsNamed("whiteboard:stroke:live").at(0)["payload"].toObject()["id"].toString(),
              "s1");
    EXPECT_TRUE(eventsNamed("whiteboard:leave").at(0)["payload"].isNull());
}

TEST_F(SocketServiceTest, OnlyASingleObjectPayloadReachesTheStream) {
    connectNow();
    QSignalSpy conversations(&socket.onConversationNew(), &SocketEventStream::received);
    QSignalSpy mediaBank(&socket.onMediaBankChanged(), &SocketEventStream::received);
    QList<QJsonObject> viaOn;
    QObject context;
    // A third listener, subscribed by event name, must get the same filtered payloads as the spies
    // on the streams.
    socket.on("conversation:new", &context,
              [&](const JsonNode& p) { viaOn.append(p.toQJsonObject()); });

    // Shapes that must not get through: an array even when it holds a valid object, a text, a
    // number, two objects, no argument at all and an empty array. The last row has a correct
    // payload but a name without a stream.
    const QJsonObject dropped[] = {
        {{"event", "conversation:new"}, {"payload", QJsonArray{QJsonObject{{"id", "x"}}}}},
        {{"event", "conversation:new"}, {"payload", "text"}},
        {{"event", "conversation:new"}, {"payload", 7}},
        {{"event", "conversation:new"}, {"args", QJsonArray{QJsonObject{}, QJsonObject{}}}},
        {{"event", "mediabank:changed"}, {"args", QJsonArray{}}},
        {{"event", "mediabank:changed"}, {"payload", QJsonArray{}}},
        {{"event", "not:an-event"}, {"payload", QJsonObject{{"id", "x"}}}},
    };
    for (const QJsonObject& body : dropped) server().control("emit", body);
    server().control("emit",
                     {{"event", "conversation:new"}, {"payload", QJsonObject{{"id", "c9"}}}});
    // An empty object is still an object, so this one has to arrive. It also marks the end of the
    // sequence.
    server().control("emit", {{"event", "mediabank:changed"}, {"payload", QJsonObject{}}});

    // Events arrive in order, so once the last one is in, the dropped ones
    // would have been seen before it.
    ASSERT_TRUE(eventually([&] { return !mediaBank.isEmpty(); }));
    ASSERT_EQ(conversations.size(), 1);
    // The first index picks the emission, the second its argument. The payload travels as a
    // JsonNode inside a QVariant.
    EXPECT_EQ(conversations[0][0].value<JsonNode>().toQJsonObject(), QJsonObject({{"id", "c9"}}));
    EXPECT_EQ(viaOn, QList<QJsonObject>{QJsonObject({{"id", "c9"}})});
    EXPECT_EQ(mediaBank.size(), 1);
}

// Payloads and acknowledgements are read from the frame's own text: a number
// written with a fraction stays one, which Qt's reader would have merged.
TEST_F(SocketServiceTest, PayloadsAndAcksKeepHowNumbersWereWritten) {
    connectNow();
    QSignalSpy mediaBank(&socket.onMediaBankChanged(), &SocketEventStream::received);
    // The packet is written out by hand, with the 2 that marks a Socket.IO event. Built from a
    // QJsonObject, 1024.0 would be written as 1024 and the difference under test would be gone
    // before sending.
    server().control("emit-raw", {{"packet", R"(2["mediabank:changed",{"size":1024.0,"n":7}])"}});
    ASSERT_TRUE(eventually([&] { return !mediaBank.isEmpty(); }));
    const JsonNode payload = mediaBank[0][0].value<JsonNode>();
    EXPECT_TRUE(payload.find(u"size")->isFraction());
    EXPECT_TRUE(payload.find(u"n")->isInteger());

    // The same reader has to serve acknowledgements, so their fields are looked up on the JsonNode
    // directly, without going through QJsonObject.
    server().control("ack-next", {{"event", "message:send"},
                                  {"ack", QJsonObject{{"ok", true}, {"message", QJsonObject{}}}}});
    const JsonNode ack = awaitTask(socket.emitWithAck("message:send", {}));
    EXPECT_TRUE(ack.find(u"ok")->toBool());
    EXPECT_TRUE(ack.find(u"message")->isObject());
}

TEST_F(SocketServiceTest, ServerDropGivesDisconnected) {
    connectNow();
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    server().control("drop-sockets");
    ASSERT_EQ(nextConnectedState(states), false);
    EXPECT_FALSE(socket.isConnected());
    EXPECT_EQ(debugLines.last(), "socket disconnected");
    // Losing an established connection is reported only through the state and the debug line. The
    // connect-error callback is for attempts that never succeeded.
    EXPECT_TRUE(connectErrors.isEmpty());
    EXPECT_EQ(ackFailure<SocketNotConnectedError>(socket, "message:send"), "Not connected");
    EXPECT_FALSE(states.wait(300));  // stays closed
}

TEST_F(SocketServiceTest, DisconnectIsImmediateAndSilencesPlainSends) {
    connectNow();
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    socket.disconnect();
    // Already false before the event loop has run again, so a caller may rely on it right after
    // disconnect().
    EXPECT_FALSE(socket.isConnected());
    EXPECT_EQ(debugLines.last(), "socket disconnected");
    ASSERT_EQ(nextConnectedState(states), false);
    // Once disconnected, a plain emit is dropped without an error. It is not held back as it would
    // be during a handshake.
    socket.emitTyping("c-family", true);
    socket.disconnect();  // a second call has nothing to tear down
    ASSERT_TRUE(eventually(
        [&] { return server().get("/api/test/sockets")["sockets"].toArray().isEmpty(); }));
    EXPECT_TRUE(eventsNamed("typing").isEmpty());
    // The one false was taken out above, so an empty spy proves that the second disconnect()
    // reported nothing.
    EXPECT_TRUE(states.isEmpty());
}

TEST_F(SocketServiceTest, ReconnectWhileConnectedClosesTheOldConnectionFirst) {
    const QString token = accessToken(server());
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    socket.connect(token);
    ASSERT_EQ(nextConnectedState(states), true);
    // Drops the line of the first connect, so that the comparison below covers the reconnect
    // alone.
    debugLines.clear();
    socket.connect(token);
    // The caller sees false and then true, never two trues in a row, so per-connection state can
    // be reset on the false.
    ASSERT_EQ(nextConnectedState(states), false);
    ASSERT_EQ(nextConnectedState(states), true);
    EXPECT_EQ(debugLines, QStringList({"socket disconnected", "socket connected"}));
    // Polled, since the server may need a moment to notice that the old socket has closed.
    ASSERT_TRUE(eventually(
        [&] { return server().get("/api/test/sockets")["sockets"].toArray().size() == 1; }));
    // Both handshakes carried the same auth object.
    const QJsonArray handshakes =
        server().get("/api/test/socket-handshakes")["handshakes"].toArray();
    ASSERT_EQ(handshakes.size(), 2);
    for (const QJsonValue& handshake : handshakes) {
        EXPECT_EQ(handshake["token"].toString(), token);
        EXPECT_EQ(handshake["clientLabel"].toString(), kClientLabel);
    }
}

// Every line the socket logs, to prove the token never appears in one.
QStringList* g_logLines = nullptr;

// Qt takes a plain function pointer as message handler, so the target list has to be a global and
// can't be captured. With a null pointer the message is discarded.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (g_logLines) g_logLines->append(message);
}

TEST_F(SocketServiceTest, TheTokenNeverReachesTheLog) {
    QStringList lines;
    QString token;
    // These variables outlive the block below because the checks run after it, when Qt's previous
    // handler and filter rules are back in place.
    bool connected = false;
    {
        g_logLines = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        QLoggingCategory::setFilterRules(QStringLiteral("quillo.socket.debug=true"));
        // Also when a failed wait below leaves the test early.
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
            g_logLines = nullptr;
        });
        token = accessToken(server());
        // An error answer makes the emit fail, so whatever is logged on that path is searched for
        // the token too.
        server().control("ack-next",
                         {{"event", "message:send"}, {"ack", QJsonObject{{"error", "x"}}}});
        QSignalSpy states(&socket, &SocketService::onConnectedChanged);
        socket.connect(token);
        connected = nextConnectedState(states).value_or(false);
        awaitFailure<SocketError>(socket.emitWithAck("message:send", {{"text", "hi"}}));
        socket.disconnect();
        // The refused token contains the real one, so a log line quoting the refused value would
        // also be caught by the search below.
        socket.connect(QStringLiteral("bad-") + token);
        nextConnectedState(states);
    }

    ASSERT_TRUE(connected);
    // Shows that the capture worked at all. With an empty list the loop below would pass without
    // checking anything.
    EXPECT_TRUE(lines.contains("socket connected")) << lines.join('\n').toStdString();
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
    }
}

TEST_F(SocketServiceTest, OnlyTheLastOfTwoQuickConnectsDelivers) {
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    QSignalSpy messages(&socket.onMessageNew(), &SocketEventStream::received);
    const QString anna = accessToken(server());
    const QString bence = accessToken(server(), demo::kBenceEmail);
    socket.connect(anna);
    // Called before the event loop runs again, so the first attempt can't have finished its
    // handshake and is replaced while pending.
    socket.connect(bence);
    ASSERT_EQ(nextConnectedState(states), true);
    EXPECT_TRUE(states.isEmpty() && !states.wait(300));  // the first never connected
    EXPECT_EQ(debugLines, QStringList{"socket connected"});

    // Anna's first socket is gone: an event for her reaches nobody, one for
    // Bence arrives once.
    server().control("emit", {{"event", "message:new"},
                              {"userId", demo::kAdminId},
                              {"payload", QJsonObject{{"id", "a"}}}});
    server().control("emit", {{"event", "message:new"},
                              {"userId", demo::kBenceId},
                              {"payload", QJsonObject{{"id", "b"}}}});
    ASSERT_TRUE(eventually([&] { return !messages.isEmpty(); }));
    // Allows another 300 ms for a duplicate or for Anna's event to turn up before the count is
    // taken.
    EXPECT_FALSE(messages.wait(300));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].value<JsonNode>().toQJsonObject()["id"].toString(), "b");
}

TEST_F(SocketServiceTest, NewSubscriberGetsNoReplayOfTheState) {
    connectNow();
    // A subscriber made after the connect hears only later changes, so it has to read
    // isConnected() for the current state.
    QSignalSpy late(&socket, &SocketService::onConnectedChanged);
    EXPECT_FALSE(late.wait(200));
    EXPECT_TRUE(socket.isConnected());
}

TEST_F(SocketServiceTest, AnsweredPingsKeepTheLinkAlive) {
    // Limits short enough to be passed several times in the wait, long enough
    // that a busy test machine answering late is not mistaken for a drop.
    server().control("socket-heartbeat", {{"pingInterval", 200}, {"pingTimeout", 1000}});
    connectNow();
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    // The server would close the link after 1.2 s without our pongs.
    EXPECT_FALSE(states.wait(3000));
    EXPECT_TRUE(socket.isConnected());
    server().control("ack-next", {{"event", "receipt:read"}, {"ack", QJsonObject{{"ok", true}}}});
    EXPECT_TRUE(emitAndWait(socket, "receipt:read")["ok"].toBool());
}

TEST_F(SocketServiceTest, MissingPingsCountAsADrop) {
    server().control("socket-heartbeat", {{"pingInterval", 150}, {"pingTimeout", 150}});
    connectNow();
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    server().control("pause-pings");
    // The server only stops pinging and is not told to drop the socket. With 150 ms for each value
    // the silence is noticed well within the 3 s allowed.
    ASSERT_EQ(nextConnectedState(states, 3000), false);
    EXPECT_FALSE(socket.isConnected());
    EXPECT_EQ(debugLines.last(), "socket disconnected");
}

}  // namespace

namespace {

// A value nested `depth` arrays deep around one object.
QJsonValue nested(int depth) {
    QJsonValue value = QJsonObject{{"id", "deep"}};
    // Each pass wraps the value once more: depth 0 leaves the bare object, depth 2 gives
    // [[{"id":"deep"}]].
    for (int i = 0; i < depth; ++i) value = QJsonArray{value};
    return value;
}

TEST_F(SocketServiceTest, HandshakeNumberBeyondAnyIntegerIsRefused) {
    // 1e26 would overflow every integer type; converting it is undefined.
    server().control("socket-max-payload", {{"maxPayload", 1e26}});
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    socket.connect(accessToken(server()));
    ASSERT_EQ(nextConnectedState(states), false);
    EXPECT_FALSE(socket.isConnected());
    // An unusable handshake takes the same path as a refusal: the false state plus one connect
    // error.
    EXPECT_EQ(connectErrors, QStringList{"invalid handshake"});

    // A sound number again: the next connect works.
    server().control("socket-max-payload", {{"maxPayload", 1000000}});
    connectNow();
}

TEST_F(SocketServiceTest, PayloadNestedTooDeepIsDroppedAndLoggedAndTheLinkStaysUp) {
    connectNow();
    QSignalSpy messages(&socket.onMessageNew(), &SocketEventStream::received);
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    QStringList lines;
    g_logLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    // Declared after lines and so run before lines is destroyed, on an early return as well. The
    // handler never sees a pointer to a list that is gone.
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        g_logLines = nullptr;
    });

    // Beyond the JSON parser's depth of 1024, and within it.
    server().control("emit", {{"event", "message:new"},
                              {"args", QJsonArray{QJsonObject{{"deep", nested(1500)}}}}});
    // Sent second on purpose: events arrive in order, so when this one is in, the fate of the
    // deeper one is already settled.
    server().control("emit", {{"event", "message:new"},
                              {"payload", QJsonObject{{"id", "m2"}, {"deep", nested(100)}}}});
    ASSERT_TRUE(eventually([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].value<JsonNode>().toQJsonObject()["id"].toString(), "m2");
    EXPECT_TRUE(socket.isConnected());
    EXPECT_TRUE(states.isEmpty());
    // One line for the one dropped payload, so the loss leaves a trace in the log and the accepted
    // payload adds none.
    EXPECT_EQ(lines.filter("nested too deeply").size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(emitAndWait(socket, "link:probe")["ok"].toBool());  // still answered
}

}  // namespace
