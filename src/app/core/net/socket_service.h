#pragma once
// The client's one realtime connection to the server: Socket.IO v4 over the
// websocket transport. It never reconnects by itself; the session reconnects
// it on its own schedule. Each server event has its own stream, so the
// subsystem that owns an event subscribes to exactly that event:
//
//   QObject::connect(&socket.onMessageNew(), &SocketEventStream::received, this,
//                    [this](const JsonNode& message) { ... });
//   socket.on("message:new", this, [this](const JsonNode& message) { ... });
//
// Payloads and acknowledgements are JsonNode objects read strictly from the
// frame's text, so the records' number rules ("12" is not "12.0") hold for
// them; toQJsonObject() gives Qt's form where a record is not wanted.
//
// Streams keep no last value: read isConnected() first, then listen to
// onConnectedChanged. Everything is delivered in a later event-loop turn, in
// arrival order.

#include "core/base/providers.h"
#include "core/net/api_errors.h"
#include "core/net/socket_io_connection.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSocket)

// Base of every failure SocketService raises.
class SocketError : public std::runtime_error {
public:
    explicit SocketError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// emitWithAck without a connected socket: nothing was sent.
class SocketNotConnectedError : public SocketError {
public:
    SocketNotConnectedError() : SocketError(QStringLiteral("Not connected")) {}
};

// No acknowledgement came in time, or the connection closed before it came:
// the server may or may not have handled the event. It is a time-limit error,
// so the send texts and the transient checks treat it as the lost
// acknowledgement it is.
class SocketAckTimeoutError : public TimeLimitError {
public:
    explicit SocketAckTimeoutError(const QString& message) : TimeLimitError(message) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The server acknowledged without "ok": true; the message is its "error" text
// or "Request failed".
class SocketAckRefusedError : public SocketError {
public:
    using SocketError::SocketError;
};

// The 32 server events, in registration order, with their stream accessors.
#define QUILLO_SOCKET_SERVER_EVENTS(X)                      \
    X("message:new", onMessageNew)                          \
    X("message:edited", onMessageEdited)                    \
    X("message:deleted", onMessageDeleted)                  \
    X("message:reacted", onMessageReacted)                  \
    X("conversation:new", onConversationNew)                \
    X("conversation:updated", onConversationUpdated)        \
    X("typing", onTyping)                                   \
    X("presence:update", onPresence)                        \
    X("receipt:read", onReceiptRead)                        \
    X("receipt:delivered", onReceiptDelivered)              \
    X("user:updated", onUserUpdated)                        \
    X("connection:request", onConnectionRequest)            \
    X("connection:updated", onConnectionUpdated)            \
    X("nivora:location-peek", onNivoraLocationPeek)         \
    X("tractive:update", onTractiveUpdate)                  \
    X("kitten:alert", onKittenAlert)                        \
    X("nivora:activity", onNivoraActivity)                  \
    X("mediabank:changed", onMediaBankChanged)              \
    X("e2e:link-vault:changed", onE2eLinkVaultChanged)      \
    X("journal:changed", onJournalChanged)                  \
    X("feedback:changed", onFeedbackChanged)                \
    X("server:deploy-warning", onDeployWarning)             \
    X("whiteboard:stroke", onWhiteboardStroke)              \
    X("whiteboard:stroke:live", onWhiteboardStrokeLive)     \
    X("whiteboard:undo", onWhiteboardUndo)                  \
    X("whiteboard:clear", onWhiteboardClear)                \
    X("whiteboard:blank", onWhiteboardBlank)                \
    X("whiteboard:restore", onWhiteboardRestore)            \
    X("whiteboard:viewport", onWhiteboardViewport)          \
    X("whiteboard:image:added", onWhiteboardImageAdded)     \
    X("whiteboard:image:updated", onWhiteboardImageUpdated) \
    X("whiteboard:image:removed", onWhiteboardImageRemoved)

// The stream of one server event: each payload that is one JSON object.
class SocketEventStream : public QObject {
    Q_OBJECT

public:
    explicit SocketEventStream(const QString& eventName, QObject* parent = nullptr)
        : QObject(parent), m_eventName(eventName) {}
    QString eventName() const { return m_eventName; }

signals:
    // Always an object node.
    void received(const JsonNode& payload);

private:
    QString m_eventName;
};

class SocketService : public QObject {
    Q_OBJECT

public:
    struct Limits {
        std::chrono::milliseconds connectTimeout{20000};
        std::chrono::milliseconds ackTimeout{30000};
    };

