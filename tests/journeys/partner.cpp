/*
 * Plays a second chat member over the network alone: the constructor signs in over HTTP, and the
 * token it gets opens the socket that carries messages, reactions and typing. Signing out other
 * devices goes over HTTP with that same token. Check ok() before using the rest, since a failed
 * sign-in leaves the socket unopened.
 */
#include "partner.h"

#include "await_task.h"

#include <QSignalSpy>
#include <QTest>

Partner::Partner(DevServer& server, const QString& email) : m_server(server) {
    const DevServer::Response answer = server.signIn(email);
    m_accessToken = answer.object().value("accessToken").toString();
    m_userId = answer.object().value("user").toObject().value("id").toString();
    if (m_accessToken.isEmpty()) {
        ADD_FAILURE() << "partner sign-in failed: " << answer.body.toStdString();
        return;
    }
    m_socket.setServerUrl(server.baseUrl());
    m_socket.setClientLabelProvider([] { return QStringLiteral("journey partner"); });
    m_socket.connect(m_accessToken);
    // Waits up to 30 seconds while Qt's events keep running, which the socket needs in order to
    // connect.
    m_ok = QTest::qWaitFor([this] { return m_socket.isConnected(); }, 30000);
    if (!m_ok) ADD_FAILURE() << "partner socket did not connect";
}

Partner::~Partner() {
    m_socket.disconnect();
}

// Waits for the server's acknowledgement, so messages sent in a row keep their order. The id is
// empty if the answer holds no message.
QString Partner::say(const QString& conversationId, const QString& text) {
    const JsonNode ack = awaitTask(m_socket.emitWithAck(
        QStringLiteral("message:send"),
        {{"conversationId", conversationId}, {"type", "text"}, {"text", text}}));
    return ack.toQJsonObject().value("message").toObject().value("id").toString();
}

void Partner::typing(const QString& conversationId, bool typing) {
    m_socket.emitTyping(conversationId, typing);
}

void Partner::react(const QString& conversationId, const QString& messageId, const QString& emoji) {
    awaitTask(m_socket.emitWithAck(
        QStringLiteral("message:react"),
        {{"conversationId", conversationId}, {"messageId", messageId}, {"emoji", emoji}}));
}

int Partner::signOutOtherDevices() {
    const DevServer::Response answer =
        m_server.request("DELETE", QStringLiteral("/api/auth/sessions?exceptCurrent=true"),
                         QJsonValue(QJsonValue::Null), m_accessToken);
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return answer.object().value("revoked").toInt();
}
