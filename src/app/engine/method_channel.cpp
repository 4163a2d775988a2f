/*
 * Encodes a method call, sends it through the messenger and decodes the reply into a result. The
 * future version wraps the callback version, so a missing engine or an undecodable reply reaches
 * both as an error result.
 */
#include "engine/method_channel.h"

#include <QPromise>

using quillo::bridge::MethodResult;

MethodChannel::MethodChannel(EngineMessenger* messenger, std::string name)
    : m_messenger(messenger), m_name(std::move(name)) {}

void MethodChannel::invokeMethod(const std::string& method,
                                 const quillo::bridge::EncodableValue& arguments,
                                 ResultCallback onResult) {
    // The QPointer turns null when the messenger is destroyed; the callback then runs before this
    // method returns.
    if (!m_messenger) {
        onResult(MethodResult::error("no_engine", "The engine is not running"));
        return;
    }
    const auto message = quillo::bridge::encodeMethodCall({method, arguments});
    m_messenger->send(m_name, message, [onResult](const quillo::bridge::Bytes& reply) {
        try {
            onResult(quillo::bridge::decodeEnvelope(reply));
        } catch (const quillo::bridge::CodecError& e) {
            onResult(MethodResult::error("bad_reply", std::string(e.what())));
        }
    });
}

namespace {

// A reply that never comes (the messenger went away with the call pending)
// still completes the future, with an error: a future left without a result
// would fail whoever awaits it.
struct PendingReply {
    QPromise<MethodResult> promise;
    bool answered = false;

    void answer(const MethodResult& result) {
        // The destructor comes here after a normal reply too, and the flag keeps it from finishing
        // the promise twice.
        if (answered) return;
        answered = true;
        promise.addResult(result);
        promise.finish();
    }
    ~PendingReply() {
        answer(MethodResult::error("no_reply", "The engine went away before answering"));
    }
};

}  // namespace

QFuture<MethodResult> MethodChannel::invokeMethod(const std::string& method,
                                                  const quillo::bridge::EncodableValue& arguments) {
    // Shared because std::function needs copyable captures and a QPromise can only be moved. The
    // destructor's answer comes when the last copy of the callback is dropped.
    auto pending = std::make_shared<PendingReply>();
    QFuture<MethodResult> future = pending->promise.future();
    // Started before the call, since the result may arrive inside it; the returned future can then
    // already be finished.
    pending->promise.start();
    invokeMethod(method, arguments,
                 [pending](const MethodResult& result) { pending->answer(result); });
    return future;
}
