#pragma once
// Keeps this client's presence alive on the server: "presence:ping" at once
// and every 45 s while the app is in the foreground, the network is not
// paused and the socket is connected; a battery change pings once after 3 s
// of quiet. Every ping checks the three conditions again.
#include "core/base/providers.h"

#include <QObject>

#include <memory>

class AppTimer;

class PresenceHeartbeat : public QObject {
    Q_OBJECT
public:
    static constexpr int kPingIntervalMs = 45000;
    static constexpr int kBatteryDebounceMs = 3000;

    explicit PresenceHeartbeat(ProviderContainer& container);
    ~PresenceHeartbeat() override;

private:
    void reschedule();
    bool mayPing() const;
    void ping();

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_periodic;
    std::unique_ptr<AppTimer> m_batteryDebounce;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Kept alive by the root view.
extern const Provider<PresenceHeartbeat> presenceHeartbeatProvider;
