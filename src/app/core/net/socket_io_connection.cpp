/*
 * Runs one Socket.IO session over a websocket, moving from Connecting to Connected to Closed and
 * never back. Incoming text passes through onTextFrame, onEnginePacket and onSocketIoPacket, which
 * peel off one layer after another. The engine's Open packet triggers the connect frame with the
 * auth object, and the server's Connect answer releases the frames that waited. Failures end in
 * finish(), which reports them as disconnected or connectFailed depending on the state it found.
 * The connect timer runs until the Connect answer; the heartbeat timer limits the silence between
 * pings.
 */
#include "core/net/socket_io_connection.h"

#include "core/net/socket_io_protocol.h"
#include "models/json/json_text.h"

#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>

Q_DECLARE_LOGGING_CATEGORY(lcSocket)

namespace {

// A closed websocket gets this long to finish its close handshake before it
// is deleted regardless.
constexpr int kCloseGraceMs = 5000;

// The data of an event or acknowledgement of the default namespace, read by
// the strict reader from the packet's own text. Such a packet is a type digit
// and an optional id, then the array: nothing before it holds a '['.
std::optional<JsonNode> strictPacketData(const QString& payload) {
    // For 212["msg",12.0], type 2 with id 12, the bracket is at index 3 and the text from there on
    // is parsed.
    const qsizetype start = payload.indexOf(QLatin1Char('['));
    if (start < 0) return std::nullopt;
    try {
        JsonNode data = parseJsonText(QStringView(payload).mid(start).toUtf8());
        if (!data.isArray()) return std::nullopt;
        return data;
    } catch (const RecordParseError&) {
        // Caught here because the callers run inside Qt slots, which must not let an exception
        // escape.
        return std::nullopt;
    }
}

}  // namespace

SocketIoConnection::SocketIoConnection(const QUrl& serverOrigin, const QJsonObject& auth,
                                       std::chrono::milliseconds connectTimeout, QObject* parent)
    : QObject(parent)
    , m_socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this))
    , m_auth(auth) {
    m_connectTimer.setSingleShot(true);
    m_heartbeatTimer.setSingleShot(true);
    QObject::connect(&m_connectTimer, &QTimer::timeout, this,
                     &SocketIoConnection::onConnectTimeout);
    QObject::connect(&m_heartbeatTimer, &QTimer::timeout, this,
                     &SocketIoConnection::onHeartbeatExpired);

    QObject::connect(m_socket, &QWebSocket::textMessageReceived, this,
                     &SocketIoConnection::onTextFrame);
    QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray&) {
        qCDebug(lcSocket) << "socket ignored a binary frame";
    });
    QObject::connect(m_socket, &QWebSocket::disconnected, this,
                     &SocketIoConnection::onSocketClosed);
    QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError) {
                         if (m_state == State::Closed) return;
                         // Read before finish(), which gives the socket up and sets m_socket to
                         // null.
                         const QString detail = m_socket->errorString();
                         qCDebug(lcSocket).noquote() << "socket transport error:" << detail;
                         finish(QStringLiteral("transport error"),
                                QStringLiteral("websocket error"), detail);
                     });

    // Started before open(), so one limit covers the network connect, the websocket upgrade, the
    // engine handshake and the server's Connect answer.
    m_connectTimer.start(connectTimeout);
    m_socket->open(websocketUrl(serverOrigin));
}

SocketIoConnection::~SocketIoConnection() {
    // Never emit from a destructor; just make sure nothing is left waiting.
    QObject::disconnect(this, nullptr, nullptr, nullptr);
    // Callbacks of pending acknowledgements still run from here, with nullopt, so one may be
    // called while its connection is being destroyed.
    close();
}