    explicit SocketService(QObject* parent = nullptr);
    ~SocketService() override;

    static const QStringList& serverEvents();

    // The server's origin, the same as the HTTP client's base URL; http(s) is
    // mapped to ws(s).
    void setServerUrl(const QUrl& url) { m_serverUrl = url; }
    QUrl serverUrl() const { return m_serverUrl; }
    // Computed at each connect and sent as "clientLabel" in the auth object;
    // DeviceInfo::clientLabelSync unless replaced.
    void setClientLabelProvider(std::function<QString()> provider) {
        m_clientLabelProvider = std::move(provider);
    }
    void setLimits(const Limits& limits) { m_limits = limits; }
    Limits limits() const { return m_limits; }
    void setOnDebugEvent(std::function<void(const QString&)> callback) {
        m_onDebugEvent = std::move(callback);
    }
    void setOnConnectError(std::function<void(const SocketConnectError&)> callback) {
        m_onConnectError = std::move(callback);
    }

    // Opens a new connection (after tearing down any current one) and returns
    // at once; the outcome arrives on onConnectedChanged.
    void connect(const QString& token);
    void disconnect();
    bool isConnected() const;
    // Writes what was sent so far to the system at once: for quitting, when
    // the event loop that would write it does not turn again.
    void flush();

    // The stream of a server event, or nullptr for a name that is not one.
    SocketEventStream* stream(const QString& event) const;

    template <typename Callback>
    QMetaObject::Connection on(const QString& event, const QObject* context, Callback callback) {
        SocketEventStream* eventStream = stream(event);
        if (!eventStream) return {};
        return QObject::connect(eventStream, &SocketEventStream::received, context,
                                std::move(callback));
    }

#define QUILLO_SOCKET_STREAM_ACCESSOR(name, accessor) \
    SocketEventStream& accessor() const {             \
        return *stream(QStringLiteral(name));         \
    }
    QUILLO_SOCKET_SERVER_EVENTS(QUILLO_SOCKET_STREAM_ACCESSOR)
#undef QUILLO_SOCKET_STREAM_ACCESSOR

    // Sends the event and waits for the acknowledgement, an object node with
    // "ok": true. Throws SocketNotConnectedError, SocketAckTimeoutError or
    // SocketAckRefusedError.
    QCoro::Task<JsonNode> emitWithAck(QString event, QJsonObject payload);

    // Plain sends: dropped without a socket, held while it is connecting.
    void emitTyping(const QString& conversationId, bool typing);
    void emitPresencePing(const std::optional<QJsonObject>& payload = std::nullopt);
    void emitWhiteboardStrokeLive(const QJsonObject& payload);
    void emitWhiteboardLeave();

signals:
    void onConnectedChanged(bool connected);

private:
    void handleConnected();
    void handleDisconnected();
    void handleConnectFailed(const SocketConnectError& error);
    void handleEvent(const QString& event, const JsonNode& args);
    void publishConnected(bool connected);
    void debugEvent(const QString& line);
    void plainEmit(const QString& event, const QJsonValue& payload);

    QUrl m_serverUrl;
    Limits m_limits;
    std::function<QString()> m_clientLabelProvider;
    std::function<void(const QString&)> m_onDebugEvent;
    std::function<void(const SocketConnectError&)> m_onConnectError;
    QPointer<SocketIoConnection> m_current;
    // Bumped on every connect and disconnect, so events already queued from a
    // replaced connection are dropped.
    quint64 m_generation = 0;
    QHash<QString, SocketEventStream*> m_streams;
};

// The one realtime connection of the process.
extern const Provider<SocketService> socketProvider;
