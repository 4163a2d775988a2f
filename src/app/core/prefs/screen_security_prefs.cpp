/*
 * Sends capture-protection calls to the host window over a method channel and turns the replies
 * into the notifier's state. applyScreenSecurity records the requested value, goes through invoke,
 * and after the wait writes what the host reported, unless a newer call has started meanwhile.
 * invoke ties each call to a ReplySlot, whose future finishes either with the reply or when the
 * reply callback is dropped. The saved switch is separate: applying a value here does not store
 * it.
 */
#include "core/prefs/screen_security_prefs.h"

#include "engine/engine_messenger.h"
#include "engine/method_channel.h"

#include <QCoroFuture>
#include <QDebug>
#include <QFuture>
#include <QPromise>

#include <memory>

using quillo::bridge::EncodableMap;
using quillo::bridge::EncodableValue;
using quillo::bridge::MethodResult;

namespace {

// Finishes the promise exactly once; if the reply callback is dropped without
// being called (the messenger went away with the call pending), it finishes
// it with an error, so the waiting caller is never left hanging or handed a
// cancelled future.
class ReplySlot {
public:
    ReplySlot() { m_promise.start(); }
    // Runs when the last shared holder lets go of the slot; after a real reply, m_done turns this
    // into a no-op.
    ~ReplySlot() {
        finish(MethodResult::error("no_reply", "the messenger went away before answering"));
    }
    QFuture<MethodResult> future() { return m_promise.future(); }
    void finish(const MethodResult& result) {
        // The flag is a plain bool without a lock, so finish must not run on two threads at once.
        if (m_done) return;
        m_done = true;
        m_promise.addResult(result);
        m_promise.finish();
    }

private:
    QPromise<MethodResult> m_promise;
    bool m_done = false;
};

// Gives "code: message", or the code alone when there is no message. A dropped call reads
// "no_reply: the messenger went away before answering".
QString describeFailure(const MethodResult& result) {
    if (result.kind == MethodResult::Kind::NotImplemented) {
        return QStringLiteral("no handler for \"setSecure\" on %1")
            .arg(QLatin1String(kScreenSecurityChannelName));
    }
    QString text = QString::fromStdString(result.errorCode);
    if (result.errorMessage)
        text += QStringLiteral(": ") + QString::fromStdString(*result.errorMessage);
    return text;
}

}  // namespace

BoolPreference& screenSecurityEnabledPreference() {
    static BoolPreference preference(QStringLiteral("screen_security_enabled"), true);
    return preference;
}

bool loadSavedScreenSecurityEnabled() {
    return screenSecurityEnabledPreference().load();
}

ScreenSecurityChannel::ScreenSecurityChannel(EngineMessenger* messenger) : m_messenger(messenger) {}

void ScreenSecurityChannel::setMessenger(EngineMessenger* messenger) {
    m_messenger = messenger;
}

QCoro::Task<void> ScreenSecurityChannel::applyScreenSecurity(bool enabled) {
    // The number is taken before the wait and compared after it. With calls 1 (true) and 2 (false)
    // overlapping, m_lastCall is 2, so reply 1 no longer matches and is ignored.
    const std::uint64_t call = ++m_lastCall;
    {
        // Only the request changes here; the protection reported earlier stands until the reply
        // arrives.
        CaptureProtectionState next = state();
        next.requested = enabled;
        setState(std::move(next));
    }

    EncodableMap arguments;
    arguments.emplace_back("enabled", enabled);
    QFuture<MethodResult> reply = invoke("setSecure", EncodableValue(std::move(arguments)));
    QPointer<ScreenSecurityChannel> self(this);
    const MethodResult result = co_await reply;

    const bool succeeded = result.kind == MethodResult::Kind::Success;
    const QString error = succeeded ? QString() : describeFailure(result);
    // This uses only the coroutine's own locals, so it may come before the check that the object
    // still exists; an overtaken call still logs its failure.
    if (!succeeded) {
        qDebug().noquote() << QStringLiteral("applyScreenSecurity(%1) failed: %2")
                                  .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"),
                                       error);
    }
    // Gone with its container, or a newer call decides the state.
    if (!self || call != m_lastCall) co_return;

    // The state is read afresh after the wait. Clearing the reported fields first means a failed
    // call leaves them unknown instead of showing an older call's answer.
    CaptureProtectionState next = state();
    next.isProtected.reset();
    next.mode.clear();
    next.lastError = error;
    if (succeeded) {
        const EncodableValue* isProtected = result.value.find("protected");
        const EncodableValue* mode = result.value.find("mode");
        if (isProtected && isProtected->is<bool>()) next.isProtected = isProtected->get<bool>();
        if (mode && mode->is<std::string>())
            next.mode = QString::fromStdString(mode->get<std::string>());
    }
    setState(std::move(next));
}

QFuture<MethodResult> ScreenSecurityChannel::invoke(const char* method, EncodableValue arguments) {
    auto slot = std::make_shared<ReplySlot>();
    QFuture<MethodResult> reply = slot->future();
    MethodChannel channel(m_messenger.data(), kScreenSecurityChannelName);
    channel.invokeMethod(method, std::move(arguments),
                         [slot](const MethodResult& result) { slot->finish(result); });
    // Only the messenger's pending callback holds the slot now.
    return reply;
}

// Leaves m_lastCall alone, so it does not make a pending applyScreenSecurity reply count as
// outdated.
QCoro::Task<void> ScreenSecurityChannel::stopScreenshotWatch() {
    // The runner has nothing to stop; whatever it answers changes nothing here.
    QFuture<MethodResult> reply = invoke("stopScreenshotWatch", EncodableValue());
    co_await reply;
}

const Provider<ScreenSecurityChannel> screenSecurityChannelProvider{
    [](ProviderContainer&) { return std::make_unique<ScreenSecurityChannel>(); }};

QCoro::Task<void> applyScreenSecurity(ProviderContainer& container, bool enabled) {
    ScreenSecurityChannel& channel = container.read(screenSecurityChannelProvider);
    auto task = channel.applyScreenSecurity(enabled);
    co_await task;
}
