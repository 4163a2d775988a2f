/*
 * Converts map points, zones and pets between JSON objects and plain value records, and decides
 * when a pet's vitals are worth showing. Reading goes through one RecordReader per object, which
 * supplies the defaults and raises the errors. Writing starts from the fields that are always
 * present, then adds the optional ones through the put helpers. The vitals predicates look only at
 * fields already parsed, with showVitalsUi combining the other two. The snap mode pair translates
 * between the enum and its wire text.
 */
#include "models/kitten_records.h"

#include "models/iso_time.h"
#include "models/record_reader.h"

#include <QJsonArray>

#include <cmath>

namespace {

// A JSON number kept as a whole number, truncated toward zero.
std::optional<qint64> optTruncated(const RecordReader& r, QStringView key) {
    // Reading through optNumber lets a fraction pass where optInteger would fail the record: 71.9
    // becomes 71 and -3.7 becomes -3.
    const auto value = r.optNumber(key);
    if (!value) return std::nullopt;
    return qint64(std::trunc(*value));
}

// An empty optional leaves its key out altogether instead of writing null, so a reader sees it as
// absent.
template <class T>
void put(QJsonObject& out, const char* key, const std::optional<T>& value) {
    if (value) out.insert(QLatin1String(key), *value);
}

// JSON has no date type, so a time travels as ISO text.
void putTime(QJsonObject& out, const char* key, const std::optional<QDateTime>& value) {
    if (value) out.insert(QLatin1String(key), isoDateTimeText(*value));
}

void putInteger(QJsonObject& out, const char* key, const std::optional<qint64>& value) {
    // Stored as a JSON double, which holds whole numbers exactly up to 2^53, far beyond
    // percentages and rates per minute.
    if (value) out.insert(QLatin1String(key), double(*value));
}

}  // namespace

GeoPoint GeoPoint::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    return GeoPoint{r.number(u"lat"), r.number(u"lng")};
}

QJsonObject GeoPoint::toJson() const {
    return QJsonObject{{QStringLiteral("lat"), lat}, {QStringLiteral("lng"), lng}};
}

GeofenceZone GeofenceZone::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    GeofenceZone zone;
    // Must be read before the id, which falls back to this name.
    zone.name = r.textOr(u"name", QString());
    // With "_id" "a1" and "id" "b2" the zone gets "a1"; with only the name "Garden" its id is
    // "Garden"; with none of the three the id stays empty and nothing is thrown.
    if (auto id = r.optText(u"_id"))
        zone.id = *id;
    else if (auto plain = r.optText(u"id"))
        zone.id = *plain;
    else
        zone.id = zone.name;
    // The text is kept as it came, without a check against the known types, so code that branches
    // on it needs a fallback.
    zone.type = r.textOr(u"type", QStringLiteral("neutral"));
    zone.polygon = r.list<GeoPoint>(u"polygon");
    // A zone that doesn't mention these flags counts as enabled and editable.
    zone.enabled = r.flag(u"enabled", true);
    zone.readOnly = r.flag(u"readOnly", false);
    zone.color = r.optText(u"color");
    return zone;
}

// The id goes out as "id" even if it came in as "_id"; fromJson finds it again through its second
// choice, so a round trip keeps it.
QJsonObject GeofenceZone::toJson() const {
    QJsonArray points;
    for (const GeoPoint& p : polygon) points.append(p.toJson());
    QJsonObject out{{QStringLiteral("id"), id},           {QStringLiteral("name"), name},
                    {QStringLiteral("type"), type},       {QStringLiteral("polygon"), points},
                    {QStringLiteral("enabled"), enabled}, {QStringLiteral("readOnly"), readOnly}};
    put(out, "color", color);
    return out;
}

TractivePet TractivePet::fromJson(const JsonNode& json) {
    const RecordReader r(json);
    TractivePet pet;
    // With neither key present the id ends up empty rather than failing the record.
    if (auto id = r.optText(u"id"))
        pet.id = *id;
    else
        pet.id = r.textOr(u"petId", QString());
    pet.trackerId = r.textOr(u"trackerId", QString());
    pet.name = r.textOr(u"name", QStringLiteral("Pet"));
    pet.displayName = r.optText(u"displayName");
    pet.customAvatarUrl = r.optText(u"customAvatarUrl");
    pet.tractiveProfilePictureId = r.optText(u"tractiveProfilePictureId");
    // Each coordinate is read on its own, so a pet may hold one without the other; check both
    // before using a position.
    pet.lat = r.optNumber(u"lat");
    pet.lng = r.optNumber(u"lng");
    pet.rawLat = r.optNumber(u"rawLat");
    pet.rawLng = r.optNumber(u"rawLng");
    pet.lastUpdateAt = r.optTime(u"lastUpdateAt");
    pet.lastSyncedAt = r.optTime(u"lastSyncedAt");
    pet.activityState = r.textOr(u"activityState", QStringLiteral("active"));
    pet.zoneId = r.optText(u"zoneId");
    pet.zoneName = r.optText(u"zoneName");
    pet.liveActive = r.flag(u"liveActive", false);
    pet.liveRequestedByName = r.optText(u"liveRequestedByName");
    pet.batteryPercent = r.optInteger(u"batteryPercent");
    pet.speed = r.optNumber(u"speed");
    // The has() test keeps "not reported" apart from "no". Calling flag() alone would turn a
    // missing key into false, and toJson would then write a state the server never sent.
    if (r.has(u"trackerOnline")) pet.trackerOnline = r.flag(u"trackerOnline", false);
    pet.trackerStatus = r.optText(u"trackerStatus");
    pet.trackerState = r.optText(u"trackerState");
    pet.trackerModelNumber = r.optText(u"trackerModelNumber");
    pet.trackerHwEdition = r.optText(u"trackerHwEdition");
    if (r.has(u"trackerCharging")) pet.trackerCharging = r.flag(u"trackerCharging", false);
    pet.dailyWalkMeters = r.optNumber(u"dailyWalkMeters");
    pet.dailyWalkDay = r.optText(u"dailyWalkDay");
    pet.supportsVitals = r.flag(u"supportsVitals", false);
    // Vitals and their ranges tolerate fractions and drop them, unlike the battery percentage
    // above.
    pet.heartRateBpm = optTruncated(r, u"heartRateBpm");
    pet.respiratoryRateRpm = optTruncated(r, u"respiratoryRateRpm");
    pet.heartRateStatus = r.optText(u"heartRateStatus");
    pet.respiratoryRateStatus = r.optText(u"respiratoryRateStatus");
    pet.heartRangeLower = optTruncated(r, u"heartRangeLower");
    pet.heartRangeUpper = optTruncated(r, u"heartRangeUpper");
    pet.respiratoryRangeLower = optTruncated(r, u"respiratoryRangeLower");
    pet.respiratoryRangeUpper = optTruncated(r, u"respiratoryRangeUpper");
    pet.vitalsFetchedAt = r.optTime(u"vitalsFetchedAt");
    return pet;
}

