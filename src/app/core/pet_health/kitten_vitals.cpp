/*
 * Holds the vitals days by pet for the signed-in user and refreshes the tracked pets on a
 * repeating timer. Session and tracking changes start coroutines that refresh the pets or fill
 * gaps from the cache, while loadHistory asks the server for one pet and falls back to the cache.
 * They all publish into one shared state. Sign-out or destruction can happen while a coroutine
 * waits, so the member coroutines copy m_alive and m_epoch at the start and give up when either
 * shows a change.
 */
#include "core/pet_health/kitten_vitals.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_tracking_api.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_client.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/session/session.h"

#include <QTimer>

namespace {

// Access, a finished load and at least one pet are all required; onTracking acts when this turns
// from false to true.
bool trackingReady(const KittenTrackingState& s) {
    return s.hasAccess && s.loaded && !s.pets.isEmpty();
}

}  // namespace

// An empty argument keeps the current field, so this cannot clear lastPetsRefreshAtMs; sign-out
// assigns a fresh state for that.
KittenVitalsHistoryState KittenVitalsHistoryState::copyWith(
    std::optional<QHash<QString, QList<KittenVitalsDay>>> days, std::optional<bool> newLoading,
    std::optional<bool> newHasFetched, std::optional<qint64> newLastPetsRefreshAtMs) const {
    KittenVitalsHistoryState next = *this;
    if (days) next.daysByPetId = std::move(*days);
    if (newLoading) next.loading = *newLoading;
    if (newHasFetched) next.hasFetched = *newHasFetched;
    if (newLastPetsRefreshAtMs) next.lastPetsRefreshAtMs = newLastPetsRefreshAtMs;
    return next;
}

KittenVitalsHistoryNotifier::KittenVitalsHistoryNotifier(ProviderContainer& container)
    : m_container(container) {
    m_petsTimer = container.read(clockProvider).clock().createTimer(this);
    m_petsTimer->setSingleShot(true);
    connect(m_petsTimer.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(onTimer(), QStringLiteral("Collar vitals pets refresh")); });

    auto& session = container.read(sessionProvider);
    session.listen(this,
                   [this](const SessionState&, const SessionState& next) { onSession(next); });
    container.read(kittenTrackingProvider)
        .listen(this, [this](const KittenTrackingState& previous, const KittenTrackingState& next) {
            onTracking(previous, next);
        });

    const SessionState now = session.state();
    if (now.initialized && now.isLoggedIn) {
        // The start is put off to the event loop, and the session is read again there because it
        // may have changed since the check above.
        QTimer::singleShot(0, this, [this] {
            const SessionState s = m_container.read(sessionProvider).state();
            if (!s.isLoggedIn) return;
            if (!s.offline) {
                fireAndForget(refreshPetsIfStale(true), QStringLiteral("Collar vitals start"));
                scheduleNext();
            }
            fireAndForget(hydrateCachedVitals(), QStringLiteral("Collar vitals from the cache"));
        });
    }
}

// Waiting coroutines hold their own copy of the flag, so on resuming they can tell that the
// notifier is gone without reading a member.
KittenVitalsHistoryNotifier::~KittenVitalsHistoryNotifier() {
    *m_alive = false;
}

bool KittenVitalsHistoryNotifier::timerArmed() const {
    return m_petsTimer->isActive();
}

void KittenVitalsHistoryNotifier::onSession(const SessionState& next) {
    if (!next.isLoggedIn) {
        m_petsTimer->stop();
        // Makes coroutines begun under this session drop their results, which would otherwise land
        // in the cleared state or in the next user's.
        ++m_epoch;
        if (!(state() == KittenVitalsHistoryState{})) setState(KittenVitalsHistoryState{});
        return;
    }
    if (!next.initialized) return;
    // The timer keeps running offline: when it fires, refreshPetsIfStale returns early and onTimer
    // arms it again, so refreshing resumes once the session is online.
    if (next.offline) {
        fireAndForget(hydrateCachedVitals(), QStringLiteral("Collar vitals from the cache"));
        return;
    }
    // Not forced, so session changes within kPetsRefreshMs of the last refresh do not ask for the
    // pets again.
    fireAndForget(refreshPetsIfStale(false), QStringLiteral("Collar vitals pets refresh"));
    scheduleNext();
}

