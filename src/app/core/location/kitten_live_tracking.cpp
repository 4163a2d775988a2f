/*
 * Lets the live map follow the tracking state. onState brings trails and first-fix waits in line
 * with the pets, retunes the watch tier and refresh timer when the set of live pets changed, and
 * asks for a new framing when one is due. refreshPets closes the loop, as any state change it
 * causes comes back to onState. start takes effect once; pause and resume flip m_active, which
 * gates this work, and drop or rebuild timers. A wait is spread over three maps keyed by pet id,
 * so it must begin through beginWait and end through clearWait.
 */
#include "core/location/kitten_live_tracking.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/location/kitten_zones.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"

#include <QPointer>

#include <cmath>

namespace {

const TextPair kLiveFixTimedOut{"Could not get GPS data", "Nem sikerült GPS adatot kapni"};

// A set, so two lists holding the same live pets in another order compare as equal and cause no
// new tier or timer.
QSet<QString> liveTrackingLiveIds(const QList<TractivePet>& pets) {
    QSet<QString> ids;
    for (const TractivePet& pet : pets)
        if (pet.liveActive) ids.insert(pet.id);
    return ids;
}

bool liveTrackingAnyLive(const QList<TractivePet>& pets) {
    for (const TractivePet& pet : pets)
        if (pet.liveActive) return true;
    return false;
}

// Counts only pets with both coordinates; onState uses it to tell whether there is anything to
// frame.
int liveTrackingPositioned(const QList<TractivePet>& pets) {
    int count = 0;
    for (const TractivePet& pet : pets)
        if (pet.lat && pet.lng) ++count;
    return count;
}

// Timers may be dropped from inside their own tick: stopped now, deleted
// once the tick is over.
void liveTrackingDropTimer(std::unique_ptr<AppTimer>& timer) {
    if (!timer) return;
    timer->stop();
    // release() leaves the caller's pointer null at once, so checks such as the one in
    // startPolling see no timer although the object lives on until the event loop deletes it.
    timer.release()->deleteLater();
}

}  // namespace

KittenLiveTracking::KittenLiveTracking(ProviderContainer& container, int routeId, QObject* parent)
    : QObject(parent), m_container(container), m_routeId(routeId) {
    container.read(kittenTrackingProvider)
        .listen(this, [this](const KittenTrackingState& before, const KittenTrackingState& after) {
            onState(before, after);
        });
    container.read(appLifecycleProvider)
        .listen(this, [this](AppLifecycleState before, AppLifecycleState now) {
            onLifecycle(int(before), int(now));
        });
    // With route 0 none of these connections exist, and pausing is left to direct calls and the
    // destructor.
    if (m_routeId != 0) {
        AppRouteObserver& routes = container.read(appRouteObserverProvider);
        connect(&routes, &AppRouteObserver::didPushNext, this, [this](int id) {
            if (id == m_routeId) pause();
        });
        connect(&routes, &AppRouteObserver::didPopNext, this, [this](int id) {
            if (id == m_routeId) resume();
        });
        connect(&routes, &AppRouteObserver::didPush, this, [this](int id) {
            // The first push after construction gives the real id. From then on the condition is
            // false, so later pushes cannot change it.
            if (m_routeId == kNextPushedRoute) m_routeId = id;
        });
        connect(&routes, &AppRouteObserver::didPop, this, [this](int id) {
            if (id == m_routeId) pauseSilently();
        });
    }
}

// The flag goes down first: a setPetLive still suspended holds its own copy of the pointer and
// returns on waking without touching the members. If the map is already paused, pauseSilently does
// nothing, so "idle" is not sent twice.
KittenLiveTracking::~KittenLiveTracking() {
    *m_alive = false;
    // A map that goes without its route being popped (a sign-out closing
    // every page) still tells the server nobody watches.
    if (m_started) pauseSilently();
}

const KittenTrackingState& KittenLiveTracking::trackingState() const {
    return m_container.read(kittenTrackingProvider).state();
}

void KittenLiveTracking::start() {
    if (m_started) return;
    m_started = true;
    KittenTrackingNotifier& tracking = m_container.read(kittenTrackingProvider);
    tracking.setWatchTier(QStringLiteral("map"));
    // The lambda captures nothing and gets the notifier as a parameter, since parameters are kept
    // in the coroutine's frame while captures would die with the temporary lambda at the first
    // suspension.
    fireAndForget(
        [](KittenTrackingNotifier* notifier) -> QCoro::Task<void> {
            auto loading = notifier->loadGeofences();
            co_await std::move(loading);
        }(&tracking),
        QStringLiteral("kitten map zones"));
    fireAndForget(
        [](KittenTrackingNotifier* notifier,
           QPointer<KittenLiveTracking> self) -> QCoro::Task<void> {
            auto refreshing = notifier->refreshPets();
            co_await std::move(refreshing);
            // The map may be gone or covered by the time the pets arrive. QPointer turns null in
            // the first case, and in the second the tier must stay "idle".
            if (self && self->m_active) self->updateWatchTier();
        }(&tracking, QPointer<KittenLiveTracking>(this)),
        QStringLiteral("kitten map pets"));
    startMapRefreshTimer();
}

