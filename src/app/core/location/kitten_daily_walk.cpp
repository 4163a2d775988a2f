/*
 * Keeps today's walked metres per pet from two sources: a polled server answer, which replaces the
 * whole state, and the tracking state's own figures, which are merged by taking the larger.
 * Session and tracking changes start a refresh and re-arm a single-shot timer, whose timeout
 * refreshes and then arms it again. After suspending, the notifier's coroutines check a shared
 * alive flag, and refresh also checks an epoch raised at logout, so late answers are dropped.
 */
#include "core/location/kitten_daily_walk.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_tracking_api.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_client.h"
#include "core/session/session.h"

#include <QDebug>
#include <QTimer>

#include <cmath>

namespace {
bool signedInOnline(const SessionState& s) {
    return s.isLoggedIn && !s.offline;
}
}  // namespace

// An unknown pet gives none, which stays distinct from zero metres walked.
std::optional<double> KittenDailyWalkState::metersFor(const QString& petId) const {
    const auto it = metersByPetId.constFind(petId);
    if (it == metersByPetId.constEnd()) return std::nullopt;
    return *it;
}

KittenDailyWalkNotifier::KittenDailyWalkNotifier(ProviderContainer& container)
    : m_container(container) {
    m_timer = container.read(clockProvider).clock().createTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer.get(), &AppTimer::timeout, this, [this] {
        // The lambda captures nothing: parameters are copied into the coroutine frame, whereas
        // captures would vanish with the lambda object while the refresh is still suspended.
        fireAndForget(
            [](KittenDailyWalkNotifier* self, std::shared_ptr<bool> alive) -> QCoro::Task<void> {
                auto refreshing = self->refresh();
                co_await std::move(refreshing);
                if (*alive) self->scheduleNext();
            }(this, m_alive),
            QStringLiteral("Kitten daily walk poll"));
    });
    auto& session = container.read(sessionProvider);
    session.listen(this, [this](const SessionState& previous, const SessionState& next) {
        onSession(previous, next);
    });
    auto& tracking = container.read(kittenTrackingProvider);
    tracking.listen(this, [this](const KittenTrackingState& previous,
                                 const KittenTrackingState& next) { onTracking(&previous, next); });
    const SessionState& now = session.state();
    if (now.initialized && signedInOnline(now)) {
        // Deferred to the event loop so that the refresh starts after construction; with this as
        // context, destroying the notifier first cancels the call.
        QTimer::singleShot(0, this, [this] {
            fireAndForget(refresh(), QStringLiteral("Kitten daily walk"));
            scheduleNext();
        });
    }
}

KittenDailyWalkNotifier::~KittenDailyWalkNotifier() {
    *m_alive = false;
}

void KittenDailyWalkNotifier::onSession(const SessionState&, const SessionState& next) {
    if (next.initialized && signedInOnline(next)) {
        fireAndForget(refresh(), QStringLiteral("Kitten daily walk"));
        // Going offline while still logged in matches neither branch: the figures and the timer
        // stay, and refresh returns at once until the session is online again.
        scheduleNext();
    } else if (!next.isLoggedIn) {
        m_timer->stop();
        // Makes a refresh still waiting drop its answer, which would otherwise refill the state
        // cleared below.
        ++m_epoch;
        setState(KittenDailyWalkState{});
    }
}

void KittenDailyWalkNotifier::onTracking(const KittenTrackingState* previous,
                                         const KittenTrackingState& next) {
    const auto ready = [](const KittenTrackingState& s) {
        return s.hasAccess && s.loaded && !s.pets.isEmpty();
    };
    // Only the step from not ready to ready starts a refresh; later tracking updates go straight
    // to the merge.
    if (ready(next) && (!previous || !ready(*previous))) {
        fireAndForget(refresh(), QStringLiteral("Kitten daily walk"));
        scheduleNext();
    }
    const QString today = kittenLocalDayKey(m_container.read(clockProvider).clock().now(), m_zone);
    QMap<QString, double> meters = state().metersByPetId;
    bool any = false;
    for (const TractivePet& pet : next.pets) {
        if (pet.dailyWalkDay != today || !pet.dailyWalkMeters) continue;
        any = true;
        const auto stored = meters.constFind(pet.id);
        meters.insert(pet.id, stored == meters.constEnd()
                                  ? *pet.dailyWalkMeters
                                  : std::max(*stored, *pet.dailyWalkMeters));
    }
    if (!any) return;
    KittenDailyWalkState walk = state();
    walk.metersByPetId = meters;
    walk.hasFetched = true;
    walk.dayKey = today;
    if (!(walk == state())) setState(std::move(walk));
}

