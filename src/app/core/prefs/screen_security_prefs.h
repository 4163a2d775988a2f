#pragma once
// Capture protection: the saved switch the start-up preload reads, and the
// client side of the host window's screen-security channel.
//
// The loader is a synchronous read of the local preferences file. Its
// preloaded value is where the protection switch's notifier starts from.

#include "core/base/bool_preference.h"
#include "core/base/providers.h"

#include <QCoroTask>
#include <QFuture>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

class EngineMessenger;
namespace quillo::bridge {
struct MethodResult;
class EncodableValue;
}  // namespace quillo::bridge

BoolPreference& screenSecurityEnabledPreference();  // "screen_security_enabled", true

bool loadSavedScreenSecurityEnabled();

inline constexpr char kScreenSecurityChannelName[] = "brontel.quillo/screen_security";

// What the host window reports about capture protection after the last call.
struct CaptureProtectionState {
    // The value last asked for; none before the first call.
    std::optional<bool> requested;
    // Whether the window really is kept out of captures. None until the host
    // answered, after a failed call, and with a host that does not say; a
    // badge must not claim protection unless this is true.
    std::optional<bool> isProtected;
    // The host's mode ("excludeFromCapture", "monitor", "none"); empty when
    // unknown.
    QString mode;
    // The last failure's text; empty after a call that succeeded.
    QString lastError;

    bool operator==(const CaptureProtectionState&) const = default;
};

class ScreenSecurityChannel : public StateNotifier<CaptureProtectionState> {
public:
    explicit ScreenSecurityChannel(EngineMessenger* messenger = nullptr);

    // The client's messenger, once the engine has started it.
    void setMessenger(EngineMessenger* messenger);

    // Sends "setSecure" {"enabled": enabled} and waits for the reply. Never
    // throws: a failure (no handler, an error reply, a messenger that goes
    // away) is printed as "applyScreenSecurity(<enabled>) failed: <error>".
    // When calls overlap, only the newest one's reply changes the state.
    QCoro::Task<void> applyScreenSecurity(bool enabled);

    // Sends "stopScreenshotWatch" and waits for the reply; every failure is
    // swallowed without a trace.
    QCoro::Task<void> stopScreenshotWatch();

private:
    QFuture<quillo::bridge::MethodResult> invoke(const char* method,
                                                 quillo::bridge::EncodableValue arguments);

    QPointer<EngineMessenger> m_messenger;
    std::uint64_t m_lastCall = 0;
};

extern const Provider<ScreenSecurityChannel> screenSecurityChannelProvider;

// The same through the app's container.
QCoro::Task<void> applyScreenSecurity(ProviderContainer& container, bool enabled);
