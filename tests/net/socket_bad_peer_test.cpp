// A peer that speaks just enough Engine.IO to get a connection up and then
// sends what no sound server would: the client must end the connection with
// a clear state and never crash.

#include "core/base/device_info.h"
#include "core/net/socket_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

namespace {

// The leading 0 marks an Engine.IO open packet. Its timers, 25 and 20 seconds, are far longer than
// the 5 second waits below, so a ping timeout cannot be what ends a connection here.
const QString kOpen =
    QStringLiteral(R"(0{"sid":"s1","upgrades":[],"pingInterval":25000,"pingTimeout":20000})");

// Answers the handshake with `open`, the Socket.IO connect with `connectReply`
// (when set), then sends `after` once connected.
class ScriptedPeer : public QObject {
public:
    // Listens on a loopback port chosen by the system, which url() then reports. The scripted
    // frames are sent from callbacks, so the event loop must run for anything to happen.
    ScriptedPeer(QString open, QString connectReply, QStringList after)
        : m_server(QStringLiteral("peer"), QWebSocketServer::NonSecureMode)
        , m_open(std::move(open))
        , m_connectReply(std::move(connectReply))
        , m_after(std::move(after)) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket* peer = m_server.nextPendingConnection();
            peer->setParent(this);
            QObject::connect(
                peer, &QWebSocket::textMessageReceived, this, [this, peer](const QString& frame) {
                    // Recorded before the filter, so received also holds the pongs and other
                    // frames that get no scripted answer.
                    received.append(frame);
                    // "40" is an Engine.IO message (4) carrying a Socket.IO connect (0). With an
                    // empty connectReply the script stops here and the frames in m_after are not
                    // sent.
                    if (!frame.startsWith(QLatin1String("40")) || m_connectReply.isEmpty()) {
                        return;
                    }
                    peer->sendTextMessage(m_connectReply);
                    for (const QString& f : m_after) peer->sendTextMessage(f);
                });
            // Sent after the message handler is attached, so the client's answer to the handshake
            // has a receiver.
            peer->sendTextMessage(m_open);
        });
    }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }

    QStringList received;

private:
    QWebSocketServer m_server;
    QString m_open;
    QString m_connectReply;
    QStringList m_after;
};

// One scripted conversation and its expected end. The after frames need a connectReply, and
// connectError is compared when connectsFirst is false.
struct BadPeerCase {
    const char* name;
    QString open;
    QString connectReply;
    QStringList after;
    bool connectsFirst;    // true on the state stream before the drop
    QString connectError;  // expected connect error, when it never connects
};

class SocketBadPeerTest : public ::testing::TestWithParam<BadPeerCase> {};

TEST_P(SocketBadPeerTest, EndsTheConnectionCleanly) {
    const BadPeerCase& c = GetParam();
    ScriptedPeer peer(c.open, c.connectReply, c.after);
    SocketService socket;
    socket.setServerUrl(peer.url());
    QStringList errors;
    socket.setOnConnectError([&](const SocketConnectError& e) { errors.append(e.text()); });
    // Both spies are attached before connect(), so they also see the earliest signals.
    QSignalSpy states(&socket, &SocketService::onConnectedChanged);
    QSignalSpy messages(&socket.onMessageNew(), &SocketEventStream::received);

    socket.connect(QStringLiteral("t"));
    // A peer that connects first gives true and then false, two states; one that fails earlier
    // gives a single false.
    const int expectedStates = c.connectsFirst ? 2 : 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= expectedStates; }, 5000));
    EXPECT_EQ(states.last().at(0).toBool(), false);
    EXPECT_FALSE(socket.isConnected());
    if (c.connectsFirst) {
        EXPECT_TRUE(errors.isEmpty());
    } else {
        // Comparing whole lists also demands that the error is reported exactly once, even when
        // its text is empty.
        EXPECT_EQ(errors, QStringList{c.connectError});
    }
    EXPECT_TRUE(messages.isEmpty());
}

// Cases with connectReply unset fail on the open frame itself. The others get a good handshake and
// break later: "44{}" is a message (4) holding a connect error (4) with no text, "1" closes the
// Engine.IO layer and "41" the Socket.IO one. The names use letters and underscores because
// GoogleTest builds test names from them.
INSTANTIATE_TEST_SUITE_P(
    Table, SocketBadPeerTest,
    ::testing::Values(
        BadPeerCase{"handshake_not_json", "0{sid", {}, {}, false, "invalid handshake"},
        BadPeerCase{
            "handshake_without_timers", R"(0{"sid":"s"})", {}, {}, false, "invalid handshake"},
        BadPeerCase{"unknown_engine_type", "9", {}, {}, false, "parse error"},
        BadPeerCase{"connect_reply_broken", kOpen, R"(40{"sid":)", {}, false, "parse error"},
        BadPeerCase{"connect_error_without_message", kOpen, "44{}", {}, false, ""},
        BadPeerCase{
            "event_not_json", kOpen, R"(40{"sid":"x"})", {R"(42["message:new",{)"}, true, {}},
        BadPeerCase{"event_without_name", kOpen, R"(40{"sid":"x"})", {"42[]"}, true, {}},
        BadPeerCase{"empty_frame", kOpen, R"(40{"sid":"x"})", {""}, true, {}},
        BadPeerCase{"engine_close", kOpen, R"(40{"sid":"x"})", {"1"}, true, {}},
        BadPeerCase{"server_disconnect", kOpen, R"(40{"sid":"x"})", {"41"}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Pings are answered with pongs carrying the same data, whatever else arrives.
TEST(SocketPeer, AnswersPingsAndIgnoresOtherNamespaces) {
    // The frames are a ping, an event for /admin, a noop, a pong and an event for the default
    // namespace. The wanted event comes last, so once it arrives the client has already dealt with
    // the others, and a count of 1 shows that the /admin event was dropped.
    ScriptedPeer peer(kOpen, R"(40{"sid":"x"})",
                      {"2", R"(42/admin,["message:new",{"id":"n"}])", "6", "3",
                       R"(42["message:new",{"id":"m"}])"});
    SocketService socket;
    socket.setServerUrl(peer.url());
    QSignalSpy messages(&socket.onMessageNew(), &SocketEventStream::received);
    socket.connect(QStringLiteral("t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 5000));
    EXPECT_TRUE(socket.isConnected());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][0].value<JsonNode>().toQJsonObject()["id"].toString(), "m");
    // The pong travels back on its own schedule, so it needs a separate wait even though the
    // message has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.received.contains("3"); }, 5000));
    const QJsonObject auth{{"token", "t"}, {"clientLabel", DeviceInfo::clientLabelSync()}};
    // The connect frame must come before any pong, with the auth object as compact JSON straight
    // after "40".
    EXPECT_EQ(peer.received.first(), "40" + QJsonDocument(auth).toJson(QJsonDocument::Compact));
    socket.disconnect();
}

}  // namespace