QCoro::Task<void> KittenDailyWalkNotifier::refresh() {
    if (!signedInOnline(m_container.read(sessionProvider).state())) co_return;
    // Taken before the first suspension: the shared copy keeps the flag readable after the
    // notifier is gone.
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 epoch = m_epoch;
    auto loading = m_container.read(kittenTrackingProvider).ensureLoaded();
    co_await std::move(loading);
    // The flag must be tested first, because m_epoch belongs to the notifier.
    if (!*alive || epoch != m_epoch) co_return;
    if (!m_container.read(kittenTrackingProvider).state().hasAccess) co_return;
    {
        KittenDailyWalkState next = state();
        // Loading is shown only until a first answer; later polls leave the old figures standing
        // without it.
        next.loading = !next.hasFetched;
        if (!(next == state())) setState(std::move(next));
    }
    try {
        const QDateTime now = m_container.read(clockProvider).clock().now();
        auto asking = KittenTrackingApi::dailyWalk(&m_container.read(apiProvider),
                                                   kittenUtcOffsetMinutes(now, m_zone));
        const KittenDailyWalkAnswer answer = co_await std::move(asking);
        if (!*alive || epoch != m_epoch) co_return;
        // Replaces the map instead of merging, so a pet absent from the answer drops out.
        setState(KittenDailyWalkState{answer.metersByPetId, false, true, answer.day});
    } catch (const std::exception& e) {
        if (!*alive || epoch != m_epoch) co_return;
        qDebug().noquote() << "Kitten daily walk failed:" << e.what();
        KittenDailyWalkState next = state();
        // Figures and hasFetched are kept, so a failed poll does not blank what is already known.
        next.loading = false;
        setState(std::move(next));
    }
}

void KittenDailyWalkNotifier::scheduleNext() {
    m_timer->stop();
    m_timer->start(
        kittenDailyWalkRefreshIntervalMs(m_container.read(clockProvider).clock().now(), m_zone));
}

const Provider<KittenDailyWalkNotifier> kittenDailyWalkProvider{
    [](ProviderContainer& c) { return std::make_unique<KittenDailyWalkNotifier>(c); }};

QCoro::Task<void> refreshKittenDailyWalk(ProviderContainer* container) {
    // The container is read again after the await, so it must outlive the whole call.
    auto& tracking = container->read(kittenTrackingProvider);
    auto loading = tracking.ensureLoaded();
    co_await std::move(loading);
    auto refreshing = container->read(kittenDailyWalkProvider).refresh();
    co_await std::move(refreshing);
}

// Whole minutes: an offset of 5:30 is 19800 seconds and gives 330.
int kittenUtcOffsetMinutes(const QDateTime& now, const QTimeZone& zone) {
    return zone.offsetFromUtc(now) / 60;
}

QString kittenLocalDayKey(const QDateTime& now, const QTimeZone& zone) {
    // Shifts the UTC time and reads the date from the result: 23:30 at +60 minutes becomes 00:30,
    // so the key names the next day.
    const QDateTime shifted = now.toUTC().addSecs(qint64(kittenUtcOffsetMinutes(now, zone)) * 60);
    const QDate day = shifted.date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year())
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

int kittenDailyWalkRefreshIntervalMs(const QDateTime& now, const QTimeZone& zone) {
    // The interval is fixed when the timer is armed: from 23:30 it waits an hour to 0:30, then
    // three and a half hours to 4:00.
    const int hour = now.toTimeZone(zone).time().hour();
    if (hour >= 7 && hour < 21) return 600 * 1000;
    if (hour >= 21) return 3600 * 1000;
    return 12600 * 1000;
}

std::optional<double> kittenWalkMetersFor(const TractivePet& pet, const KittenDailyWalkState& walk,
                                          const QString& todayKey) {
    std::optional<double> own;
    if (pet.dailyWalkDay == todayKey) own = pet.dailyWalkMeters;
    const std::optional<double> polled = walk.metersFor(pet.id);
    // With 500 and 650 this gives 650; a single known figure is used alone, and with neither the
    // result is none.
    if (own && polled) return std::max(*own, *polled);
    return own ? own : polled;
}

// 850.4 becomes 850 m, 1234 becomes 1.23 km and 12345 becomes 12.3 km.
QString formatKittenWalkDistance(double meters) {
    if (meters < 1000) return QStringLiteral("%1 m").arg(qint64(std::round(meters)));
    const double km = meters / 1000;
    if (km < 10) return QStringLiteral("%1 km").arg(km, 0, 'f', 2);
    return QStringLiteral("%1 km").arg(km, 0, 'f', 1);
}
