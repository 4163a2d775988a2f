/*
 * Runs one Socket.IO connection at a time and turns its signals into per-event streams, a
 * connected/disconnected signal and awaitable requests. connect() replaces the current connection
 * and wires its signals to the handle… slots, which check what arrived and post it to listeners
 * through the event loop. Requests take another path: emitWithAck() parks its coroutine on an
 * AckWaiter that the connection's callback or a timer settles. The slots and senders share
 * m_current, the live connection or null, and m_generation, which tells queued events whether
 * their connection is still the current one.
 */
#include "core/net/socket_service.h"

#include "core/base/device_info.h"
#include "core/net/socket_io_protocol.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSocket, "quillo.socket")

namespace {

// Holds one emitWithAck's outcome until the coroutine picks it up. Settles
// once: the first of acknowledgement, timeout or connection loss wins, and a
// late acknowledgement finds it settled (or gone) and is ignored.
class AckWaiter : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Pending, Acknowledged, TimedOut, ConnectionLost };

    // The limit runs from construction, so the waiter is made just before the event is sent.
    explicit AckWaiter(std::chrono::milliseconds timeout) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this,
                         [this] { settle(Outcome::TimedOut, {}); });
        m_timer.start(timeout);
    }

    // The outcome and arguments are stored before settled() is posted, so the coroutine finds them
    // in place when it resumes. The posted call is bound to this object, and Qt discards it if the
    // waiter is destroyed first.
    void settle(Outcome outcome, const JsonNode& args) {
        if (m_outcome != Outcome::Pending) return;
        m_outcome = outcome;
        m_args = args;
        m_timer.stop();
        // Resume the waiting coroutine from the event loop, never from inside
        // the connection's frame handling or teardown.
        QMetaObject::invokeMethod(
            this, [this] { emit settled(); }, Qt::QueuedConnection);
    }

    Outcome outcome() const { return m_outcome; }
    JsonNode args() const { return m_args; }

signals:
    void settled();

private:
    QTimer m_timer;
    Outcome m_outcome = Outcome::Pending;
    JsonNode m_args;
};

// Whole seconds are shown as seconds, the rest as milliseconds: 30000 gives "30 s", 1500 gives
// "1500 ms".
QString durationText(std::chrono::milliseconds limit) {
    const qint64 ms = limit.count();
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

bool isBenignTeardownError(const QString& text) {
    return text.contains(QLatin1String("WebSocketConnectionClosed")) ||
           text.contains(QLatin1String("Connection Closed"));
}

// A missing or null "error" gives the general text. Trimming serves only the blank test; a text
// that passes is returned with its spaces.
QString ackErrorText(const JsonNode& ack) {
    const JsonNode* error = ack.find(u"error");
    if (!error || error->isNull()) return QStringLiteral("Request failed");
    const QString text = jsonTextForm(*error);
    // An empty text would leave the user with a blank error.
    return text.trimmed().isEmpty() ? QStringLiteral("Request failed") : text;
}

}  // namespace

// The streams are made once and belong to the service, not to a connection, so subscriptions
// outlast reconnects.
SocketService::SocketService(QObject* parent)
    : QObject(parent), m_clientLabelProvider(&DeviceInfo::clientLabelSync) {
    for (const QString& event : serverEvents()) {
        m_streams.insert(event, new SocketEventStream(event, this));
    }
}

// Cuts the signals first, so that a connection ending later in the destruction cannot call slots
// of a half-destroyed service.
SocketService::~SocketService() {
    if (m_current) QObject::disconnect(m_current, nullptr, this, nullptr);
}

const QStringList& SocketService::serverEvents() {
// Keeps the name and drops the accessor of each pair. The header's accessors expand from the same
// list and dereference stream() unchecked, which holds because the constructor makes a stream for
// each name here.
#define QUILLO_SOCKET_EVENT_NAME(name, accessor) QStringLiteral(name),
    static const QStringList events = {QUILLO_SOCKET_SERVER_EVENTS(QUILLO_SOCKET_EVENT_NAME)};
#undef QUILLO_SOCKET_EVENT_NAME
    return events;
}

