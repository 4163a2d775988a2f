#pragma once
// The pet-health lists shown without opening a kitten: the kittens of the
// health list and the latest weight change of each kitten for the home card.
// One notifier design in two configurations. While the gate is open each
// polls on a one-shot timer of its period (re-armed after each refresh),
// refreshes on sign-in, on coming back online and (when stale) on coming to
// the foreground, mirrors every answer into the cache and falls back to it
// when the server cannot be reached. The gate closing or a sign-out empties
// it; an answer still in the air then is dropped when it arrives.

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/json/json_node.h"
#include "models/kelvix_models.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppTimer;
class KelvixHealthCache;
class KelvixService;

// The kittens: one list request whose objects go to the cache as they came
// and, with their vaccinations filled in, to the state.
struct KelvixKittensListConfig {
    using Item = KelvixKitten;
    struct Fetched {
        QList<KelvixKitten> items;
        QList<JsonNode> raw;
    };
    static constexpr int kPeriodMs = 900 * 1000;
    static const char* name() { return "Pet-health kittens list"; }
    static QCoro::Task<Fetched> fetch(KelvixService* service);
    static QCoro::Task<void> write(KelvixHealthCache cache, Fetched fetched);
    static QCoro::Task<std::optional<QList<KelvixKitten>>> read(KelvixHealthCache cache);
};

struct KelvixWeightDiffsConfig {
    using Item = KelvixWeightDiff;
    struct Fetched {
        QList<KelvixWeightDiff> items;
    };
    static constexpr int kPeriodMs = 3600 * 1000;
    static const char* name() { return "Pet-health weight changes"; }
    static QCoro::Task<Fetched> fetch(KelvixService* service);
    static QCoro::Task<void> write(KelvixHealthCache cache, Fetched fetched);
    static QCoro::Task<std::optional<QList<KelvixWeightDiff>>> read(KelvixHealthCache cache);
};

template <class Config>
class KelvixListNotifier : public StateNotifier<AsyncValue<QList<typename Config::Item>>> {
public:
    using Item = typename Config::Item;
    using Value = AsyncValue<QList<Item>>;
    // The refresh period, which is also the staleness limit.
    static constexpr int kPeriodMs = Config::kPeriodMs;

    explicit KelvixListNotifier(ProviderContainer& container);
    ~KelvixListNotifier() override;

    // One server fetch unless one is running (then it returns at once).
    // Throws only when a first fetch failed and the cache could not be read.
    QCoro::Task<void> refresh();

    bool inFlight() const { return m_inFlight; }
    bool timerArmed() const;
    // Monotonic milliseconds of the last successful fetch.
    std::optional<qint64> lastFetchedAtMs() const { return m_lastFetchedAtMs; }

private:
    QCoro::Task<void> firstLoad(quint64 generation);
    QCoro::Task<void> onTimer();
    void scheduleNext();
    void refreshIfStale();
    bool isStale() const;
    bool gateOpen() const;
    // The gate closed or the user signed out: the list goes and whatever
    // runs is dropped when it returns.
    void empty(bool forgetFetchTime);
    void startRefresh();

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_refreshTimer;
    std::optional<qint64> m_lastFetchedAtMs;
    bool m_inFlight = false;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

using KelvixKittensListNotifier = KelvixListNotifier<KelvixKittensListConfig>;
using KelvixWeightDiffsNotifier = KelvixListNotifier<KelvixWeightDiffsConfig>;

extern const Provider<KelvixKittensListNotifier> kelvixKittensListProvider;
extern const Provider<KelvixWeightDiffsNotifier> kelvixWeightDiffsProvider;
// Watched by the root while signed in: they create the notifiers, which then
// poll for the rest of the run.
extern const Provider<QObject> kelvixKittensListBootstrapProvider;
extern const Provider<QObject> kelvixWeightDiffsBootstrapProvider;
