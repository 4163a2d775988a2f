/*
 * Turns the tracking state into a JSON object for offline use and back again, and finds a pet by
 * id. Encoder and decoder work as a pair: both must use the same key texts, because a key that
 * only one of them knows is lost on the way. The decoder filters pets and zones, so a round trip
 * can return fewer than went in.
 */
#include "core/location/kitten_tracking_state.h"

#include "models/record_reader.h"

#include <QJsonArray>

// The pointer leads into this state's own list, so it must not outlive the state or a change to
// `pets`.
const TractivePet* KittenTrackingState::pet(const QString& id) const {
    for (const TractivePet& p : pets)
        if (p.id == id) return &p;
    return nullptr;
}

QJsonObject encodeKittenTrackingCache(const KittenTrackingState& state) {
    QJsonArray pets;
    for (const TractivePet& pet : state.pets) pets.append(pet.toJson());
    QJsonArray zones;
    for (const GeofenceZone& zone : state.geofences) zones.append(zone.toJson());
    return QJsonObject{
        {QStringLiteral("serverEnabled"), state.serverEnabled},
        {QStringLiteral("hasAccess"), state.hasAccess},
        {QStringLiteral("trackingEnabled"), state.trackingEnabled},
        {QStringLiteral("homeCardEnabled"), state.homeCardEnabled},
        {QStringLiteral("geofenceAlertsEnabled"), state.geofenceAlertsEnabled},
        {QStringLiteral("geofenceAlertsLiveOnly"), state.geofenceAlertsLiveOnly},
        {QStringLiteral("hideActivityCard"), state.hideActivityCard},
        {QStringLiteral("mapUseRawGps"), state.mapUseRawGps},
        {QStringLiteral("mapHomeSnapMode"), kittenMapHomeSnapModeWire(state.mapHomeSnapMode)},
        {QStringLiteral("pets"), pets},
        {QStringLiteral("geofences"), zones},
    };
}

KittenTrackingState decodeKittenTrackingCache(const QJsonObject& cache) {
    const RecordReader r(JsonNode::fromQJson(cache));
    KittenTrackingState state;
    for (const TractivePet& pet : r.list<TractivePet>(u"pets"))
        if (!pet.id.isEmpty() && !pet.trackerId.isEmpty()) state.pets.append(pet);
    for (const GeofenceZone& zone : r.list<GeofenceZone>(u"geofences"))
        if (!zone.id.isEmpty() && !zone.name.isEmpty()) state.geofences.append(zone);
    // The fallbacks equal the struct's defaults; without the first two flags, gatesOpen() stays
    // false.
    state.serverEnabled = r.flag(u"serverEnabled", false);
    state.hasAccess = r.flag(u"hasAccess", false);
    state.trackingEnabled = r.flag(u"trackingEnabled", true);
    state.homeCardEnabled = r.flag(u"homeCardEnabled", true);
    state.geofenceAlertsEnabled = r.flag(u"geofenceAlertsEnabled", true);
    state.geofenceAlertsLiveOnly = r.flag(u"geofenceAlertsLiveOnly", false);
    state.hideActivityCard = r.flag(u"hideActivityCard", false);
    state.mapUseRawGps = r.flag(u"mapUseRawGps", false);
    state.mapHomeSnapMode =
        kittenMapHomeSnapModeFromWire(r.textOr(u"mapHomeSnapMode", QStringLiteral("default")));
    // Set even for an empty cache object, so showHomeCardLoading() then depends on `refreshing`
    // alone.
    state.loaded = true;
    return state;
}
