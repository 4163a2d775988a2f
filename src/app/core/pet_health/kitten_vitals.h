#pragma once
// The collar vitals of the last seven days, per tracker pet, and the tracker
// pets kept fresh (every 300 s while signed in) so that the current vitals
// on each pet are too. Cached days show at once; the server's answer
// replaces them and is saved. Signing out forgets everything, and a history
// answer that arrives after it is dropped.

#include "core/base/providers.h"
#include "models/kelvix_models.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <memory>
#include <optional>

class AppTimer;
struct KittenTrackingState;
struct SessionState;

struct KittenVitalsHistoryState {
    // The last known days of each pet, in the order the server gave them.
    QHash<QString, QList<KittenVitalsDay>> daysByPetId{};
    // A first network load is running while nothing has been shown yet.
    bool loading = false;
    // Some history has been shown (from the server or the cache).
    bool hasFetched = false;
    // When the tracker pets were last refreshed here (monotonic ms).
    std::optional<qint64> lastPetsRefreshAtMs{};

    KittenVitalsHistoryState copyWith(
        std::optional<QHash<QString, QList<KittenVitalsDay>>> days = std::nullopt,
        std::optional<bool> newLoading = std::nullopt,
        std::optional<bool> newHasFetched = std::nullopt,
        std::optional<qint64> newLastPetsRefreshAtMs = std::nullopt) const;
    QList<KittenVitalsDay> daysFor(const QString& petId) const { return daysByPetId.value(petId); }
    bool operator==(const KittenVitalsHistoryState&) const = default;
};

class KittenVitalsHistoryNotifier : public StateNotifier<KittenVitalsHistoryState> {
    Q_OBJECT
public:
    static constexpr int kPetsRefreshMs = 300 * 1000;

    explicit KittenVitalsHistoryNotifier(ProviderContainer& container);
    ~KittenVitalsHistoryNotifier() override;

    // The seven days of one tracker pet: offline from the cache; online from
    // the server (saved), falling back to the cache on any failure. Never
    // throws.
    QCoro::Task<void> loadHistory(QString petId);
    // Refreshes the tracker pets when they are 300 s old or more (always
    // with `force`); only signed in, online and with tracking access.
    QCoro::Task<void> refreshPetsIfStale(bool force = false);
    bool timerArmed() const;

private:
    void onSession(const SessionState& next);
    void onTracking(const KittenTrackingState& previous, const KittenTrackingState& next);
    void scheduleNext();
    QCoro::Task<void> onTimer();
    QCoro::Task<void> hydrateCachedVitals();
    // Publishes `days` for the pet over the state as it is now, so loads of
    // other pets that finished meanwhile keep their entries.
    void publishDays(const QString& petId, QList<KittenVitalsDay> days);

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_petsTimer;
    // Grows at every sign-out: whatever ran for the earlier account is dropped.
    quint64 m_epoch = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<KittenVitalsHistoryNotifier> kittenVitalsHistoryProvider;

// The home's pull-to-refresh: the tracking state loaded, then the tracker
// pets refreshed whatever their age.
QCoro::Task<void> refreshKittenVitals(ProviderContainer* container);
