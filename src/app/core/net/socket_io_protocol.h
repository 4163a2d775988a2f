#pragma once
// Engine.IO v4 and Socket.IO v4 packet encoding over a websocket, where each
// text frame carries exactly one Engine.IO packet. Pure functions: nothing
// here touches the network, so every form (and every malformed one) is easy
// to test. Decoders never throw; they answer std::nullopt for anything that
// is not a well-formed packet.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

enum class EngineIoPacketType {
    Open = 0,
    Close = 1,
    Ping = 2,
    Pong = 3,
    Message = 4,
    Upgrade = 5,
    Noop = 6
};

struct EngineIoPacket {
    EngineIoPacketType type = EngineIoPacketType::Noop;
    QString data;

    bool operator==(const EngineIoPacket&) const = default;
};

// The server's answer to a new Engine.IO connection ("0{...}").
struct EngineIoHandshake {
    QString sid;
    int pingIntervalMs = 0;
    int pingTimeoutMs = 0;
    qint64 maxPayload = 0;
};

enum class SocketIoPacketType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

struct SocketIoPacket {
    SocketIoPacketType type = SocketIoPacketType::Event;
    QString nsp = QStringLiteral("/");
    std::optional<qint64> id;
    // Undefined when the packet carries no payload.
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    int attachments = 0;

    bool operator==(const SocketIoPacket&) const = default;
};

std::optional<EngineIoPacket> decodeEngineIoPacket(const QString& frame);
QString encodeEngineIoPacket(const EngineIoPacket& packet);

std::optional<EngineIoHandshake> parseEngineIoHandshake(const QString& data);

// Why a Socket.IO payload gave no packet. A payload nested deeper than the
// JSON parser goes is well-formed as far as the protocol is concerned: the
// connection may drop that one packet and carry on.
enum class SocketIoDecodeError { None, Malformed, NestedTooDeep };

// Decodes the payload of an Engine.IO message packet. Binary packets are
// decoded as far as their header (their attachments travel in binary frames,
// which this client never asks for).
std::optional<SocketIoPacket> decodeSocketIoPacket(const QString& payload,
                                                   SocketIoDecodeError* error = nullptr);
QString encodeSocketIoPacket(const SocketIoPacket& packet);

// Helpers for the packets this client sends.
QString socketIoConnectFrame(const QJsonObject& auth);
QString socketIoDisconnectFrame();
QString socketIoEventFrame(const QString& event, const QJsonValue& payload,
                           std::optional<qint64> ackId = std::nullopt);

// Any JSON value as compact text; strings keep their characters unquoted.
QString jsonValueText(const QJsonValue& value);
