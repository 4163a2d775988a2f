/*
 * Keeps two server lists current through one notifier template, with each configuration supplying
 * its own fetch, cache write and cache read. The constructor wires up the timer and the
 * foreground, gate and session listeners, then starts the first load; later events go through
 * refresh(). m_inFlight admits one fetch at a time, and empty() raises m_generation to disown a
 * running one. For that reason firstLoad() and refresh() check that the notifier lives and the
 * generation still matches after each wait, before they touch any member.
 */
#include "core/pet_health/kelvix_lists.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/pet_health/kelvix_service.h"
#include "core/session/offline_retry.h"
#include "core/session/session.h"

#include <QDebug>

// --- the two configurations -----------------------------------------------------

QCoro::Task<KelvixKittensListConfig::Fetched> KelvixKittensListConfig::fetch(
    KelvixService* service) {
    auto listing = service->listKittensRaw();
    QList<JsonNode> raw = co_await std::move(listing);
    // Parsing reads the raw objects before they are moved into the result below.
    auto enriching = service->withVaccinations(KelvixService::parseKittens(raw));
    QList<KelvixKitten> kittens = co_await std::move(enriching);
    co_return Fetched{std::move(kittens), std::move(raw)};
}

QCoro::Task<void> KelvixKittensListConfig::write(KelvixHealthCache cache, Fetched fetched) {
    // Only the raw objects are stored; the parsed kittens passed along are dropped here.
    auto writing = cache.writeKittensList(std::move(fetched.raw));
    co_await std::move(writing);
}

QCoro::Task<std::optional<QList<KelvixKitten>>> KelvixKittensListConfig::read(
    KelvixHealthCache cache) {
    auto reading = cache.readKittensList();
    std::optional<QList<KelvixKitten>> kittens = co_await std::move(reading);
    co_return kittens;
}

QCoro::Task<KelvixWeightDiffsConfig::Fetched> KelvixWeightDiffsConfig::fetch(
    KelvixService* service) {
    auto asking = service->getWeightDiffs();
    QList<KelvixWeightDiff> diffs = co_await std::move(asking);
    co_return Fetched{std::move(diffs)};
}

QCoro::Task<void> KelvixWeightDiffsConfig::write(KelvixHealthCache cache, Fetched fetched) {
    auto writing = cache.writeWeightDiffs(std::move(fetched.items));
    co_await std::move(writing);
}

QCoro::Task<std::optional<QList<KelvixWeightDiff>>> KelvixWeightDiffsConfig::read(
    KelvixHealthCache cache) {
    auto reading = cache.readWeightDiffs();
    std::optional<QList<KelvixWeightDiff>> diffs = co_await std::move(reading);
    co_return diffs;
}

// --- the notifier ---------------------------------------------------------------

template <class Config>
KelvixListNotifier<Config>::KelvixListNotifier(ProviderContainer& container)
    : m_container(container) {
    m_refreshTimer = container.read(clockProvider).clock().createTimer(this);
    m_refreshTimer->setSingleShot(true);
    QObject::connect(m_refreshTimer.get(), &AppTimer::timeout, this,
                     [this] { fireAndForget(onTimer(), QString::fromLatin1(Config::name())); });

    // Only the change from background to foreground counts, and a list younger than its period is
    // left alone.
    container.read(appInForegroundProvider).listen(this, [this](bool was, bool now) {
        if (!was && now) refreshIfStale();
    });
    container.read(kelvixShowHealthProvider).listen(this, [this](bool was, bool open) {
        if (was == open) return;
        if (open) {
            startRefresh();
            scheduleNext();
        } else {
            empty(false);
        }
    });
    // Reacts to any change of an online, initialised session, not just to a sign-in. Going offline
    // matches neither branch, so the list and the timer stay as they are.
    container.read(sessionProvider)
        .listen(this, [this](const SessionState& previous, const SessionState& next) {
            if (previous == next) return;
            if (!next.isLoggedIn) {
                empty(true);
            } else if (next.initialized && !next.offline) {
                startRefresh();
                scheduleNext();
            }
        });

    // With the gate closed the state is an empty list at once, and neither timer nor load starts;
    // the gate listener above starts both when it opens.
    if (!gateOpen()) {
        this->setState(Value::data({}));
        return;
    }
    scheduleNext();
    fireAndForget(firstLoad(m_generation), QString::fromLatin1(Config::name()));
}

