/*
 * Keeps notifications scheduled in memory and shows each when its time comes. Every id has one
 * entry with its own single-shot timer; when it fires, the remaining time is measured afresh, and
 * the timer is either started again or the notification shown.
 */
#include "platform/notification_layer.h"

#include "core/base/async.h"
#include "core/base/clock.h"

#include <algorithm>

const Provider<NotificationLayer> notificationLayerProvider{
    [](ProviderContainer&) { return createPlatformNotificationLayer(); }};

namespace {
// A timer's interval is an int of milliseconds: farther instants are reached
// in steps.
constexpr qint64 kLongestStepMs = 24LL * 60 * 60 * 1000;
}  // namespace

Clock& NotificationLayer::schedulerClock() const {
    return m_schedulerClock ? *m_schedulerClock : Clock::system();
}

QCoro::Task<void> NotificationLayer::schedule(NotificationRequest request, QDateTime at) {
    Clock& clock = schedulerClock();
    if (!at.isValid() || at <= clock.now())
        throw NotificationLayerError(QStringLiteral("The time to show it has passed"));
    const int id = request.id;
    // Runs after the time check, so a refused call leaves an earlier schedule intact. Erasing also
    // destroys the old timer.
    m_scheduled.erase(id);
    Scheduled& entry = m_scheduled[id];
    entry.request = std::move(request);
    entry.at = std::move(at);
    entry.timer = clock.createTimer(this);
    entry.timer->setSingleShot(true);
    connect(entry.timer.get(), &AppTimer::timeout, this, [this, id] { arm(id); });
    arm(id);
    co_return;
}

void NotificationLayer::arm(int id) {
    const auto it = m_scheduled.find(id);
    if (it == m_scheduled.end()) return;
    const qint64 left = schedulerClock().now().msecsTo(it->second.at);
    if (left > 0) {
        // An instant 60 hours away takes steps of 24, 24 and 12 hours.
        it->second.timer->start(static_cast<int>(std::min(left, kLongestStepMs)));
        return;
    }
    NotificationRequest request = std::move(it->second.request);
    // The timer is inside its own timeout: it goes once that has returned.
    it->second.timer.release()->deleteLater();
    m_scheduled.erase(it);
    fireAndForget(show(std::move(request)), QStringLiteral("scheduled notification"));
}

QCoro::Task<void> NotificationLayer::cancelScheduled(int id) {
    // Dropped first, so the timer cannot show it while the cancel is pending.
    m_scheduled.erase(id);
    auto cancelling = cancel(id);
    co_await std::move(cancelling);
}

QList<int> NotificationLayer::scheduledIds() const {
    QList<int> ids;
    for (const auto& [id, entry] : m_scheduled) ids.append(id);
    return ids;
}