QUrl SocketIoConnection::websocketUrl(const QUrl& serverOrigin) {
    QUrl url;
    const QString scheme = serverOrigin.scheme().toLower();
    // An https origin on port 8443 gives wss on port 8443; a scheme other than https or wss falls
    // to ws. The origin's own path and query are not taken over.
    url.setScheme(scheme == QLatin1String("https") || scheme == QLatin1String("wss")
                      ? QStringLiteral("wss")
                      : QStringLiteral("ws"));
    url.setHost(serverOrigin.host());
    // QUrl reports -1 when no port is given; leaving it unset lets the scheme's default apply.
    if (serverOrigin.port() != -1) url.setPort(serverOrigin.port());
    url.setPath(QStringLiteral("/socket.io/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    url.setQuery(query);
    return url;
}

void SocketIoConnection::emitEvent(const QString& event, const QJsonValue& payload) {
    const QString frame = socketIoEventFrame(event, payload);
    switch (m_state) {
        case State::Connected:
            sendFrame(frame);
            break;
        case State::Connecting:
            m_pendingFrames.append(frame);
            break;
        case State::Closed:
            break;
    }
}

void SocketIoConnection::emitWithAck(const QString& event, const QJsonValue& payload,
                                     AckCallback callback) {
    if (m_state != State::Connected) {
        // Runs before emitWithAck returns, so the caller must be ready for its callback at once.
        callback(std::nullopt);
        return;
    }
    // Ids start at 0 and are not reused within a connection, so an answer finds the callback of
    // its own request.
    const qint64 id = m_nextAckId++;
    m_acks.insert(id, std::move(callback));
    sendFrame(socketIoEventFrame(event, payload, id));
}

void SocketIoConnection::flush() {
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) m_socket->flush();
}

// The order matters: the disconnect packet needs the socket, and the state must be Closed before
// callbacks run. A second call finds no socket and no callbacks and does nothing more.
void SocketIoConnection::close() {
    if (m_state == State::Connected) {
        sendFrame(socketIoDisconnectFrame());
    }
    m_state = State::Closed;
    m_connectTimer.stop();
    m_heartbeatTimer.stop();
    m_pendingFrames.clear();
    if (m_socket) {
        QWebSocket* socket = m_socket;
        m_socket = nullptr;
        // Without this the socket's own disconnected signal would come back into onSocketClosed,
        // perhaps after this object is gone.
        QObject::disconnect(socket, nullptr, this, nullptr);
        // The websocket outlives this object briefly so the disconnect packet
        // and the close frame still reach the server.
        socket->setParent(nullptr);
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the timer lapses if the socket is deleted earlier.
        // Deletion is deferred throughout because close() may run inside one of the socket's own
        // signals.
        QTimer::singleShot(kCloseGraceMs, socket, &QObject::deleteLater);
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->flush();
            socket->close();
        } else {
            // A socket that is not fully open has no close handshake to wait for, so it is dropped
            // at once.
            socket->abort();
            socket->deleteLater();
        }
    }
    // Comes last so that a callback which calls emitWithAck again sees Closed and gets nullopt,
    // instead of adding an entry that nobody would settle.
    failPendingAcks();
}

void SocketIoConnection::onTextFrame(const QString& frame) {
    if (m_state == State::Closed) return;
    onEnginePacket(frame);
}

void SocketIoConnection::onEnginePacket(const QString& frame) {
    const std::optional<EngineIoPacket> packet = decodeEngineIoPacket(frame);
    if (!packet) {
        finish(QStringLiteral("parse error"), QStringLiteral("parse error"), QJsonValue());
        return;
    }
    switch (packet->type) {
        case EngineIoPacketType::Open: {
            // A repeated Open is ignored, so the connect frame goes out once and the heartbeat
            // limit stays as first agreed.
            if (m_engineOpen) return;
            const std::optional<EngineIoHandshake> handshake = parseEngineIoHandshake(packet->data);
            if (!handshake) {
                finish(QStringLiteral("parse error"), QStringLiteral("invalid handshake"),
                       QJsonValue());
                return;
            }
            m_engineOpen = true;
            // The next ping is due after the interval and may be late by the timeout: 25000 and
            // 20000 give 45000 ms of silence before the link counts as dead.
            m_heartbeatMs = handshake->pingIntervalMs + handshake->pingTimeoutMs;
            armHeartbeat();
            sendFrame(socketIoConnectFrame(m_auth));
            return;
        }
        case EngineIoPacketType::Ping:
            // Any ping proves the link; the answer keeps the server's side alive.
            armHeartbeat();
            sendFrame(encodeEngineIoPacket({EngineIoPacketType::Pong, packet->data}));
            return;
        case EngineIoPacketType::Close:
            finish(QStringLiteral("transport close"), QStringLiteral("websocket error"),
                   QStringLiteral("closed by server"));
            return;
        case EngineIoPacketType::Message:
            // Before the handshake no connect frame has been sent, so a message that early is
            // dropped.
            if (m_engineOpen) onSocketIoPacket(packet->data);
            return;
        case EngineIoPacketType::Pong:
        case EngineIoPacketType::Upgrade:
        case EngineIoPacketType::Noop:
            return;
    }
}

