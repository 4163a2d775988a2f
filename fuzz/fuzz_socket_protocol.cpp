// libFuzzer target: any text frame from the server into the Engine.IO and
// Socket.IO decoders. They must answer a packet or nothing; a crash, a
// sanitizer report or an exception is a finding. A decoded Socket.IO packet
// must survive its own encoding: what we would send back decodes to the same
// packet.
//
//   scripts/fuzz socket_protocol 60

#include "core/net/socket_io_protocol.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString frame = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<EngineIoPacket> engine = decodeEngineIoPacket(frame);
    if (!engine) return 0;
    if (decodeEngineIoPacket(encodeEngineIoPacket(*engine)) != engine) __builtin_trap();
    if (engine->type == EngineIoPacketType::Open) {
        const std::optional<EngineIoHandshake> handshake = parseEngineIoHandshake(engine->data);
        if (handshake && (handshake->pingIntervalMs <= 0 || handshake->pingTimeoutMs <= 0 ||
                          handshake->maxPayload < 0)) {
            __builtin_trap();
        }
        return 0;
    }
    if (engine->type != EngineIoPacketType::Message) return 0;
    SocketIoDecodeError why = SocketIoDecodeError::None;
    const std::optional<SocketIoPacket> packet = decodeSocketIoPacket(engine->data, &why);
    if (!packet) {
        if (why == SocketIoDecodeError::None) __builtin_trap();
        return 0;
    }
    (void)jsonValueText(packet->data);
    const std::optional<SocketIoPacket> again = decodeSocketIoPacket(encodeSocketIoPacket(*packet));
    if (!again || !(*again == *packet)) __builtin_trap();
    return 0;
}