// Frequent refresh alone is enough for "live", in which case the tracker list is empty. The list
// holds tracker ids, not the pet ids used everywhere else here.
void KittenLiveTracking::updateWatchTier() {
    QStringList liveTrackers;
    for (const TractivePet& pet : trackingState().pets)
        if (pet.liveActive) liveTrackers.append(pet.trackerId);
    const bool live = m_frequent || !liveTrackers.isEmpty();
    m_container.read(kittenTrackingProvider)
        .setWatchTier(live ? QStringLiteral("live") : QStringLiteral("map"), liveTrackers);
}

void KittenLiveTracking::refreshPets() {
    fireAndForget(m_container.read(kittenTrackingProvider).refreshPets(),
                  QStringLiteral("kitten map refresh"));
}

// Builds a new timer each time because the period is chosen only here. Callers therefore call it
// again whenever m_frequent or the set of live pets changes. While paused it only drops the old
// timer.
void KittenLiveTracking::startMapRefreshTimer() {
    liveTrackingDropTimer(m_refreshTimer);
    if (!m_active) return;
    m_refreshTimer = m_container.read(clockProvider).clock().createTimer(this);
    connect(m_refreshTimer.get(), &AppTimer::timeout, this, [this] {
        if (m_active) refreshPets();
    });
    const bool fast = m_frequent || liveTrackingAnyLive(trackingState().pets);
    m_refreshTimer->start(fast ? kLiveRefreshMs : kCalmRefreshMs);
}

int KittenLiveTracking::refreshPeriodMs() const {
    return m_refreshTimer && m_refreshTimer->isActive() ? m_refreshTimer->interval() : 0;
}

bool KittenLiveTracking::gpsPolling() const {
    return m_pollTimer && m_pollTimer->isActive();
}

void KittenLiveTracking::toggleFrequentRefresh() {
    m_frequent = !m_frequent;
    // While paused only the flag flips; resume reads it when it sets the tier and the period.
    if (m_active) {
        updateWatchTier();
        startMapRefreshTimer();
    }
    emit changed();
}

// petId is taken by value because the coroutine outlives the caller's argument. The wait begins
// before the request so that the badge shows at once, and is taken back if switching on fails.
// Switching off ends the wait whatever the server answers.
QCoro::Task<void> KittenLiveTracking::setPetLive(QString petId, bool on) {
    KittenTrackingNotifier& tracking = m_container.read(kittenTrackingProvider);
    // Points into the notifier's state, so it is used only before the co_await, after which the
    // list may have been replaced.
    const TractivePet* pet = tracking.state().pet(petId);
    if (!pet) co_return;
    if (on) {
        if (!pet->liveActive) beginWait(*pet);
        emit changed();
    } else {
        clearWait(petId);
        emit changed();
    }
    const std::shared_ptr<bool> alive = m_alive;
    auto switching = tracking.setPetLive(petId, on);
    const bool ok = co_await std::move(switching);
    // The object may have been destroyed during the wait; the local copy of the shared flag is the
    // only thing that may be read before this check.
    if (!*alive) co_return;
    if (!ok && on) clearWait(petId);
    if (m_active) updateWatchTier();
    emit changed();
}

bool KittenLiveTracking::hasRecentFix(const TractivePet& pet) const {
    if (!pet.lat || !pet.lng || !pet.lastUpdateAt) return false;
    const QDateTime now = m_container.read(clockProvider).clock().now();
    // A fix exactly 600 s old still counts as recent, one of 601 s does not. A fix stamped ahead
    // of the clock gives a negative age and counts too.
    return pet.lastUpdateAt->secsTo(now) <= kRecentFixSecs;
}

