#pragma once
// What keeps the cats' live map current while it is on screen: the pet
// refresh period (3 s while a cat is live or frequent refresh is on, else
// 14 s), the watch tier the server is told ("map", "live", or "idle" while
// another page covers the map), the wait for a live collar's first fix
// (with a 90 s time-out toast), the trails behind live cats and when the
// map should frame the cats. Timers run on the injectable clock; nothing
// here draws.

#include "core/base/providers.h"
#include "models/kitten_records.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>

#include <memory>
#include <optional>
#include <unordered_map>

class AppTimer;
struct KittenTrackingState;

class KittenLiveTracking : public QObject {
    Q_OBJECT
public:
    static constexpr int kLiveRefreshMs = 3000;
    static constexpr int kCalmRefreshMs = 14000;
    static constexpr int kGpsPollMs = 3000;
    static constexpr int kFixWaitMs = 90000;
    // A fix younger than this needs no wait when live mode starts.
    static constexpr qint64 kRecentFixSecs = 600;
    // A trail point is added only for a move of more than this.
    static constexpr double kTrailMinMoveMetres = 2;
    static constexpr int kTrailCap = 600;

    static constexpr int kNextPushedRoute = -1;
    // `routeId`: the map's route in the app's navigator, whose covering and
    // uncovering pause and resume the map (0: not followed;
    // kNextPushedRoute: the route pushed next).
    KittenLiveTracking(ProviderContainer& container, int routeId, QObject* parent = nullptr);
    ~KittenLiveTracking() override;

    // After the map's first frame: tier "map", zones, pets, refresh timer.
    void start();

    bool active() const { return m_active; }
    bool frequentRefresh() const { return m_frequent; }
    void toggleFrequentRefresh();
    // The period of the running refresh timer, 0 when none runs.
    int refreshPeriodMs() const;
    bool gpsPolling() const;

    // Turns a cat's live mode on or off, with the wait for its first fix.
    QCoro::Task<void> setPetLive(QString petId, bool on);
    bool isWaiting(const QString& petId) const { return m_waitingSince.contains(petId); }
    bool anyWaiting() const { return !m_waitingSince.isEmpty(); }
    const QHash<QString, QList<GeoPoint>>& trails() const { return m_trails; }

    // Another page covers the map / the map is on top again.
    void pause();
    void resume();
    // Leaving the map: no rebuild follows.
    void pauseSilently();

    // Adds `point` to `trail` when it lies more than the minimum move from
    // the last point, dropping the oldest beyond the cap. True when added.
    static bool appendTrailPoint(QList<GeoPoint>& trail, GeoPoint point);
    static bool liveIdsEqual(const QList<TractivePet>& a, const QList<TractivePet>& b);
    bool trailsNeedRepaint(const QList<TractivePet>& previous,
                           const QList<TractivePet>& next) const;

signals:
    // What the map shows changed (trails, waiting badge, live banner).
    void changed();
    void activeChanged();
    // Frame the cats after the next frame.
    void frameRequested();

private:
    const KittenTrackingState& trackingState() const;
    void updateWatchTier();
    void startMapRefreshTimer();
    void refreshPets();
    void beginWait(const TractivePet& pet);
    void clearWait(const QString& petId);
    void startPolling();
    bool hasRecentFix(const TractivePet& pet) const;
    bool hasFreshLiveGps(const TractivePet& pet) const;
    void onFixTimedOut(const QString& petId);
    void checkLiveGpsUpdates(const QList<TractivePet>& pets);
    void syncTrails(const QList<TractivePet>& pets);
    void onState(const KittenTrackingState& before, const KittenTrackingState& after);
    void onLifecycle(int before, int now);

    ProviderContainer& m_container;
    int m_routeId = 0;
    bool m_started = false;
    bool m_active = true;
    bool m_frequent = false;
    bool m_initialFitDone = false;
    bool m_fittedWithZones = false;
    bool m_awayFromView = false;
    QHash<QString, QList<GeoPoint>> m_trails;
    QHash<QString, QDateTime> m_waitingSince;
    QHash<QString, std::optional<QDateTime>> m_baselineFix;
    std::unordered_map<QString, std::unique_ptr<AppTimer>> m_waitTimers;
    std::unique_ptr<AppTimer> m_pollTimer;
    std::unique_ptr<AppTimer> m_refreshTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