void KittenVitalsHistoryNotifier::onTracking(const KittenTrackingState& previous,
                                             const KittenTrackingState& next) {
    // Only the step from not ready to ready counts; updates while tracking stays ready start
    // nothing.
    if (!trackingReady(next) || trackingReady(previous)) return;
    fireAndForget(refreshPetsIfStale(true), QStringLiteral("Collar vitals pets refresh"));
    scheduleNext();
    fireAndForget(hydrateCachedVitals(), QStringLiteral("Collar vitals from the cache"));
}

void KittenVitalsHistoryNotifier::scheduleNext() {
    m_petsTimer->stop();
    m_petsTimer->start(kPetsRefreshMs);
}

// The timer is single-shot and is armed again here after the refresh ends, so the wait does not
// include the time the refresh took.
QCoro::Task<void> KittenVitalsHistoryNotifier::onTimer() {
    auto alive = m_alive;
    const quint64 epoch = m_epoch;
    auto refreshing = refreshPetsIfStale(true);
    co_await std::move(refreshing);
    // The chain ends at sign-out; the next sign-in starts its own.
    if (*alive && epoch == m_epoch) scheduleNext();
}

QCoro::Task<void> KittenVitalsHistoryNotifier::refreshPetsIfStale(bool force) {
    auto alive = m_alive;
    const quint64 epoch = m_epoch;
    const SessionState session = m_container.read(sessionProvider).state();
    if (!session.isLoggedIn || session.offline) co_return;
    auto& tracking = m_container.read(kittenTrackingProvider);
    auto loading = tracking.ensureLoaded();
    co_await std::move(loading);
    if (!*alive || epoch != m_epoch) co_return;
    if (!m_container.read(kittenTrackingProvider).state().hasAccess) co_return;
    Clock& clock = m_container.read(clockProvider).clock();
    // No earlier refresh counts as stale. Monotonic time keeps the comparison independent of
    // changes to the wall clock.
    const auto last = state().lastPetsRefreshAtMs;
    const bool stale = !last || clock.monotonicMs() - *last >= kPetsRefreshMs;
    if (!force && !stale) co_return;
    auto refreshing = m_container.read(kittenTrackingProvider).refreshPets();
    co_await std::move(refreshing);
    if (!*alive || epoch != m_epoch) co_return;
    // Stamped only after the refresh has completed, so one that throws or is overtaken by sign-out
    // does not count as recent.
    setState(state().copyWith(std::nullopt, std::nullopt, std::nullopt, clock.monotonicMs()));
}

QCoro::Task<void> KittenVitalsHistoryNotifier::hydrateCachedVitals() {
    auto alive = m_alive;
    const quint64 epoch = m_epoch;
    const KittenTrackingState tracking = m_container.read(kittenTrackingProvider).state();
    if (!tracking.hasAccess || tracking.pets.isEmpty()) co_return;
    KelvixHealthCache cache = m_container.read(kelvixHealthCacheProvider);
    QHash<QString, QList<KittenVitalsDay>> found;
    for (const TractivePet& pet : tracking.pets) {
        // Pets that already have days are skipped to save the read; the check is repeated below
        // because loadHistory may publish during the waits.
        if (!pet.supportsVitals || state().daysByPetId.contains(pet.id)) continue;
        try {
            auto reading = cache.readVitals(pet.id);
            const auto days = co_await std::move(reading);
            if (!*alive || epoch != m_epoch) co_return;
            if (days && !days->isEmpty()) found.insert(pet.id, *days);
        } catch (...) {
            // A damaged row fills nothing; the server's answer will.
        }
    }
    if (!*alive || epoch != m_epoch) co_return;
    // Server data always wins: only pets still without an entry take the cache.
    auto days = state().daysByPetId;
    bool put = false;
    for (auto it = found.begin(); it != found.end(); ++it) {
        if (days.contains(it.key())) continue;
        days.insert(it.key(), it.value());
        put = true;
    }
    // Marks the data as fetched but leaves loading alone, so a later loadHistory refreshes these
    // days without showing loading.
    if (put) setState(state().copyWith(std::move(days), std::nullopt, true));
}