// Coroutines hold their own copy of the shared flag, so they can still read it once the notifier
// is gone.
template <class Config>
KelvixListNotifier<Config>::~KelvixListNotifier() {
    *m_alive = false;
}

template <class Config>
bool KelvixListNotifier<Config>::gateOpen() const {
    return m_container.read(kelvixShowHealthProvider).state();
}

template <class Config>
bool KelvixListNotifier<Config>::timerArmed() const {
    return m_refreshTimer->isActive();
}

template <class Config>
void KelvixListNotifier<Config>::empty(bool forgetFetchTime) {
    m_refreshTimer->stop();
    // A sign-out forgets the time so that the next session's list counts as stale; a closing gate
    // keeps it.
    if (forgetFetchTime) m_lastFetchedAtMs.reset();
    // The fetch in the air belongs to what just ended: it is dropped when it
    // lands, and the next event may start a fetch of its own at once.
    ++m_generation;
    m_inFlight = false;
    this->setState(Value::data({}));
}

template <class Config>
void KelvixListNotifier<Config>::startRefresh() {
    fireAndForget(refresh(), QString::fromLatin1(Config::name()));
}

// Brings the first value. Where refresh() leaves the state alone when signed out or offline, this
// sets an empty list or the cached one, so that watchers get an answer.
template <class Config>
QCoro::Task<void> KelvixListNotifier<Config>::firstLoad(quint64 generation) {
    auto alive = m_alive;
    const auto give = [this](QList<Item> list) { this->setState(Value::data(std::move(list))); };
    const auto currentOrEmpty = [this] { return this->state().value.value_or(QList<Item>{}); };
    if (m_inFlight) {
        give(currentOrEmpty());
        co_return;
    }
    const SessionState session = m_container.read(sessionProvider).state();
    KelvixHealthCache cache = m_container.read(kelvixHealthCacheProvider);
    if (!session.isLoggedIn) {
        give({});
        co_return;
    }
    // Offline the cache is the only source: nothing stored shows as an empty list, a failed read
    // as a failure. The fetch time stays unset, so the list still counts as stale.
    if (session.offline) {
        try {
            auto reading = Config::read(cache);
            auto cached = co_await std::move(reading);
            // The flag is tested first because m_generation is a member and cannot be read after
            // destruction.
            if (!*alive || generation != m_generation) co_return;
            give(cached.value_or(QList<Item>{}));
        } catch (const std::exception& e) {
            if (*alive && generation == m_generation)
                this->setState(Value::failure(QString::fromUtf8(e.what())));
        }
        co_return;
    }
    m_inFlight = true;
    try {
        auto fetching = Config::fetch(&m_container.read(kelvixServiceProvider));
        auto fetched = co_await std::move(fetching);
        if (!*alive || generation != m_generation) co_return;
        m_lastFetchedAtMs = m_container.read(clockProvider).clock().monotonicMs();
        // Copied out because the whole fetch result is moved into the cache write.
        QList<Item> items = fetched.items;
        auto writing = Config::write(cache, std::move(fetched));
        co_await std::move(writing);
        if (!*alive || generation != m_generation) co_return;
        m_inFlight = false;
        give(std::move(items));
        co_return;
    } catch (...) {
    }
    // The fallback stands after the catch block because C++ does not allow co_await inside a
    // handler. m_inFlight stays true until the cache has answered, so no refresh starts in
    // between.
    if (!*alive || generation != m_generation) co_return;
    try {
        auto reading = Config::read(cache);
        auto cached = co_await std::move(reading);
        if (!*alive || generation != m_generation) co_return;
        m_inFlight = false;
        // The cached list wins, then the list already shown, then an empty one.
        give(cached ? *cached : currentOrEmpty());
    } catch (const std::exception& e) {
        if (!*alive || generation != m_generation) co_return;
        m_inFlight = false;
        this->setState(Value::failure(QString::fromUtf8(e.what())));
    }
}

