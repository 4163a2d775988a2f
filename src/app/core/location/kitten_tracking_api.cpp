/*
 * Turns the pet tracking's server calls into coroutines that send one request and hand back typed
 * records. Each call builds its path below one base, awaits the shared ApiClient and, where the
 * answer matters, passes the body through bodyOf() to a reader. Nothing is kept between calls and
 * no error is caught here, so retries, merging and caching are up to the callers. Time limits are
 * set per request where a call needs its own.
 */
#include "core/location/kitten_tracking_api.h"

#include "core/net/api_client.h"
#include "models/json/json_text.h"
#include "models/kelvix_models.h"
#include "models/record_reader.h"

#include <QJsonArray>

namespace {

const QString kBase = QStringLiteral("/api/tractive");

// An empty or blank body becomes a JSON null instead of going to the parser, so the caller's
// reader decides what an answer without content means.
JsonNode bodyOf(const ApiResponse& response) {
    if (response.bytes.trimmed().isEmpty()) return JsonNode::null();
    return parseJsonText(response.bytes);
}

// `tail` is appended as it stands and brings its own leading slash; only the id is encoded.
// Encoding the whole path would turn its separators into text.
QString petPath(const QString& petId, const char* tail) {
    return kBase + QStringLiteral("/pets/") + ApiClient::pathSegment(petId) + QLatin1String(tail);
}

// The type is checked before the value, so 1 or "true" reads as false, just like a missing key.
// Access is therefore not granted by an answer of the wrong type.
bool literalTrue(const JsonNode& body, QStringView key) {
    const JsonNode* value = body.find(key);
    return value && value->isBool() && value->toBool();
}

}  // namespace

// The fallbacks repeat the member initialisers of the struct, so that an answer without a key
// gives the same setting as a default object. Change both together.
KittenTrackingSettings KittenTrackingSettings::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    KittenTrackingSettings s;
    s.trackingEnabled = r.flag(u"trackingEnabled", true);
    s.homeCardEnabled = r.flag(u"homeCardEnabled", true);
    s.geofenceAlertsEnabled = r.flag(u"geofenceAlertsEnabled", true);
    s.geofenceAlertsLiveOnly = r.flag(u"geofenceAlertsLiveOnly", false);
    s.hideActivityCard = r.flag(u"hideActivityCard", false);
    s.mapUseRawGps = r.flag(u"mapUseRawGps", false);
    s.mapHomeSnapMode =
        kittenMapHomeSnapModeFromWire(r.textOr(u"mapHomeSnapMode", QStringLiteral("default")));
    s.alertSnoozeUntil = r.optTime(u"alertSnoozeUntil");
    return s;
}

