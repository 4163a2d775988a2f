#pragma once
// The one owner of the pet tracking state. It starts from the cache the
// start-up preload read, asks the server whether tracking is on and allowed
// for this user, loads the settings, the pets and the zones, keeps the pets
// current from "tractive:update", tells the server how closely the client
// watches (a heartbeat every 45 s while not idle), switches a collar's live
// tracking and keeps the offline cache. Every other view changes the pets,
// zones and settings through its commands.
//
// Signing out empties the state and erases the cache; signing in (or coming
// back online) refreshes.

#include "core/base/providers.h"
#include "core/location/kitten_tracking_state.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <optional>

class AppTimer;
class JsonNode;
struct SessionState;

class KittenTrackingNotifier : public StateNotifier<KittenTrackingState> {
    Q_OBJECT
public:
    static constexpr int kHeartbeatMs = 45000;
    static constexpr int kRetryMs = 8000;
    static constexpr int kZoneRetryMs = 20000;

    explicit KittenTrackingNotifier(ProviderContainer& container);
    // A notifier that never talks to the server: screens' tests set its
    // state with replace().
    explicit KittenTrackingNotifier(KittenTrackingState initial);
    ~KittenTrackingNotifier() override;

    // Returns once the state is usable: after the running refresh, at once
    // when it is loaded (with pets, or without access), else after a refresh.
    QCoro::Task<void> ensureLoaded();
    // Reloads only the pets; applies meaningful changes. Never throws.
    QCoro::Task<void> refreshPets();
    // "idle", "home", "map" or "live": sends a heartbeat at once and every
    // 45 s until the next tier, unless the tier is "idle".
    void setWatchTier(const QString& tier, const QStringList& liveTrackerIds = {});
    QString watchTier() const { return m_tier; }
    QStringList watchLiveTrackerIds() const { return m_liveTrackerIds; }
    // A tick that comes while a watch call is unanswered is skipped.
    bool watchCallInFlight() const { return m_heartbeatInFlight; }
    // Switches live tracking at once and keeps the server's answer; restores
    // the pet when the request fails. False when refused or failed; a second
    // switch for the same pet while one runs is refused.
    QCoro::Task<bool> setPetLive(QString petId, bool enabled);
    // The path of a pet's photo on the own server.
    static QString petAvatarPath(const QString& petId);
    // The avatar path of a pet that has a picture (its own or the collar
    // maker's), empty for one without: rows then show the initial.
    static QString petPhotoPath(const TractivePet& pet);

    // Zone and settings commands.
    // The number of zones now known, or none without access or when the
    // load failed while no zones were known. Unforced loads share the one
    // running; a forced one always asks the server (and the vendor) again.
    QCoro::Task<std::optional<int>> loadGeofences(bool force = false);
    // True once saved; fewer than 3 points send nothing and give false.
    QCoro::Task<bool> saveHouseGeofence(QList<GeoPoint> points);
    QCoro::Task<bool> clearHouseGeofence();
    // Never throws; failures are silent.
    QCoro::Task<void> snooze(std::optional<int> minutes, bool untilToday = false);
    // Applies the change at once; when the server refuses it, a full refresh
    // brings the server's values back.
    QCoro::Task<void> patchSettings(QJsonObject partial);

    // Replaces the state without the server (tests of the views).
    void replace(KittenTrackingState next) { setState(std::move(next)); }

    // The merge rules, shared with the tests.
    static QList<TractivePet> mergePetGaps(const QList<TractivePet>& current,
                                           const QList<TractivePet>& incoming);
    static bool petsMeaningfullyChanged(const QList<TractivePet>& current,
                                        const QList<TractivePet>& incoming);
    static QList<GeofenceZone> mergeGeofenceZonesAfterLoad(const QList<GeofenceZone>& loaded,
                                                           const QList<GeofenceZone>& current);

signals:
    // A full refresh started through the schedule ended (either way).
    void refreshEnded();
    // The zone load `loadId` ended with this count (-1: none).
    void geofenceLoadEnded(quint64 loadId, int count);

private:
    static KittenTrackingState preloadedState();
    bool signedInOnline() const;
    void onSession(const SessionState& previous, const SessionState& next);
    void subscribe();
    void unsubscribe();
    void scheduleRefresh();
    QCoro::Task<void> refreshAll();
    void scheduleRetry();
    void onTractiveUpdate(const JsonNode& payload);
    void sendWatchHeartbeat();
    QCoro::Task<void> heartbeat(QString tier, QStringList ids);
    void saveCache();
    void clearCache();
    QCoro::Task<std::optional<int>> runGeofenceLoad(quint64 loadId, bool force);
    void scheduleGeofenceRetry();
    void replaceHouseZone(const std::optional<GeofenceZone>& zone);

    ProviderContainer* m_container = nullptr;
    std::unique_ptr<AppTimer> m_heartbeatTimer;
    std::unique_ptr<AppTimer> m_retryTimer;
    std::unique_ptr<AppTimer> m_zoneRetryTimer;
    QMetaObject::Connection m_subscription;
    // The scheduled full refresh in flight (0: none).
    quint64 m_refreshFlight = 0;
    quint64 m_nextRefreshFlight = 0;
    // The unforced zone load in flight (0: none).
    quint64 m_zoneFlight = 0;
    quint64 m_nextZoneFlight = 0;
    // Grows at every sign-out: an answer for an earlier session is dropped.
    quint64 m_sessionEpoch = 0;
    QString m_tier = QStringLiteral("idle");
    QStringList m_liveTrackerIds;
    bool m_heartbeatInFlight = false;
    // A tier set while a heartbeat was in the air, sent when it lands.
    bool m_heartbeatOwed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<KittenTrackingNotifier> kittenTrackingProvider;
