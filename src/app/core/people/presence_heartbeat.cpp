/*
 * Sends presence pings over the socket while a shared gate, mayPing(), allows it. A foreground or
 * connection change goes through reschedule(), which stops the repeating timer and, if the gate is
 * open, pings at once and restarts it. Both the repeating timer and the battery debounce end in
 * ping(), which asks the gate again before it starts the coroutine.
 */
#include "core/people/presence_heartbeat.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/device_battery.h"
#include "core/net/socket_service.h"
#include "core/session/offline.h"

#include <QTimer>

namespace {

// A free coroutine rather than a member: it holds its own share of the alive flag, so it can still
// tell after the battery reading whether the heartbeat is gone.
QCoro::Task<void> sendPing(ProviderContainer* container, std::shared_ptr<bool> alive) {
    auto reading = container->read(deviceBatteryServiceProvider).readForPing();
    const std::optional<DeviceBatterySnapshot> battery = co_await std::move(reading);
    if (!*alive) co_return;
    if (battery)
        container->read(socketProvider).emitPresencePing(battery->toPingPayload());
    else
        container->read(socketProvider).emitPresencePing();
}

}  // namespace

PresenceHeartbeat::PresenceHeartbeat(ProviderContainer& container) : m_container(container) {
    Clock& clock = container.read(clockProvider).clock();
    m_periodic = clock.createTimer(this);
    connect(m_periodic.get(), &AppTimer::timeout, this, [this] { ping(); });
    m_batteryDebounce = clock.createTimer(this);
    m_batteryDebounce->setSingleShot(true);
    connect(m_batteryDebounce.get(), &AppTimer::timeout, this, [this] { ping(); });

    connect(&container.read(appInForegroundProvider), &NotifierBase::changed, this,
            [this] { reschedule(); });
    connect(&container.read(socketConnectedProvider), &NotifierBase::changed, this,
            [this] { reschedule(); });
    container.read(deviceBatteryServiceProvider).setOnChanged([this] {
        // Each further change restarts the wait: changes at 0 s and 2 s give one ping at 5 s.
        m_batteryDebounce->stop();
        m_batteryDebounce->start(kBatteryDebounceMs);
    });
    QTimer::singleShot(0, this, [this] { reschedule(); });
}

PresenceHeartbeat::~PresenceHeartbeat() {
    *m_alive = false;
    // The callback captures this, so it must be cleared here; exists() avoids creating the battery
    // service just for that.
    if (m_container.exists(deviceBatteryServiceProvider))
        m_container.read(deviceBatteryServiceProvider).setOnChanged({});
}

bool PresenceHeartbeat::mayPing() const {
    if (!m_container.read(appInForegroundProvider).state()) return false;
    if (m_container.read(networkPausedProvider).state()) return false;
    return m_container.exists(socketProvider) && m_container.read(socketProvider).isConnected();
}

void PresenceHeartbeat::reschedule() {
    m_periodic->stop();
    if (!mayPing()) return;
    ping();
    m_periodic->start(kPingIntervalMs);
}

void PresenceHeartbeat::ping() {
    // A pause beginning between ticks does not stop the timer, so its ticks are dropped here.
    if (!mayPing()) return;
    fireAndForget(sendPing(&m_container, m_alive), QStringLiteral("Presence ping"));
}

const Provider<PresenceHeartbeat> presenceHeartbeatProvider{
    [](ProviderContainer& c) { return std::make_unique<PresenceHeartbeat>(c); }};
