#include "engine/method_channel.h"

#include <QPromise>

using quillo::bridge::MethodResult;

MethodChannel::MethodChannel(EngineMessenger* messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::invokeMethod(const std::string& method,
                                 const quillo::bridge::EncodableValue& arguments,
                                 ResultCallback onResult) {
    if (!messenger_) {
        onResult(MethodResult::error("no_engine", "The engine is not running"));
        return;
    }
    const auto message = quillo::bridge::encodeMethodCall({method, arguments});
    messenger_->send(name_, message, [onResult](const quillo::bridge::Bytes& reply) {
        try {
            onResult(quillo::bridge::decodeEnvelope(reply));
        } catch (const quillo::bridge::CodecError& e) {
            onResult(MethodResult::error("bad_reply", std::string(e.what())));
        }
    });
}

QFuture<MethodResult> MethodChannel::invokeMethod(const std::string& method,
                                                  const quillo::bridge::EncodableValue& arguments) {
    auto promise = std::make_shared<QPromise<MethodResult>>();
    QFuture<MethodResult> future = promise->future();
    promise->start();
    invokeMethod(method, arguments, [promise](const MethodResult& result) {
        promise->addResult(result);
        promise->finish();
    });
    return future;
}