namespace KittenTrackingApi {

// Reads the two flags straight from the node and not through RecordReader, so a flag of the wrong
// type counts as off instead of failing the call.
QCoro::Task<Status> status(ApiClient* api) {
    auto request = api->get(kBase + QStringLiteral("/status"));
    const ApiResponse response = co_await std::move(request);
    const JsonNode body = bodyOf(response);
    co_return Status{literalTrue(body, u"enabled"), literalTrue(body, u"access")};
}

QCoro::Task<KittenTrackingSettings> settings(ApiClient* api) {
    auto request = api->get(kBase + QStringLiteral("/me/settings"));
    const ApiResponse response = co_await std::move(request);
    co_return KittenTrackingSettings::fromJson(bodyOf(response));
}

QCoro::Task<QList<TractivePet>> pets(ApiClient* api) {
    auto request = api->get(kBase + QStringLiteral("/pets"));
    const ApiResponse response = co_await std::move(request);
    co_return RecordReader(bodyOf(response)).list<TractivePet>(u"pets");
}

// `tier` and the ids are sent as given. They are taken by value because a coroutine keeps its own
// copy of such parameters while it waits; a reference could dangle by then.
QCoro::Task<void> watch(ApiClient* api, QString tier, QStringList liveTrackerIds) {
    ApiRequest request = ApiRequest::make(
        "POST", kBase + QStringLiteral("/watch"),
        QJsonObject{
            {QStringLiteral("tier"), tier},
            {QStringLiteral("liveTrackerIds"), QJsonArray::fromStringList(liveTrackerIds)}});
    // The notifier sends no new heartbeat while one is in flight, so short limits of 10 s each for
    // connecting and receiving keep a stalled one from blocking the next for long.
    request.connectTimeout = std::chrono::milliseconds(kWatchLimitMs);
    request.receiveTimeout = std::chrono::milliseconds(kWatchLimitMs);
    auto sending = api->send(std::move(request));
    co_await std::move(sending);
}

QCoro::Task<std::optional<TractivePet>> setLive(ApiClient* api, QString petId, bool enabled) {
    ApiRequest request = ApiRequest::make("POST", petPath(petId, "/live"),
                                          QJsonObject{{QStringLiteral("enabled"), enabled}});
    // Only the wait for the answer is extended, to 45 s; the connection limit is left as the
    // request has it.
    request.receiveTimeout = std::chrono::milliseconds(kSlowReceiveMs);
    auto sending = api->send(std::move(request));
    const ApiResponse response = co_await std::move(sending);
    co_return RecordReader(bodyOf(response)).optRecord<TractivePet>(u"pet");
}

// A forced load differs in two ways that belong together: it adds refresh=1 and waits up to 90 s
// for the answer instead of 12 s.
QCoro::Task<QList<GeofenceZone>> geofences(ApiClient* api, bool force) {
    ApiRequest request = ApiRequest::make("GET", kBase + QStringLiteral("/geofences"));
    if (force) request.query.addQueryItem(QStringLiteral("refresh"), QStringLiteral("1"));
    request.receiveTimeout =
        std::chrono::milliseconds(force ? kZonesForcedReceiveMs : kZonesReceiveMs);
    auto sending = api->send(std::move(request));
    const ApiResponse response = co_await std::move(sending);
    co_return RecordReader(bodyOf(response)).list<GeofenceZone>(u"zones");
}

// Replaces the house zone's outline with the given corners, kept in their order since that order
// draws the outline. No minimum number of corners is checked here.
QCoro::Task<std::optional<GeofenceZone>> saveHouseGeofence(ApiClient* api, QList<GeoPoint> points) {
    QJsonArray polygon;
    for (const GeoPoint& p : points) polygon.append(p.toJson());
    auto request = api->put(kBase + QStringLiteral("/house-geofence"),
                            QJsonObject{{QStringLiteral("polygon"), polygon}});
    const ApiResponse response = co_await std::move(request);
    const JsonNode body = bodyOf(response);
    // `zone` points into `body`, so `body` has to stay a named local until the record has been
    // read.
    const JsonNode* zone = body.find(u"zone");
    if (!zone || !zone->isObject()) co_return std::nullopt;
    co_return RecordReader::nested(u"zone", [&] { return GeofenceZone::fromJson(*zone); });
}

QCoro::Task<void> clearHouseGeofence(ApiClient* api) {
    auto request = api->del(kBase + QStringLiteral("/house-geofence"));
    // The answer is not read, but the call is still awaited so that a failed request throws to the
    // caller.
    co_await std::move(request);
}

// Shared by the patch and delete calls, so both encode a zone id in the same way.
QString geofencePath(const QString& zoneId) {
    return kBase + QStringLiteral("/geofences/") + ApiClient::pathSegment(zoneId);
}

QJsonArray polygonJson(const QList<GeoPoint>& points) {
    QJsonArray polygon;
    for (const GeoPoint& p : points) polygon.append(p.toJson());
    return polygon;
}

QCoro::Task<void> createGeofence(ApiClient* api, QJsonObject body) {
    auto request = api->post(kBase + QStringLiteral("/geofences"), body);
    co_await std::move(request);
}

QCoro::Task<void> patchGeofence(ApiClient* api, QString zoneId, QJsonObject body) {
    auto request = api->patch(geofencePath(zoneId), body);
    co_await std::move(request);
}

QCoro::Task<void> deleteGeofence(ApiClient* api, QString zoneId) {
    auto request = api->del(geofencePath(zoneId));
    co_await std::move(request);
}

// Both keys are optional and independent: 30 minutes sends {"minutes":30}, `untilToday` sends
// {"until":"today"}, and with neither the body is an empty object. The end time comes from the
// server's answer and is not worked out from the local clock.
QCoro::Task<std::optional<QDateTime>> snooze(ApiClient* api, std::optional<int> minutes,
                                             bool untilToday) {
    QJsonObject body;
    if (untilToday) body.insert(QStringLiteral("until"), QStringLiteral("today"));
    if (minutes) body.insert(QStringLiteral("minutes"), *minutes);
    auto request = api->post(kBase + QStringLiteral("/me/alerts/snooze"), body);
    const ApiResponse response = co_await std::move(request);
    co_return RecordReader(bodyOf(response)).optTime(u"alertSnoozeUntil");
}

// Just the keys in `partial` are sent, so a caller can change one setting without knowing the
// others.
QCoro::Task<void> patchSettings(ApiClient* api, QJsonObject partial) {
    auto request = api->patch(kBase + QStringLiteral("/me/settings"), partial);
    co_await std::move(request);
}

// Gathers the walked metres by pet id. An answer without "pets" gives an empty map, while a value
// that is not a list is refused.
QCoro::Task<KittenDailyWalkAnswer> dailyWalk(ApiClient* api, int offsetMinutes) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("offsetMinutes"), QString::number(offsetMinutes));
    auto request = api->get(kBase + QStringLiteral("/pets/daily-walk"), query);
    const ApiResponse response = co_await std::move(request);
    const RecordReader r(bodyOf(response));
    KittenDailyWalkAnswer answer;
    answer.day = r.optText(u"day");
    const JsonNode* list = r.value(u"pets");
    if (list) {
        if (!list->isArray()) RecordReader::fail(u"pets", QStringLiteral("must be a list"));
        for (const JsonNode& item : list->items()) {
            const RecordReader entry(item);
            const auto petId = entry.optText(u"petId");
            // An entry without an id cannot be assigned to a pet and is skipped; the others still
            // count. If an id comes twice, the later entry replaces the earlier one.
            if (!petId) continue;
            answer.metersByPetId.insert(*petId, entry.number(u"distanceMeters"));
        }
    }
    co_return answer;
}

QCoro::Task<QList<KittenVitalsDay>> vitalsHistory(ApiClient* api, QString petId) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("days"), QString::number(kVitalsHistoryDays));
    auto request = api->get(petPath(petId, "/vitals/history"), query);
    const ApiResponse response = co_await std::move(request);
    // RecordReader refuses anything but an object, and list() anything but
    // a list of day objects; one unreadable day fails the whole answer.
    co_return RecordReader(bodyOf(response)).list<KittenVitalsDay>(u"days");
}

// Builds the path without sending anything; the caller makes the request for the picture.
QString petAvatarPath(const QString& petId) {
    return petPath(petId, "/avatar");
}

}  // namespace KittenTrackingApi
