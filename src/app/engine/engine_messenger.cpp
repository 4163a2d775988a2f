/*
 * Routes messages both ways between client and runner by channel name. For a message to the
 * runner, send parks the reply callback under a fresh id and gives that id to the native handler
 * as an opaque handle, which respond later trades for the callback. Handlers and callbacks may
 * call back in, so the maps are settled before anything is called. The maps have no lock, so calls
 * must not overlap across threads.
 */
#include "engine/engine_messenger.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMessenger, "quillo.engine.messenger")

void EngineMessenger::setHandler(const std::string& channel, QuilloMessageHandler handler,
                                 void* userData) {
    if (handler) {
        m_handlers[channel] = {handler, userData};
    } else {
        // Messages already pending on the channel can still be answered through their handles.
        m_handlers.erase(channel);
    }
}

bool EngineMessenger::hasHandler(const std::string& channel) const {
    return m_handlers.contains(channel);
}

void EngineMessenger::send(const std::string& channel, const quillo::bridge::Bytes& message,
                           ReplyCallback onReply) {
    const auto it = m_handlers.find(channel);
    if (it == m_handlers.end()) {
        qCDebug(lcMessenger) << "messenger no handler on" << channel.c_str();
        if (onReply) onReply({});
        return;
    }
    const uint64_t id = m_nextId++;
    // Stored before the handler runs, because it may respond before it returns.
    m_pending.emplace(id, std::move(onReply));
    // Copied out, since the handler may replace or remove its own entry while it runs.
    const Handler handler = it->second;
    handler.function(message.data(), message.size(),
                     reinterpret_cast<QuilloResponseHandle*>(static_cast<uintptr_t>(id)),
                     handler.userData);
}

bool EngineMessenger::respond(QuilloResponseHandle* response, const uint8_t* data, size_t size) {
    // Ids start at 1, so a null handle matches no pending message.
    const auto id = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(response));
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) {
        qCWarning(lcMessenger) << "messenger reply to an unknown or answered message ignored";
        return false;
    }
    // Taken out and erased before the call: the callback may send again and change the map, and a
    // second answer to this id then finds nothing.
    ReplyCallback callback = std::move(it->second);
    m_pending.erase(it);
    if (callback) callback(quillo::bridge::Bytes(data, data + (data ? size : 0)));
    return true;
}

void EngineMessenger::setClientHandler(const std::string& channel, ClientHandler handler) {
    if (handler)
        m_clientHandlers[channel] = std::move(handler);
    else
        m_clientHandlers.erase(channel);
}

bool EngineMessenger::deliverToClient(const std::string& channel, const uint8_t* data,
                                      size_t size) {
    const auto it = m_clientHandlers.find(channel);
    if (it == m_clientHandlers.end()) return false;
    // A copy: the handler may remove itself.
    const ClientHandler handler = it->second;
    // Null data counts as an empty message, whatever the size says.
    handler(quillo::bridge::Bytes(data, data + (data ? size : 0)));
    return true;
}