// Inside this class, connect and disconnect name the service's own methods, so Qt's need the
// QObject:: prefix.
void SocketService::connect(const QString& token) {
    disconnect();
    ++m_generation;
    const QJsonObject auth{
        {QStringLiteral("token"), token},
        {QStringLiteral("clientLabel"),
         m_clientLabelProvider ? m_clientLabelProvider() : QString()},
    };
    qCDebug(lcSocket).noquote() << "socket connecting to"
                                << m_serverUrl
                                       .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                                 QUrl::RemoveQuery)
                                       .toString();
    auto* connection = new SocketIoConnection(m_serverUrl, auth, m_limits.connectTimeout, this);
    m_current = connection;
    QObject::connect(connection, &SocketIoConnection::connected, this,
                     &SocketService::handleConnected);
    QObject::connect(connection, &SocketIoConnection::disconnected, this,
                     &SocketService::handleDisconnected);
    QObject::connect(connection, &SocketIoConnection::connectFailed, this,
                     &SocketService::handleConnectFailed);
    QObject::connect(connection, &SocketIoConnection::eventReceived, this,
                     &SocketService::handleEvent);
}

void SocketService::disconnect() {
    ++m_generation;
    // Forget the socket first, so isConnected() is already false while it is
    // being torn down.
    SocketIoConnection* old = m_current.data();
    m_current = nullptr;
    if (!old) return;
    // Read before close(), after which the old state could no longer be told.
    const bool wasConnected = old->isConnected();
    // With the signals cut, close() cannot reach handleDisconnected() as well, so the call below
    // reports the loss once. A connection that was still being set up reports nothing here.
    QObject::disconnect(old, nullptr, this, nullptr);
    try {
        old->close();
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        if (!isBenignTeardownError(text)) debugEvent(QStringLiteral("socket teardown: ") + text);
    }
    if (wasConnected) handleDisconnected();
    // Deferred, because disconnect() may be called from a handler that this very connection is
    // still signalling.
    old->deleteLater();
}

bool SocketService::isConnected() const {
    return m_current && m_current->isConnected();
}

void SocketService::flush() {
    if (m_current) m_current->flush();
}

SocketEventStream* SocketService::stream(const QString& event) const {
    return m_streams.value(event, nullptr);
}

// The parameters are taken by value: the coroutine's frame must own them, since the caller's
// objects may be gone by the time it resumes.
QCoro::Task<JsonNode> SocketService::emitWithAck(QString event, QJsonObject payload) {
    if (!isConnected()) throw SocketNotConnectedError();

    // Copied so that a setLimits() during the wait cannot make the error text differ from the
    // limit that applied.
    const std::chrono::milliseconds limit = m_limits.ackTimeout;
    auto waiter = std::make_unique<AckWaiter>(limit);
    // The frame owns the waiter and the callback only watches it, so a callback that comes after
    // the coroutine ended finds null.
    QPointer<AckWaiter> target = waiter.get();
    m_current->emitWithAck(event, payload, [target](std::optional<JsonNode> args) {
        if (!target) return;
        if (args) {
            target->settle(AckWaiter::Outcome::Acknowledged, *args);
        } else {
            target->settle(AckWaiter::Outcome::ConnectionLost, {});
        }
    });
    // Waiting only after the send misses nothing: even if the callback ran during the send,
    // settled() is posted and cannot fire before this turn ends.
    auto settled = qCoro(waiter.get(), &AckWaiter::settled);
    co_await settled;

    switch (waiter->outcome()) {
        case AckWaiter::Outcome::TimedOut:
            qCDebug(lcSocket).noquote() << "socket ack timeout" << event;
            throw SocketAckTimeoutError(QStringLiteral("No acknowledgement of %1 within %2")
                                            .arg(event, durationText(limit)));
        case AckWaiter::Outcome::ConnectionLost:
        case AckWaiter::Outcome::Pending:
            qCDebug(lcSocket).noquote() << "socket ack lost with the connection" << event;
            throw SocketAckTimeoutError(
                QStringLiteral("Connection closed before the acknowledgement of %1").arg(event));
        case AckWaiter::Outcome::Acknowledged:
            break;
    }

    // One object argument is the acknowledgement; anything else counts as an
    // empty object and so as a failure.
    const JsonNode args = waiter->args();
    // The arguments [{"ok":true}] give that object; [], ["x"] or two objects give {}, which ends
    // in "Request failed".
    const JsonNode ack =
        args.isArray() && args.items().size() == 1 && args.items().first().isObject()
            ? args.items().first()
            : JsonNode::object({});
    const JsonNode* ok = ack.find(u"ok");
    // Only a real boolean true counts; 1 or "true" is refused.
    if (ok && ok->isBool() && ok->toBool()) co_return ack;
    throw SocketAckRefusedError(ackErrorText(ack));
}

