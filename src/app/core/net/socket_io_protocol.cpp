/*
 * Translates between websocket text and the two packet formats nested in it, Engine.IO outside and
 * Socket.IO inside. In 42["hi",1] the 4 is an engine message whose data, 2["hi",1], is a Socket.IO
 * event. The decoders return nullopt for text they refuse and leave the consequences to the
 * caller; the frame builders run a packet through both encoders. No state is kept between calls.
 */
#include "core/net/socket_io_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Any JSON text (object, array or scalar) as a value. QJsonDocument only takes
// containers, so the text is parsed as the single element of an array; text
// that is not exactly one value ("1,2", "1],[2") fails to parse or gives a
// different count and is refused.
std::optional<QJsonValue> parseJsonValue(const QString& text, bool* tooDeep = nullptr) {
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QStringLiteral("[%1]").arg(text).toUtf8(), &error);
    // Set before the return below, so a caller can tell too much nesting from broken text. The
    // added array itself uses up one level.
    if (tooDeep) *tooDeep = error.error == QJsonParseError::DeepNesting;
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    const QJsonArray array = doc.array();
    // Empty text becomes [] with no element and is refused here, as is 1,2 with two.
    if (array.size() != 1) return std::nullopt;
    return array.first();
}

QString compactJson(const QJsonValue& value) {
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    // QJsonDocument cannot write a scalar alone, so it goes into an array and the brackets are cut
    // off: true becomes [true], then true.
    const QString wrapped =
        QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}

// Names Socket.IO keeps for its own notifications. An incoming event that uses one is refused as
// malformed.
bool isReservedEventName(const QString& name) {
    static const QStringList reserved = {
        QStringLiteral("connect"),     QStringLiteral("connect_error"),
        QStringLiteral("disconnect"),  QStringLiteral("disconnecting"),
        QStringLiteral("newListener"), QStringLiteral("removeListener"),
    };
    return reserved.contains(name);
}

// Judges data that is present. A packet whose text ends before any data is accepted without coming
// here.
bool isPayloadValid(SocketIoPacketType type, const QJsonValue& payload) {
    switch (type) {
        case SocketIoPacketType::Connect:
            return payload.isObject();
        case SocketIoPacketType::Disconnect:
            return false;  // a disconnect carries nothing
        case SocketIoPacketType::ConnectError:
            return payload.isString() || payload.isObject();
        case SocketIoPacketType::Event:
        case SocketIoPacketType::BinaryEvent: {
            if (!payload.isArray()) return false;
            const QJsonArray array = payload.toArray();
            if (array.isEmpty()) return false;
            const QJsonValue name = array.first();
            return name.isDouble() || (name.isString() && !isReservedEventName(name.toString()));
        }
        case SocketIoPacketType::Ack:
        case SocketIoPacketType::BinaryAck:
            return payload.isArray();
    }
    return false;
}

// Accepts ASCII digits only; QChar::isDigit would also take digits of other scripts.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Ids and attachment counts beyond this many digits are refused rather than
// overflowing.
constexpr int kMaxNumberDigits = 15;

}  // namespace

std::optional<EngineIoPacket> decodeEngineIoPacket(const QString& frame) {
    if (frame.isEmpty()) return std::nullopt;
    const QChar typeChar = frame.at(0);
    // The range check comes before the cast, so the cast cannot yield a value outside the packet
    // types 0 to 6.
    if (typeChar < QLatin1Char('0') || typeChar > QLatin1Char('6')) return std::nullopt;
    EngineIoPacket packet;
    packet.type = static_cast<EngineIoPacketType>(typeChar.unicode() - '0');
    packet.data = frame.mid(1);
    return packet;
}

QString encodeEngineIoPacket(const EngineIoPacket& packet) {
    return QString::number(static_cast<int>(packet.type)) + packet.data;
}

std::optional<EngineIoHandshake> parseEngineIoHandshake(const QString& data) {
    const std::optional<QJsonValue> value = parseJsonValue(data);
    if (!value || !value->isObject()) return std::nullopt;
    const QJsonObject object = value->toObject();
    const QJsonValue sid = object.value(QStringLiteral("sid"));
    const QJsonValue interval = object.value(QStringLiteral("pingInterval"));
    const QJsonValue timeout = object.value(QStringLiteral("pingTimeout"));
    if (!sid.isString() || sid.toString().isEmpty() || !interval.isDouble() ||
        !timeout.isDouble()) {
        return std::nullopt;
    }
    // Timer intervals must fit a QTimer; a day is far beyond any sane server.
    constexpr double kMaxMs = 24.0 * 60 * 60 * 1000;
    const double intervalMs = interval.toDouble();
    const double timeoutMs = timeout.toDouble();
    // Below a millisecond a timer would be 0, which never arms the heartbeat.
    if (!(intervalMs >= 1 && intervalMs <= kMaxMs) || !(timeoutMs >= 1 && timeoutMs <= kMaxMs)) {
        return std::nullopt;
    }
    // A number outside what an integer of ours holds ("maxPayload": 1e26) is
    // refused before any conversion, which would be undefined behaviour.
    constexpr double kMaxPayload = 9007199254740992.0;  // 2^53, exact in a double
    const QJsonValue maxPayload = object.value(QStringLiteral("maxPayload"));
    double maxPayloadBytes = 0;
    // The field is optional: when it is missing or not a number the handshake still holds, with 0
    // as its value.
    if (maxPayload.isDouble()) {
        maxPayloadBytes = maxPayload.toDouble();
        if (!(maxPayloadBytes >= 0 && maxPayloadBytes <= kMaxPayload)) return std::nullopt;
    }
    EngineIoHandshake handshake;
    handshake.sid = sid.toString();
    // The fraction is cut, so 25000.7 becomes 25000. The bounds above keep each value between 1
    // and 86400000, and even the sum of both, at most 172800000, fits an int.
    handshake.pingIntervalMs = static_cast<int>(intervalMs);
    handshake.pingTimeoutMs = static_cast<int>(timeoutMs);
    handshake.maxPayload = static_cast<qint64>(maxPayloadBytes);
    return handshake;
}

