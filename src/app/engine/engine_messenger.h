#pragma once
// The client's end of the method channels: the runner installs native
// handlers by channel name, the client sends them standard-codec bytes and
// gets exactly one reply per message.

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine_api.h"
#include "standard_codec.h"

class EngineMessenger : public QObject {
public:
    using ReplyCallback = std::function<void(const quillo::bridge::Bytes& reply)>;

    explicit EngineMessenger(QObject* parent = nullptr) : QObject(parent) {}

    void setHandler(const std::string& channel, QuilloMessageHandler handler, void* userData);
    bool hasHandler(const std::string& channel) const;

    // Delivers `message` to the channel's native handler. A channel without a
    // handler answers at once with an empty reply ("not implemented").
    void send(const std::string& channel, const quillo::bridge::Bytes& message,
              ReplyCallback onReply);

    // Answers a pending message; false for a handle already answered or unknown.
    bool respond(QuilloResponseHandle* response, const uint8_t* data, size_t size);

    size_t pendingCount() const { return m_pending.size(); }

    // The client's side of a channel: messages the runner sends (events; the
    // runner expects no answer). Null removes the handler.
    using ClientHandler = std::function<void(const quillo::bridge::Bytes& message)>;
    void setClientHandler(const std::string& channel, ClientHandler handler);
    // From the runner; false when the client has no handler on the channel.
    bool deliverToClient(const std::string& channel, const uint8_t* data, size_t size);

private:
    struct Handler {
        QuilloMessageHandler function = nullptr;
        void* userData = nullptr;
    };
    std::unordered_map<std::string, Handler> m_handlers;
    // Handles are ids, never pointers, so a stale or repeated answer cannot
    // touch freed memory.
    std::unordered_map<uint64_t, ReplyCallback> m_pending;
    uint64_t m_nextId = 1;
    std::unordered_map<std::string, ClientHandler> m_clientHandlers;
};