void SocketService::emitTyping(const QString& conversationId, bool typing) {
    plainEmit(QStringLiteral("typing"),
              QJsonObject{{QStringLiteral("conversationId"), conversationId},
                          {QStringLiteral("typing"), typing}});
}

void SocketService::emitPresencePing(const std::optional<QJsonObject>& payload) {
    plainEmit(QStringLiteral("presence:ping"),
              payload ? QJsonValue(*payload) : QJsonValue(QJsonValue::Undefined));
}

void SocketService::emitWhiteboardStrokeLive(const QJsonObject& payload) {
    plainEmit(QStringLiteral("whiteboard:stroke:live"), payload);
}

void SocketService::emitWhiteboardLeave() {
    plainEmit(QStringLiteral("whiteboard:leave"), QJsonValue(QJsonValue::Undefined));
}

// Asks only for a socket, not a connected one, so that sends made during connecting still reach
// the connection.
void SocketService::plainEmit(const QString& event, const QJsonValue& payload) {
    if (m_current) m_current->emitEvent(event, payload);
}

// The state change is queued but the ping is sent at once, so it is handed to the connection
// before listeners hear of it.
void SocketService::handleConnected() {
    publishConnected(true);
    debugEvent(QStringLiteral("socket connected"));
    emitPresencePing();
}

void SocketService::handleDisconnected() {
    publishConnected(false);
    debugEvent(QStringLiteral("socket disconnected"));
}

// Publishes false even if true was never published, so an attempt that fails is heard too. The
// handler runs directly within the connection's signal, so its exceptions are stopped here rather
// than passing through Qt.
void SocketService::handleConnectFailed(const SocketConnectError& error) {
    publishConnected(false);
    const QString text = error.text().isEmpty() ? QStringLiteral("connect_error") : error.text();
    debugEvent(QStringLiteral("socket error: ") + text);
    if (!m_onConnectError) return;
    try {
        m_onConnectError(error);
    } catch (const std::exception& failure) {
        qCWarning(lcSocket).noquote() << "socket connect-error handler failed:" << failure.what();
    } catch (...) {
        qCWarning(lcSocket) << "socket connect-error handler failed";
    }
}

void SocketService::handleEvent(const QString& event, const JsonNode& args) {
    SocketEventStream* eventStream = stream(event);
    if (!eventStream) return;
    // Only a single JSON object is a payload; every other form is dropped.
    if (!args.isArray() || args.items().size() != 1 || !args.items().first().isObject()) return;
    const JsonNode payload = args.items().first();
    // Taken on arrival and compared on delivery. An event queued at generation 4 is dropped if
    // connect() runs first, since that raises the count twice, to 6.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, eventStream, payload, generation] {
            if (generation != m_generation) return;  // from a connection since replaced
            try {
                emit eventStream->received(payload);
            } catch (const std::exception& failure) {
                qCWarning(lcSocket).noquote() << "socket listener of" << eventStream->eventName()
                                              << "failed:" << failure.what();
            } catch (...) {
                qCWarning(lcSocket).noquote()
                    << "socket listener of" << eventStream->eventName() << "failed";
            }
        },
        Qt::QueuedConnection);
}

// Carries no generation check, unlike events: when connect() replaces a live connection, the false
// queued by its disconnect() must still arrive although the generation has moved on.
void SocketService::publishConnected(bool connected) {
    QMetaObject::invokeMethod(
        this,
        [this, connected] {
            try {
                emit onConnectedChanged(connected);
            } catch (const std::exception& failure) {
                qCWarning(lcSocket).noquote() << "socket state listener failed:" << failure.what();
            } catch (...) {
                qCWarning(lcSocket) << "socket state listener failed";
            }
        },
        Qt::QueuedConnection);
}

// The callback runs at once, inside whichever step is reporting, so a failure in it is logged and
// must not break off a connect or teardown.
void SocketService::debugEvent(const QString& line) {
    qCDebug(lcSocket).noquote() << line;
    if (!m_onDebugEvent) return;
    try {
        m_onDebugEvent(line);
    } catch (...) {
        qCWarning(lcSocket) << "socket debug callback failed";
    }
}

#include "socket_service.moc"

const Provider<SocketService> socketProvider{
    [](ProviderContainer&) { return std::make_unique<SocketService>(); }};