void SocketIoConnection::onSocketIoPacket(const QString& payload) {
    SocketIoDecodeError why = SocketIoDecodeError::None;
    const std::optional<SocketIoPacket> packet = decodeSocketIoPacket(payload, &why);
    if (!packet && why == SocketIoDecodeError::NestedTooDeep) {
        // The framing was sound; only this payload is beyond what we parse.
        qCWarning(lcSocket).noquote()
            << QStringLiteral("socket dropped a packet nested too deeply (%1 characters)")
                   .arg(payload.size());
        return;
    }
    if (!packet) {
        finish(QStringLiteral("parse error"), QStringLiteral("parse error"), QJsonValue());
        return;
    }
    if (packet->nsp != QLatin1String("/")) return;  // only the default namespace is ours

    switch (packet->type) {
        case SocketIoPacketType::Connect: {
            if (m_state != State::Connecting) return;
            m_state = State::Connected;
            m_connectTimer.stop();
            // Sent before connected() is emitted, so the waiting frames go ahead of whatever a
            // listener of that signal sends.
            const QStringList frames = std::exchange(m_pendingFrames, {});
            for (const QString& frame : frames) sendFrame(frame);
            emit connected();
            return;
        }
        case SocketIoPacketType::ConnectError: {
            // A refusal only makes sense while the connect is unanswered; on an established
            // session it is ignored.
            if (m_state != State::Connecting) return;
            QString message;
            QJsonValue data;
            // The refusal comes as an object or a bare string: both 4{"message":"Invalid token"}
            // and 4"Invalid token" give the message Invalid token.
            if (packet->data.isObject()) {
                const QJsonObject object = packet->data.toObject();
                message = jsonValueText(object.value(QStringLiteral("message")));
                data = object.value(QStringLiteral("data"));
            } else {
                message = jsonValueText(packet->data);
            }
            finish(QStringLiteral("connect error"), message, data);
            return;
        }
        case SocketIoPacketType::Disconnect:
            finish(QStringLiteral("io server disconnect"), QStringLiteral("websocket error"),
                   QStringLiteral("closed by server"));
            return;
        case SocketIoPacketType::Event: {
            if (m_state != State::Connected) return;
            const QJsonValue name = packet->data.toArray().first();
            // The decoder also lets a number through as event name, and an event without any data;
            // neither has a name to report, so both are dropped.
            if (!name.isString()) return;
            const std::optional<JsonNode> data = strictPacketData(payload);
            if (!data) {
                qCDebug(lcSocket) << "socket dropped an event its strict reader refused";
                return;
            }
            JsonNode::Array args = data->items();
            // The first element is the event name, already taken from the decoded packet;
            // listeners get the arguments only.
            args.removeFirst();
            emit eventReceived(name.toString(), JsonNode::array(std::move(args)));
            return;
        }
        case SocketIoPacketType::Ack: {
            if (!packet->id) return;
            const auto it = m_acks.find(*packet->id);
            if (it == m_acks.end()) return;  // unknown or already settled
            // Moved out and erased before the call: the callback may close the connection or send
            // another request, which changes m_acks, and it must not be found there a second time.
            AckCallback callback = std::move(it.value());
            m_acks.erase(it);
            // An acknowledgement the strict reader refuses counts as no answer
            // object at all, so as a refusal.
            callback(strictPacketData(payload).value_or(JsonNode::array({})));
            return;
        }
        case SocketIoPacketType::BinaryEvent:
        case SocketIoPacketType::BinaryAck:
            qCDebug(lcSocket) << "socket ignored a binary packet";
            return;
    }
}

void SocketIoConnection::onSocketClosed() {
    // Reached for a close that did not start here, since close() cuts this signal first.
    if (m_state == State::Closed) return;
    finish(QStringLiteral("transport close"), QStringLiteral("websocket error"),
           m_socket ? m_socket->closeReason() : QString());
}

void SocketIoConnection::onHeartbeatExpired() {
    qCDebug(lcSocket) << "socket ping timeout";
    // The limit can also run out before the Connect answer; finish() then emits connectFailed with
    // the second text.
    finish(QStringLiteral("ping timeout"), QStringLiteral("ping timeout"), QJsonValue());
}

void SocketIoConnection::onConnectTimeout() {
    finish(QStringLiteral("connect timeout"), QStringLiteral("timeout"), QJsonValue());
}

void SocketIoConnection::sendFrame(const QString& frame) {
    // After close() there is no socket and the frame is dropped.
    if (m_socket) m_socket->sendTextMessage(frame);
}

void SocketIoConnection::armHeartbeat() {
    // The limit is 0 until the handshake has been read, so an earlier ping starts nothing.
    // Starting a running timer restarts it, which is how each ping extends the deadline.
    if (m_heartbeatMs > 0) m_heartbeatTimer.start(m_heartbeatMs);
}

// Ends the connection and reports it with one signal. `reason` is used for a session that was
// established, `errorMessage` and `errorData` for one that never got that far; callers pass both
// because they need not know which applies.
void SocketIoConnection::finish(const QString& reason, const QString& errorMessage,
                                const QJsonValue& errorData) {
    if (m_state == State::Closed) return;
    // Remembered now, because the next line overwrites the state that decides between the two
    // signals.
    const bool wasConnected = m_state == State::Connected;
    m_state = State::Closed;  // before close(), so no disconnect packet goes out
    close();
    // The pending acknowledgements have already been failed by close(), so their callbacks run
    // before listeners hear of the end.
    if (wasConnected) {
        emit disconnected(reason);
    } else {
        emit connectFailed(SocketConnectError{errorMessage, errorData});
    }
}

void SocketIoConnection::failPendingAcks() {
    // Emptied first, so a callback that calls close() again finds nothing left to fail. The hash
    // has no fixed order, so callbacks must not rely on the order of their requests.
    const QHash<qint64, AckCallback> acks = std::exchange(m_acks, {});
    for (const AckCallback& callback : acks) callback(std::nullopt);
}