// Replaces the pet's whole entry, even with an empty list. The loading flag is shared by all pets,
// so publishing one pet's days ends it for all.
void KittenVitalsHistoryNotifier::publishDays(const QString& petId, QList<KittenVitalsDay> days) {
    auto map = state().daysByPetId;
    map.insert(petId, std::move(days));
    setState(state().copyWith(std::move(map), false, true));
}

// The pet id is taken by value so that it lives in the coroutine's own frame across the waits.
QCoro::Task<void> KittenVitalsHistoryNotifier::loadHistory(QString petId) {
    auto alive = m_alive;
    const quint64 epoch = m_epoch;
    const SessionState session = m_container.read(sessionProvider).state();
    if (!session.isLoggedIn) co_return;
    auto loadingTracking = m_container.read(kittenTrackingProvider).ensureLoaded();
    co_await std::move(loadingTracking);
    if (!*alive || epoch != m_epoch) co_return;
    if (!m_container.read(kittenTrackingProvider).state().hasAccess) co_return;
    KelvixHealthCache cache = m_container.read(kelvixHealthCacheProvider);

    // Offline only the cache is asked. Without a saved row nothing is published and hasFetched
    // stays as it was, so a first online load can still show loading.
    if (session.offline) {
        try {
            auto reading = cache.readVitals(petId);
            const auto days = co_await std::move(reading);
            if (!*alive || epoch != m_epoch) co_return;
            if (days) publishDays(petId, *days);
        } catch (...) {
        }
        co_return;
    }

    // Only a first load shows loading; a refresh of shown days does not.
    if (state().loading != !state().hasFetched)
        setState(state().copyWith(std::nullopt, !state().hasFetched));
    try {
        auto asking = KittenTrackingApi::vitalsHistory(&m_container.read(apiProvider), petId);
        QList<KittenVitalsDay> days = co_await std::move(asking);
        if (!*alive || epoch != m_epoch) co_return;
        // The days are passed on unmoved here because publishDays still needs them after the
        // write.
        auto writing = cache.writeVitals(petId, days);
        co_await std::move(writing);
        if (!*alive || epoch != m_epoch) co_return;
        publishDays(petId, std::move(days));
        co_return;
    } catch (...) {
    }
    // Success has returned above, so from here on the saved days stand in for the server's answer.
    if (!*alive || epoch != m_epoch) co_return;
    std::optional<QList<KittenVitalsDay>> cached;
    try {
        auto reading = cache.readVitals(petId);
        cached = co_await std::move(reading);
    } catch (...) {
    }
    if (!*alive || epoch != m_epoch) co_return;
    if (cached) {
        publishDays(petId, std::move(*cached));
    } else if (state().loading) {
        // With nothing saved either, loading ends but hasFetched is kept, so after a failed first
        // load the next try shows loading again.
        setState(state().copyWith(std::nullopt, false));
    }
}

const Provider<KittenVitalsHistoryNotifier> kittenVitalsHistoryProvider{
    [](ProviderContainer& c) { return std::make_unique<KittenVitalsHistoryNotifier>(c); }};

// Forces a refresh of the pets whatever their age, though signed out or offline it ends without
// one. It does not itself ask for a pet's days, and the container must outlive the waits.
QCoro::Task<void> refreshKittenVitals(ProviderContainer* container) {
    auto& tracking = container->read(kittenTrackingProvider);
    auto& vitals = container->read(kittenVitalsHistoryProvider);
    auto loading = tracking.ensureLoaded();
    co_await std::move(loading);
    auto refreshing = vitals.refreshPetsIfStale(true);
    co_await std::move(refreshing);
}
