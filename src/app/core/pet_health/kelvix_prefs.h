#pragma once
// Whether the pet-health feature is shown, and the per-kitten detail and
// weekly summaries that the health screens read.
//
// The feature status is asked of the server again only when tracking access,
// sign-in or the session's offline flag change: live collar positions change
// the tracking state many times a minute and say nothing about pet health.
// Offline (also right after a restart) the last known status answers.
//
// Nothing of one account reaches the next: signing out forgets the status
// memo and empties both families, and a request that was running when the
// user signed out (or the gate closed) is dropped when it returns.

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/kelvix_models.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

struct KittenTrackingState;
struct SessionState;

class KelvixStatusNotifier : public StateNotifier<AsyncValue<KelvixStatus>> {
    Q_OBJECT
public:
    explicit KelvixStatusNotifier(ProviderContainer& container);
    ~KelvixStatusNotifier() override;

    // The last status the server gave in this session.
    std::optional<KelvixStatus> memo() const { return m_memo; }
    // Bumped by every evaluation; an answer of an older one is dropped.
    quint64 generation() const { return m_generation; }

signals:
    // An evaluation finished (with a value, the closed status or an error).
    void evaluated();

private:
    struct Inputs {
        bool hasAccess = false;
        bool loggedIn = false;
        bool offline = false;
        bool operator==(const Inputs&) const = default;
    };
    Inputs currentInputs() const;
    void reevaluate();
    QCoro::Task<void> evaluate(quint64 generation, bool offline);
    bool current(quint64 generation) const { return generation == m_generation; }
    // Keeps the last value through a reload or a failed one.
    void publishLoading();
    void publishFailure(const QString& error);
    void publishValue(KelvixStatus status);

    ProviderContainer& m_container;
    std::optional<KelvixStatus> m_memo;
    Inputs m_inputs;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<KelvixStatusNotifier> kelvixStatusProvider;

// The feature gate: tracking access and a status (the last known while a
// reload runs or after one failed) that is enabled with access.
using KelvixHealthGateNotifier = DerivedNotifier<bool>;
extern const Provider<KelvixHealthGateNotifier> kelvixShowHealthProvider;
bool kelvixGateOpen(const KittenTrackingState& tracking, const AsyncValue<KelvixStatus>& status);

// The screens show saved data: the gate is open and the app is offline.
extern const Provider<KelvixHealthGateNotifier> kelvixHealthShowingCachedProvider;

// One kitten's detail: online from the server (the cache refreshed), else
// from the cache. Signed out it fails "Not logged in" without reading the
// cache; offline with nothing cached "No cached kitten health data".
class KelvixKittenDetailNotifier : public StateNotifier<AsyncValue<KelvixKitten>> {
    Q_OBJECT
public:
    static inline const QString kNotLoggedIn = QStringLiteral("Not logged in");
    static inline const QString kNoCachedData = QStringLiteral("No cached kitten health data");

    KelvixKittenDetailNotifier(ProviderContainer& container, QString kittenId);
    ~KelvixKittenDetailNotifier() override;

    QString kittenId() const { return m_kittenId; }
    // Loads again (pull-to-refresh, after a weigh-in); the value stays shown
    // meanwhile.
    void invalidate();
    // Sign-out: the value goes and a load still running is dropped.
    void forget();

signals:
    void loaded();

private:
    QCoro::Task<void> load(quint64 generation);
    bool current(quint64 generation) const { return generation == m_generation; }

    ProviderContainer& m_container;
    QString m_kittenId;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A kitten's weekly summaries, newest first; follows the gate. Never fails:
// a closed gate gives an empty list, a failed request the cached list.
class KelvixHealthSummariesNotifier : public StateNotifier<AsyncValue<QList<KelvixHealthSummary>>> {
    Q_OBJECT
public:
    KelvixHealthSummariesNotifier(ProviderContainer& container, QString kittenId);
    ~KelvixHealthSummariesNotifier() override;

    QString kittenId() const { return m_kittenId; }
    void invalidate();
    void forget();

signals:
    void loaded();

private:
    QCoro::Task<void> load(quint64 generation);
    bool current(quint64 generation) const { return generation == m_generation; }

    ProviderContainer& m_container;
    QString m_kittenId;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Family<KelvixKittenDetailNotifier, QString> kelvixKittenDetailProvider;
extern const Family<KelvixHealthSummariesNotifier, QString> kelvixHealthSummaryHistoryProvider;

// Keeps every member of the two families alive until sign-out, which
// empties and releases them all.
class KelvixFamilyHolds : public QObject {
    Q_OBJECT
public:
    explicit KelvixFamilyHolds(ProviderContainer& container);

    FamilyRef<KelvixKittenDetailNotifier> detail(const QString& kittenId);
    FamilyRef<KelvixHealthSummariesNotifier> summaries(const QString& kittenId);
    int heldCount() const { return int(m_details.size() + m_summaries.size()); }
    // Empties every member and lets them go.
    void releaseAll();

private:
    ProviderContainer& m_container;
    QHash<QString, FamilyRef<KelvixKittenDetailNotifier>> m_details;
    QHash<QString, FamilyRef<KelvixHealthSummariesNotifier>> m_summaries;
};

extern const Provider<KelvixFamilyHolds> kelvixFamilyHoldsProvider;

// The members as every caller should take them: held until sign-out.
FamilyRef<KelvixKittenDetailNotifier> kelvixKittenDetail(ProviderContainer& container,
                                                         const QString& kittenId);
FamilyRef<KelvixHealthSummariesNotifier> kelvixHealthSummaryHistory(ProviderContainer& container,
                                                                    const QString& kittenId);
