#pragma once
// The pet tracking's REST calls under "/api/tractive/". Answers are read from
// the raw bytes with the strict reader. A failed request throws the HTTP
// client's ApiError; an answer of the wrong shape throws RecordParseError.
// Pet ids from the server go into paths as one percent-encoded segment, so
// an id holding "/", "?" or "#" still names its own pet.

#include "models/kitten_records.h"

struct KittenVitalsDay;

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <optional>

class ApiClient;

// The user's tracking settings as the server answers them.
struct KittenTrackingSettings {
    bool trackingEnabled = true;
    bool homeCardEnabled = true;
    bool geofenceAlertsEnabled = true;
    bool geofenceAlertsLiveOnly = false;
    bool hideActivityCard = false;
    bool mapUseRawGps = false;
    KittenMapHomeSnapMode mapHomeSnapMode = KittenMapHomeSnapMode::defaultSnap;
    // None when the answer holds no (or a null) "alertSnoozeUntil".
    std::optional<QDateTime> alertSnoozeUntil{};

    static KittenTrackingSettings fromJson(const JsonNode& json);
};

struct KittenDailyWalkAnswer {
    QMap<QString, double> metersByPetId;
    std::optional<QString> day;
};

namespace KittenTrackingApi {

// Limits of the watch heartbeat, the slow vendor calls and the zone loads.
inline constexpr int kWatchLimitMs = 10000;
inline constexpr int kSlowReceiveMs = 45000;
inline constexpr int kZonesReceiveMs = 12000;
inline constexpr int kZonesForcedReceiveMs = 90000;

struct Status {
    bool enabled = false;
    bool access = false;
};

// "enabled" and "access" count only as the literal true.
QCoro::Task<Status> status(ApiClient* api);
QCoro::Task<KittenTrackingSettings> settings(ApiClient* api);
// "pets"; a missing list is empty.
QCoro::Task<QList<TractivePet>> pets(ApiClient* api);
QCoro::Task<void> watch(ApiClient* api, QString tier, QStringList liveTrackerIds);
// The answer's "pet", or none when it is missing or null.
QCoro::Task<std::optional<TractivePet>> setLive(ApiClient* api, QString petId, bool enabled);
// "zones"; a missing list is empty. A forced load asks the vendor again.
QCoro::Task<QList<GeofenceZone>> geofences(ApiClient* api, bool force);
// The answer's "zone" when it is an object.
QCoro::Task<std::optional<GeofenceZone>> saveHouseGeofence(ApiClient* api, QList<GeoPoint> points);
QCoro::Task<void> clearHouseGeofence(ApiClient* api);
// The household's own zones; the answers are not read. The zone id goes
// into the path as one segment: a zone named "a/b" or "a?b" is still itself.
QCoro::Task<void> createGeofence(ApiClient* api, QJsonObject body);
QCoro::Task<void> patchGeofence(ApiClient* api, QString zoneId, QJsonObject body);
QCoro::Task<void> deleteGeofence(ApiClient* api, QString zoneId);
QString geofencePath(const QString& zoneId);
// {"lat", "lng"} per corner, in order.
QJsonArray polygonJson(const QList<GeoPoint>& points);
// The snooze end the server answers with, or none when it has none.
QCoro::Task<std::optional<QDateTime>> snooze(ApiClient* api, std::optional<int> minutes,
                                             bool untilToday);
QCoro::Task<void> patchSettings(ApiClient* api, QJsonObject partial);
QCoro::Task<KittenDailyWalkAnswer> dailyWalk(ApiClient* api, int offsetMinutes);

// The collar vitals of the last seven days ("days"; missing or null is
// empty), oldest first as the server gives them.
inline constexpr int kVitalsHistoryDays = 7;
QCoro::Task<QList<KittenVitalsDay>> vitalsHistory(ApiClient* api, QString petId);

// "/api/tractive/pets/<id>/avatar", the id encoded as one segment.
QString petAvatarPath(const QString& petId);

}  // namespace KittenTrackingApi