template <class Config>
QCoro::Task<void> KelvixListNotifier<Config>::refresh() {
    auto alive = m_alive;
    // A request during a running fetch is dropped, not queued.
    if (m_inFlight) co_return;
    if (!gateOpen()) {
        this->setState(Value::data({}));
        co_return;
    }
    const SessionState session = m_container.read(sessionProvider).state();
    if (!session.isLoggedIn || session.offline) co_return;
    // Remembers which generation this fetch belongs to. If it starts in 4 and a sign-out makes
    // that 5, a fetch of the next session may already run when the old answer lands; 4 differs
    // from 5, so the old one returns without clearing the m_inFlight of the new one.
    const quint64 generation = m_generation;
    KelvixHealthCache cache = m_container.read(kelvixHealthCacheProvider);
    m_inFlight = true;
    try {
        auto fetching = Config::fetch(&m_container.read(kelvixServiceProvider));
        auto fetched = co_await std::move(fetching);
        if (!*alive || generation != m_generation) co_return;
        m_lastFetchedAtMs = m_container.read(clockProvider).clock().monotonicMs();
        QList<Item> items = fetched.items;
        auto writing = Config::write(cache, std::move(fetched));
        co_await std::move(writing);
        if (!*alive || generation != m_generation) co_return;
        m_inFlight = false;
        this->setState(Value::data(std::move(items)));
        co_return;
    } catch (...) {
    }
    if (!*alive || generation != m_generation) co_return;
    if (this->state().hasValue()) {
        // An outage after a success keeps the list; the next event retries.
        m_inFlight = false;
        co_return;
    }
    std::optional<QList<Item>> cached;
    try {
        auto reading = Config::read(cache);
        cached = co_await std::move(reading);
    } catch (...) {
        // Released before the error goes on, or each later refresh would return at once. A fetch
        // from an earlier generation must not release it.
        if (*alive && generation == m_generation) m_inFlight = false;
        throw;
    }
    if (!*alive || generation != m_generation) co_return;
    m_inFlight = false;
    this->setState(Value::data(cached.value_or(QList<Item>{})));
}

template <class Config>
QCoro::Task<void> KelvixListNotifier<Config>::onTimer() {
    auto alive = m_alive;
    auto refreshing = refresh();
    // A refresh that throws ends the chain until the next gate or session event.
    co_await std::move(refreshing);
    // A refresh that returned early, for instance while offline, also re-arms the timer, so
    // polling goes on through an outage.
    if (*alive) scheduleNext();
}

// Stopping first restarts the wait at a full period from now, and leaves the timer idle when the
// gate is closed.
template <class Config>
void KelvixListNotifier<Config>::scheduleNext() {
    m_refreshTimer->stop();
    if (gateOpen()) m_refreshTimer->start(kPeriodMs);
}

// Never fetched counts as stale. The monotonic clock keeps changes of the wall clock out of the
// age; for the kittens 899,999 ms is still fresh and 900,000 ms is stale.
template <class Config>
bool KelvixListNotifier<Config>::isStale() const {
    if (!m_lastFetchedAtMs) return true;
    const qint64 now = m_container.read(clockProvider).clock().monotonicMs();
    return now - *m_lastFetchedAtMs >= kPeriodMs;
}

template <class Config>
void KelvixListNotifier<Config>::refreshIfStale() {
    if (isStale()) startRefresh();
}

// The member functions are defined in this source file, so other files can link only to the
// configurations instantiated here; a further one needs its own line.
template class KelvixListNotifier<KelvixKittensListConfig>;
template class KelvixListNotifier<KelvixWeightDiffsConfig>;

const Provider<KelvixKittensListNotifier> kelvixKittensListProvider{
    [](ProviderContainer& c) { return std::make_unique<KelvixKittensListNotifier>(c); }};
const Provider<KelvixWeightDiffsNotifier> kelvixWeightDiffsProvider{
    [](ProviderContainer& c) { return std::make_unique<KelvixWeightDiffsNotifier>(c); }};

// Reading the list provider is the whole purpose, as it creates the notifier; the returned QObject
// is only a placeholder.
const Provider<QObject> kelvixKittensListBootstrapProvider{[](ProviderContainer& c) {
    c.read(kelvixKittensListProvider);
    return std::make_unique<QObject>();
}};
const Provider<QObject> kelvixWeightDiffsBootstrapProvider{[](ProviderContainer& c) {
    c.read(kelvixWeightDiffsProvider);
    return std::make_unique<QObject>();
}};