// Reads from left to right with `i` at the next unread character: type, attachment count,
// namespace, id, data. In 51-/chat,7["a"] the type is 5 and the count 1; the namespace runs from
// index 3 to the comma at 8, the id 7 is at 9 and the data starts at 10.
std::optional<SocketIoPacket> decodeSocketIoPacket(const QString& payload,
                                                   SocketIoDecodeError* error) {
    SocketIoDecodeError ignored = SocketIoDecodeError::None;
    SocketIoDecodeError& why = error ? *error : ignored;
    // Set up front so that each early return below reports it; the other values replace it where
    // they apply.
    why = SocketIoDecodeError::Malformed;
    if (payload.isEmpty()) return std::nullopt;
    const QChar typeChar = payload.at(0);
    if (typeChar < QLatin1Char('0') || typeChar > QLatin1Char('6')) return std::nullopt;
    SocketIoPacket packet;
    packet.type = static_cast<SocketIoPacketType>(typeChar.unicode() - '0');
    qsizetype i = 1;
    const qsizetype size = payload.size();

    if (packet.type == SocketIoPacketType::BinaryEvent ||
        packet.type == SocketIoPacketType::BinaryAck) {
        const qsizetype dash = payload.indexOf(QLatin1Char('-'), i);
        // Refuses a missing dash, an empty count such as 5-["a"], and a count that is too long.
        if (dash < 0 || dash == i || dash - i > kMaxNumberDigits) return std::nullopt;
        for (qsizetype k = i; k < dash; ++k) {
            if (!isDigit(payload.at(k))) return std::nullopt;
        }
        packet.attachments = payload.mid(i, dash - i).toInt();
        i = dash + 1;
    }

    if (i < size && payload.at(i) == QLatin1Char('/')) {
        const qsizetype comma = payload.indexOf(QLatin1Char(','), i);
        // Without a comma the rest is all namespace: 1/chat has neither id nor data.
        const qsizetype end = comma < 0 ? size : comma;
        packet.nsp = payload.mid(i, end - i);
        i = comma < 0 ? size : comma + 1;
    }

    const qsizetype idStart = i;
    while (i < size && isDigit(payload.at(i))) ++i;
    if (i > idStart) {
        // Fifteen digits stay far below the limit of a qint64, so the conversion cannot overflow.
        // Without digits the id stays unset, which is not the same as id 0.
        if (i - idStart > kMaxNumberDigits) return std::nullopt;
        packet.id = payload.mid(idStart, i - idStart).toLongLong();
    }

    if (i < size) {
        bool tooDeep = false;
        const std::optional<QJsonValue> data = parseJsonValue(payload.mid(i), &tooDeep);
        // Replaces Malformed before the next line returns, so the caller can drop this one packet
        // and keep the connection.
        if (tooDeep) why = SocketIoDecodeError::NestedTooDeep;
        if (!data || !isPayloadValid(packet.type, *data)) return std::nullopt;
        packet.data = *data;
    }
    why = SocketIoDecodeError::None;
    return packet;
}

// Writes the parts in the order decodeSocketIoPacket reads them. The default namespace is left
// out, as a missing one stands for it.
QString encodeSocketIoPacket(const SocketIoPacket& packet) {
    QString out = QString::number(static_cast<int>(packet.type));
    if (packet.type == SocketIoPacketType::BinaryEvent ||
        packet.type == SocketIoPacketType::BinaryAck) {
        out += QString::number(packet.attachments) + QLatin1Char('-');
    }
    if (!packet.nsp.isEmpty() && packet.nsp != QLatin1String("/")) {
        out += packet.nsp + QLatin1Char(',');
    }
    // Tests whether an id is set, not its value, so id 0 is written too.
    if (packet.id) out += QString::number(*packet.id);
    if (!packet.data.isUndefined()) out += compactJson(packet.data);
    return out;
}

QString socketIoConnectFrame(const QJsonObject& auth) {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::Connect;
    // An empty auth object is still written, giving 40{}.
    packet.data = auth;
    return encodeEngineIoPacket({EngineIoPacketType::Message, encodeSocketIoPacket(packet)});
}

QString socketIoDisconnectFrame() {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::Disconnect;
    return encodeEngineIoPacket({EngineIoPacketType::Message, encodeSocketIoPacket(packet)});
}

QString socketIoEventFrame(const QString& event, const QJsonValue& payload,
                           std::optional<qint64> ackId) {
    SocketIoPacket packet;
    packet.type = SocketIoPacketType::Event;
    packet.id = ackId;
    QJsonArray args{event};
    // Undefined means no argument, while null is sent as one: event hi with id 7 gives 427["hi"]
    // or 427["hi",null].
    if (!payload.isUndefined()) args.append(payload);
    packet.data = args;
    return encodeEngineIoPacket({EngineIoPacketType::Message, encodeSocketIoPacket(packet)});
}

// A string comes back bare, without JSON quotes, so it can serve as a message; other values come
// back as JSON text, so null gives the word null.
QString jsonValueText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isUndefined()) return QString();
    return compactJson(value);
}