// Uses the same keys as fromJson, so the result can be parsed back. A field added to the record
// has to be added in both places, or it is lost on the way through.
QJsonObject TractivePet::toJson() const {
    QJsonObject out{{QStringLiteral("id"), id},
                    {QStringLiteral("trackerId"), trackerId},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("activityState"), activityState},
                    {QStringLiteral("liveActive"), liveActive},
                    {QStringLiteral("supportsVitals"), supportsVitals}};
    put(out, "displayName", displayName);
    put(out, "customAvatarUrl", customAvatarUrl);
    put(out, "tractiveProfilePictureId", tractiveProfilePictureId);
    put(out, "lat", lat);
    put(out, "lng", lng);
    put(out, "rawLat", rawLat);
    put(out, "rawLng", rawLng);
    putTime(out, "lastUpdateAt", lastUpdateAt);
    putTime(out, "lastSyncedAt", lastSyncedAt);
    put(out, "zoneId", zoneId);
    put(out, "zoneName", zoneName);
    put(out, "liveRequestedByName", liveRequestedByName);
    putInteger(out, "batteryPercent", batteryPercent);
    put(out, "speed", speed);
    put(out, "trackerOnline", trackerOnline);
    put(out, "trackerStatus", trackerStatus);
    put(out, "trackerState", trackerState);
    put(out, "trackerModelNumber", trackerModelNumber);
    put(out, "trackerHwEdition", trackerHwEdition);
    put(out, "trackerCharging", trackerCharging);
    put(out, "dailyWalkMeters", dailyWalkMeters);
    put(out, "dailyWalkDay", dailyWalkDay);
    putInteger(out, "heartRateBpm", heartRateBpm);
    putInteger(out, "respiratoryRateRpm", respiratoryRateRpm);
    put(out, "heartRateStatus", heartRateStatus);
    put(out, "respiratoryRateStatus", respiratoryRateStatus);
    putInteger(out, "heartRangeLower", heartRangeLower);
    putInteger(out, "heartRangeUpper", heartRangeUpper);
    putInteger(out, "respiratoryRangeLower", respiratoryRangeLower);
    putInteger(out, "respiratoryRangeUpper", respiratoryRangeUpper);
    putTime(out, "vitalsFetchedAt", vitalsFetchedAt);
    return out;
}

// A status that is present but empty counts as no status.
bool TractivePet::hasVitalsStatus() const {
    return (heartRateStatus && !heartRateStatus->isEmpty()) ||
           (respiratoryRateStatus && !respiratoryRateStatus->isEmpty());
}

bool TractivePet::isVitalsBaselineCalculating() const {
    static const QString kCalculating = QStringLiteral("CALCULATING_BASELINE");
    // Comparing an empty optional with a text yields false, so a missing status needs no separate
    // test.
    return supportsVitals &&
           (heartRateStatus == kCalculating || respiratoryRateStatus == kCalculating);
}

bool TractivePet::showVitalsUi() const {
    // A rate of 0 is not treated as a reading. With both rates 0 and no status the vitals stay
    // hidden; a heart rate of 1, or any non-empty status, shows them, but only if the tracker
    // supports vitals.
    return supportsVitals && ((heartRateBpm && *heartRateBpm >= 1) ||
                              (respiratoryRateRpm && *respiratoryRateRpm >= 1) ||
                              isVitalsBaselineCalculating() || hasVitalsStatus());
}

KittenMapHomeSnapMode kittenMapHomeSnapModeFromWire(const QString& text) {
    // The match is exact and case-sensitive: "Off" gives the default mode, as do "default" and an
    // empty text.
    if (text == QLatin1String("off")) return KittenMapHomeSnapMode::off;
    if (text == QLatin1String("stale_only")) return KittenMapHomeSnapMode::staleOnly;
    return KittenMapHomeSnapMode::defaultSnap;
}

QString kittenMapHomeSnapModeWire(KittenMapHomeSnapMode mode) {
    // There is no default label, so compilers that check enum switches can warn when a new mode is
    // not handled here.
    switch (mode) {
        case KittenMapHomeSnapMode::off:
            return QStringLiteral("off");
        case KittenMapHomeSnapMode::staleOnly:
            return QStringLiteral("stale_only");
        case KittenMapHomeSnapMode::defaultSnap:
            break;
    }
    return QStringLiteral("default");
}
