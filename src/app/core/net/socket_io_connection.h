#pragma once
// One Socket.IO connection (default namespace) over one Engine.IO websocket.
// It never reconnects: once closed it stays closed, and SocketService makes a
// new one for every connect. Used only by SocketService.

#include "models/json/json_node.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

class QWebSocket;

// The error object of a failed connection: the server's refusal message
// (e.g. "Invalid token"), "timeout", or "websocket error".
struct SocketConnectError {
    QString message;
    QJsonValue data;

    QString text() const { return message; }
};

class SocketIoConnection : public QObject {
    Q_OBJECT

public:
    enum class State { Connecting, Connected, Closed };

    // Called with the acknowledgement's arguments (an array, read strictly
    // from the frame's text), or with std::nullopt when the connection closed
    // before the acknowledgement came.
    using AckCallback = std::function<void(std::optional<JsonNode>)>;

    SocketIoConnection(const QUrl& serverOrigin, const QJsonObject& auth,
                       std::chrono::milliseconds connectTimeout, QObject* parent = nullptr);
    ~SocketIoConnection() override;

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::Connected; }

    // Sends the event when connected; while connecting the frame waits and goes
    // out, in order, once connected; after close it is dropped.
    void emitEvent(const QString& event, const QJsonValue& payload);
    // Requires a connected state (the caller checks). The callback runs at most once.
    void emitWithAck(const QString& event, const QJsonValue& payload, AckCallback callback);

    // Hands what is queued for the server to the system now instead of on
    // the event loop's next turn, which may never come when the app quits.
    void flush();

    // Tears the connection down: sends the Socket.IO disconnect when connected,
    // closes the websocket and fails pending acknowledgements. Emits nothing.
    void close();

    static QUrl websocketUrl(const QUrl& serverOrigin);

signals:
    void connected();
    void disconnected(const QString& reason);
    void connectFailed(const SocketConnectError& error);
    // `args` is the array of the event's arguments, read strictly from the
    // frame's text so that "12.0" stays a fraction.
    void eventReceived(const QString& event, const JsonNode& args);

private:
    void onTextFrame(const QString& frame);
    void onEnginePacket(const QString& frame);
    void onSocketIoPacket(const QString& payload);
    void onSocketClosed();
    void onHeartbeatExpired();
    void onConnectTimeout();
    void sendFrame(const QString& frame);
    void armHeartbeat();
    void finish(const QString& reason, const QString& errorMessage, const QJsonValue& errorData);
    void failPendingAcks();

    QWebSocket* m_socket = nullptr;
    QJsonObject m_auth;
    State m_state = State::Connecting;
    bool m_engineOpen = false;
    int m_heartbeatMs = 0;
    QTimer m_connectTimer;
    QTimer m_heartbeatTimer;
    QStringList m_pendingFrames;
    QHash<qint64, AckCallback> m_acks;
    qint64 m_nextAckId = 0;
};