// Does nothing for a pet with a recent fix, so such a pet goes live without a badge or a time-out.
// Otherwise it notes the start and the last known fix, against which hasFreshLiveGps later judges
// new positions.
void KittenLiveTracking::beginWait(const TractivePet& pet) {
    if (hasRecentFix(pet)) return;
    const QString id = pet.id;
    m_waitingSince.insert(id, m_container.read(clockProvider).clock().now());
    m_baselineFix.insert(id, pet.lastUpdateAt);
    // operator[] adds an empty entry for a new id, which the drop ignores; for a pet already
    // waiting it stops the earlier time-out.
    liveTrackingDropTimer(m_waitTimers[id]);
    std::unique_ptr<AppTimer> timer = m_container.read(clockProvider).clock().createTimer(this);
    timer->setSingleShot(true);
    connect(timer.get(), &AppTimer::timeout, this, [this, id] {
        if (isWaiting(id)) onFixTimedOut(id);
    });
    timer->start(kFixWaitMs);
    m_waitTimers[id] = std::move(timer);
    startPolling();
}

// Harmless for a pet that is not waiting, which checkLiveGpsUpdates relies on when it calls this
// for each pet that is not live. It leaves the shared poll timer alone; callers stop that once
// nobody waits.
void KittenLiveTracking::clearWait(const QString& petId) {
    m_waitingSince.remove(petId);
    m_baselineFix.remove(petId);
    auto timer = m_waitTimers.find(petId);
    if (timer == m_waitTimers.end()) return;
    liveTrackingDropTimer(timer->second);
    m_waitTimers.erase(timer);
}

// One poll timer serves all waiting pets. It drops itself on the first tick that finds no wait
// left.
void KittenLiveTracking::startPolling() {
    if (m_pollTimer) return;
    m_pollTimer = m_container.read(clockProvider).clock().createTimer(this);
    connect(m_pollTimer.get(), &AppTimer::timeout, this, [this] {
        if (anyWaiting()) {
            refreshPets();
            return;
        }
        liveTrackingDropTimer(m_pollTimer);
    });
    m_pollTimer->start(kGpsPollMs);
}

// A fix newer than the one known at the start ends the wait. Failing that, it must be later than
// the start less 2 s: for a wait begun at 12:00:00 without a known fix, 11:59:59 is accepted and
// 11:59:58 is not.
bool KittenLiveTracking::hasFreshLiveGps(const TractivePet& pet) const {
    if (!pet.lat || !pet.lng || !pet.lastUpdateAt) return false;
    const auto since = m_waitingSince.constFind(pet.id);
    if (since == m_waitingSince.constEnd()) return false;
    const std::optional<QDateTime> baseline = m_baselineFix.value(pet.id);
    if (baseline && *pet.lastUpdateAt > *baseline) return true;
    return *pet.lastUpdateAt > since->addSecs(-2);
}

void KittenLiveTracking::onFixTimedOut(const QString& petId) {
    // Cleared before the toast and the poll check, so that anyWaiting below no longer counts this
    // pet. petId is the timer lambda's own copy, which survives because the timer is deleted
    // later.
    clearWait(petId);
    const TractivePet* pet = trackingState().pet(petId);
    // No toast if the pet has a recent fix after all.
    if (!pet || !hasRecentFix(*pet)) {
        const auto& l10n = m_container.read(appLocalizationsProvider);
        m_container.read(appToastProvider).error(l10n.text(kLiveFixTimedOut));
    }
    if (!anyWaiting()) liveTrackingDropTimer(m_pollTimer);
    emit changed();
}

void KittenLiveTracking::checkLiveGpsUpdates(const QList<TractivePet>& pets) {
    for (const TractivePet& pet : pets) {
        if (!pet.liveActive)
            clearWait(pet.id);
        else if (isWaiting(pet.id) && hasFreshLiveGps(pet))
            clearWait(pet.id);
    }
    if (!anyWaiting()) liveTrackingDropTimer(m_pollTimer);
}

bool KittenLiveTracking::appendTrailPoint(QList<GeoPoint>& trail, GeoPoint point) {
    if (!trail.isEmpty()) {
        const GeoPoint& last = trail.last();
        // The distance is rounded before the comparison: a move of 2.4 m becomes 2 and is skipped,
        // one of 2.6 m becomes 3 and is added. Skipped moves are still measured from the same last
        // point, so a slow walk is recorded once it adds up.
        const double metres =
            std::round(kittenVincentyMetres(last.lat, last.lng, point.lat, point.lng));
        if (metres <= kTrailMinMoveMetres) return false;
    }
    trail.append(point);
    if (trail.size() > kTrailCap) trail.removeFirst();
    return true;
}

// A trail lasts as long as its pet is live and in the list. Once live mode ends it is erased, and
// the next time starts from an empty one.
void KittenLiveTracking::syncTrails(const QList<TractivePet>& pets) {
    const QSet<QString> live = liveTrackingLiveIds(pets);
    for (auto it = m_trails.begin(); it != m_trails.end();) {
        if (live.contains(it.key()))
            ++it;
        else
            it = m_trails.erase(it);
    }
    for (const TractivePet& pet : pets) {
        if (!pet.liveActive || !pet.lat || !pet.lng) continue;
        appendTrailPoint(m_trails[pet.id], GeoPoint{*pet.lat, *pet.lng});
    }
}

