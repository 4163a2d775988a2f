#pragma once
// A named method channel from the client to native code, in the standard
// method codec.

#include <QFuture>
#include <QPointer>

#include <functional>
#include <string>

#include "engine/engine_messenger.h"
#include "standard_codec.h"

class MethodChannel {
public:
    using ResultCallback = std::function<void(const quillo::bridge::MethodResult&)>;

    MethodChannel(EngineMessenger* messenger, std::string name);

    const std::string& name() const { return m_name; }

    // Calls `method`; `onResult` runs exactly once. A reply that cannot be
    // decoded, or a messenger that is gone, gives an error result.
    void invokeMethod(const std::string& method, const quillo::bridge::EncodableValue& arguments,
                      ResultCallback onResult);
    // The same, awaitable (co_await with QCoro).
    QFuture<quillo::bridge::MethodResult> invokeMethod(
        const std::string& method, const quillo::bridge::EncodableValue& arguments = {});

private:
    QPointer<EngineMessenger> m_messenger;
    std::string m_name;
};
