#pragma once
// The client-driven reconnect loop: while signed in, with a usable link and
// not fully online, it asks the session to come back online on a backing-off
// timer (4, 8, 16, 32 s) with a 3 s cooldown between attempts.
//
// A minimised desktop messenger stays connected, so the loop does not look at
// the foreground flag (which nothing sets false on the desktop). The one
// reaction to the window becoming active again is the root's resume tries.

#include "core/base/clock.h"
#include "core/base/providers.h"
#include "core/net/network_link.h"

#include <QObject>

#include <functional>
#include <memory>

// What the loop needs of the session; the session notifier implements it.
class ReconnectSession {
public:
    struct Flags {
        bool initialized = false;
        bool isLoggedIn = false;
        bool offline = false;
        bool operator==(const Flags&) const = default;
    };
    virtual ~ReconnectSession() = default;
    virtual Flags reconnectFlags() const = 0;
    virtual QCoro::Task<void> ensureRealtimeOnline() = 0;
};

class AppInForegroundNotifier : public StateNotifier<bool> {
public:
    AppInForegroundNotifier() : StateNotifier<bool>(true) {}
    void setForeground() { setState(true); }
    // Lets the root view report leaving the foreground; see RootLifecycle.
    void setBackground() { setState(false); }
};

extern const Provider<AppInForegroundNotifier> appInForegroundProvider;

// Derived flags, kept as functions so every reader computes them the same way.
inline bool isOfflineFlag(bool sessionOffline, bool socketConnected) {
    return sessionOffline && !socketConnected;
}
inline bool cannotSendFlag(bool airplaneMode, bool isOffline) {
    return airplaneMode || isOffline;
}

class OfflineRetryLoop : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        ReconnectSession* session = nullptr;
        std::function<bool()> socketConnected;
        std::function<bool()> airplaneMode;
        std::function<NetworkLinkState()> link;
    };

    static constexpr int kBaseIntervalMs = 4000;
    static constexpr int kCooldownMs = 3000;
    static constexpr int kMaxFailures = 5;

    OfflineRetryLoop(Inputs inputs, Clock& clock, QObject* parent = nullptr);
    ~OfflineRetryLoop() override;

    // Starts the loop on the next event-loop turn (an immediate attempt).
    void startSoon();

    bool shouldRun() const;
    static int retryInterval(int failures);
    int failures() const { return m_failures; }
    bool busy() const { return m_busy; }
    bool armed() const { return m_timer && m_timer->isActive(); }
    int armedInterval() const { return armed() ? m_timer->interval() : 0; }

    // Reactions to changes (never to initial values).
    void onSessionChanged(const ReconnectSession::Flags& previous,
                          const ReconnectSession::Flags& next);
    void onLinkChanged(const NetworkLinkState& previous, const NetworkLinkState& next);
    void onSocketConnectedChanged(bool connected);

    QCoro::Task<void> tick(bool force = false);

private:
    void dropTimer();
    void stop();
    void reschedule();
    void sync(bool immediate);
    bool cooldownActive() const;
    bool clientOffline() const;

    Inputs m_in;
    Clock& m_clock;
    std::unique_ptr<AppTimer> m_timer;
    int m_failures = 0;
    bool m_busy = false;
    std::optional<qint64> m_lastAttemptStart;
    // Cleared when the loop goes: an attempt that resumes after sign-out or
    // shutdown stops there.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Reading it starts the reconnect loop for the container's lifetime.
extern const Provider<OfflineRetryLoop> offlineRetryProvider;