bool KittenLiveTracking::liveIdsEqual(const QList<TractivePet>& a, const QList<TractivePet>& b) {
    return liveTrackingLiveIds(a) == liveTrackingLiveIds(b);
}

bool KittenLiveTracking::trailsNeedRepaint(const QList<TractivePet>& previous,
                                           const QList<TractivePet>& next) const {
    if (!liveIdsEqual(previous, next)) return true;
    for (const TractivePet& pet : next) {
        if (!pet.liveActive || !pet.lat || !pet.lng) continue;
        const auto trail = m_trails.constFind(pet.id);
        if (trail == m_trails.constEnd() || trail->isEmpty()) return true;
        // Compared exactly, without the minimum move of appendTrailPoint, so a shift of 1 m asks
        // for a repaint although the trail does not grow.
        if (trail->last().lat != *pet.lat || trail->last().lng != *pet.lng) return true;
    }
    return false;
}

void KittenLiveTracking::onState(const KittenTrackingState& before,
                                 const KittenTrackingState& after) {
    if (!m_active) return;
    // Whether the trails need drawing anew is judged before they follow the
    // new positions, or a moved cat would look drawn already.
    const bool repaint = trailsNeedRepaint(before.pets, after.pets);
    syncTrails(after.pets);
    // Compared by count, which is enough because checkLiveGpsUpdates can only end waits, never
    // begin one.
    const qsizetype waitingBefore = m_waitingSince.size();
    checkLiveGpsUpdates(after.pets);
    const bool waitingChanged = waitingBefore != m_waitingSince.size();
    const bool liveBefore = liveTrackingAnyLive(before.pets);
    const bool liveAfter = liveTrackingAnyLive(after.pets);
    if (liveBefore != liveAfter || !liveIdsEqual(before.pets, after.pets)) {
        updateWatchTier();
        startMapRefreshTimer();
    }
    if (repaint || waitingChanged || liveBefore != liveAfter) emit changed();

    if (liveTrackingPositioned(after.pets) == 0) return;
    const bool zonesNow = !after.geofences.isEmpty();
    const bool zonesArrived = zonesNow && before.geofences.isEmpty();
    const int previouslyPositioned = liveTrackingPositioned(before.pets);
    // Frames the first time a pet has a position, again when positions return after there were
    // none, and once more when zones arrive after a framing done without them. Ordinary movement
    // does not frame, so the user's own view of the map stays.
    if (m_initialFitDone && previouslyPositioned > 0 && !(zonesArrived && !m_fittedWithZones))
        return;
    m_initialFitDone = true;
    if (zonesNow) m_fittedWithZones = true;
    emit frameRequested();
}

void KittenLiveTracking::onLifecycle(int before, int now) {
    // Only a return from hidden or paused counts; a focus change passes
    // through inactive alone.
    const auto was = AppLifecycleState(before), is = AppLifecycleState(now);
    if (is == AppLifecycleState::hidden || is == AppLifecycleState::paused) {
        // Kept in a member because the way back can pass through inactive: with paused, inactive,
        // resumed, the last step alone would not show that the app had been away.
        m_awayFromView = true;
        return;
    }
    if (is != AppLifecycleState::resumed || was == is || !m_awayFromView) return;
    m_awayFromView = false;
    if (!m_started || !m_active) return;
    refreshPets();
    updateWatchTier();
}

void KittenLiveTracking::pauseSilently() {
    if (!m_active) return;
    m_active = false;
    liveTrackingDropTimer(m_refreshTimer);
    liveTrackingDropTimer(m_pollTimer);
    for (auto& [id, timer] : m_waitTimers) liveTrackingDropTimer(timer);
    // The waits themselves stay: the badge shows again on return, until a
    // fresh fix or the end of live mode.
    m_waitTimers.clear();
    // Without start the server was never told a tier, so there is none to take back.
    if (m_started) m_container.read(kittenTrackingProvider).setWatchTier(QStringLiteral("idle"));
    emit activeChanged();
}

void KittenLiveTracking::pause() {
    if (!m_active) return;
    pauseSilently();
    emit changed();
}

void KittenLiveTracking::resume() {
    if (m_active) return;
    // Set before the calls below, since startMapRefreshTimer starts nothing while inactive.
    m_active = true;
    if (m_started) {
        m_container.read(kittenTrackingProvider).setWatchTier(QStringLiteral("map"));
        updateWatchTier();
    }
    startMapRefreshTimer();
    emit activeChanged();
    emit changed();
}
