/*
 * Reconciles a pet's two positions, the server's and the collar's own, into one display position
 * and derives a zone, label, colour and badges from it. kittenMapDisplayCoords picks the position,
 * kittenZoneForPet passes it to resolveKittenZoneAt, and kittenPetZoneUi builds text and colours
 * from the result. The ghost-snap test overrides the user's settings on the way and also
 * suppresses the badges. The shared state is a mutex-guarded cache of enabled zone lists.
 */
#include "core/location/kitten_zones.h"

#include "core/base/prefs.h"
#include "l10n/app_localizations.h"
#include "l10n/text_pair.h"

#include <QMutex>

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <memory>

namespace {
namespace ZoneTexts {
const TextPair house{"House", "Ház"};
const TextPair outside{"Outside zones", "Zónán kívül"};
const TextPair sleeping{"Sleeping", "Alszik"};
const TextPair resting{"Resting", "Pihen"};
const TextPair active{"Active", "Aktív"};
}  // namespace ZoneTexts

const QString kHouseZoneId = QStringLiteral("house:main");
const QString kServerOutsideName = QStringLiteral("Outside zones");
// Five minutes. A resting or sleeping pet's far-off fix must be younger than this to overrule the
// server's position.
constexpr qint64 kFreshFixMs = 300'000;
// Thirty minutes. In staleOnly mode a fix this old gives way to the server's position whatever the
// pet's state, unless the ghost-snap test has already chosen the collar's fix.
constexpr qint64 kStaleFixMs = 1'800'000;
constexpr double kGhostSnapMetres = 80;

bool isHouseName(const QString& name) {
    return name == QLatin1String("House") || name == QLatin1String("In House");
}

// The higher number wins where zones overlap. Danger is tested first, so a house zone of type
// danger ranks 3, not 2.
int resolveTier(const GeofenceZone& zone) {
    if (zone.type == QLatin1String("danger")) return 3;
    if (zone.id == kHouseZoneId || isHouseName(zone.name)) return 2;
    return 1;
}

// Shoelace sum in square degrees, good for ranking zones but not a real area. j starts at the last
// vertex to close the ring, and abs removes the sign that the winding gives: a square of side 2
// sums to 8 or -8 and yields 4. Infinity puts a shape without an area last.
double polygonArea(const QList<GeoPoint>& polygon) {
    if (polygon.size() < 3) return std::numeric_limits<double>::infinity();
    double sum = 0;
    for (qsizetype i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        sum += (polygon[j].lng + polygon[i].lng) * (polygon[j].lat - polygon[i].lat);
    return std::abs(sum) / 2;
}

bool isSafeOrLabel(const GeofenceZone& zone) {
    return zone.type == QLatin1String("safe") || zone.type == QLatin1String("label");
}

std::optional<GeoPoint> rawPosition(const TractivePet& pet) {
    const auto lat = pet.rawLat ? pet.rawLat : pet.lat;
    const auto lng = pet.rawLng ? pet.rawLng : pet.lng;
    if (!lat || !lng) return std::nullopt;
    return GeoPoint{*lat, *lng};
}

std::optional<GeoPoint> serverPosition(const TractivePet& pet) {
    if (!pet.lat || !pet.lng) return std::nullopt;
    return GeoPoint{*pet.lat, *pet.lng};
}

// A missing timestamp gives nullopt, which callers count neither as fresh nor as stale. A
// timestamp later than now gives a negative age, which counts as fresh.
std::optional<qint64> fixAgeMs(const TractivePet& pet, const QDateTime& now) {
    if (!pet.lastUpdateAt || !pet.lastUpdateAt->isValid()) return std::nullopt;
    return pet.lastUpdateAt->msecsTo(now);
}

bool restingOrSleeping(const TractivePet& pet) {
    return pet.activityState == QLatin1String("resting") ||
           pet.activityState == QLatin1String("sleeping");
}

// The id is tried over the whole list before the name, so a renamed zone is still found and an
// unknown id can still match by name. Zones that are switched off match too, because this walks
// the caller's list and not the enabled one.
std::optional<GeofenceZone> zoneFromServerFields(const TractivePet& pet,
                                                 const QList<GeofenceZone>& zones) {
    if (pet.zoneId) {
        for (const auto& zone : zones)
            if (zone.id == *pet.zoneId) return zone;
    }
    if (pet.zoneName && !pet.zoneName->isEmpty() && *pet.zoneName != kServerOutsideName) {
        for (const auto& zone : zones)
            if (zone.name == *pet.zoneName) return zone;
    }
    return std::nullopt;
}
}  // namespace

// Distance on the WGS-84 ellipsoid by Vincenty's inverse formula, in
// metres; 0 when it does not converge (nearly antipodal points).
double kittenVincentyMetres(double lat1, double lng1, double lat2, double lng2) {
    constexpr double a = 6378137.0;
    constexpr double f = 1 / 298.257223563;
    constexpr double b = (1 - f) * a;
    constexpr double rad = M_PI / 180;
    const double L = (lng2 - lng1) * rad;
    // Reduced latitudes place the points on an auxiliary sphere, where the loop refines the
    // longitude difference lambda, starting from the real one, L.
    const double U1 = std::atan((1 - f) * std::tan(lat1 * rad));
    const double U2 = std::atan((1 - f) * std::tan(lat2 * rad));
    const double sinU1 = std::sin(U1), cosU1 = std::cos(U1);
    const double sinU2 = std::sin(U2), cosU2 = std::cos(U2);
    double lambda = L;
    for (int i = 0; i < 200; ++i) {
        const double sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
        const double sinSigma = std::sqrt(std::pow(cosU2 * sinLambda, 2) +
                                          std::pow(cosU1 * sinU2 - sinU1 * cosU2 * cosLambda, 2));
        if (sinSigma == 0) return 0;  // the same point
        const double cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        const double sigma = std::atan2(sinSigma, cosSigma);
        const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        const double cos2Alpha = 1 - sinAlpha * sinAlpha;
        // Along the equator cos2Alpha is 0 and the quotient is undefined, so the term is taken as
        // 0.
        const double cos2SigmaM = cos2Alpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cos2Alpha : 0;
        const double C = f / 16 * cos2Alpha * (4 + f * (4 - 3 * cos2Alpha));
        const double previous = lambda;
        lambda =
            L + (1 - C) * f * sinAlpha *
                    (sigma + C * sinSigma *
                                 (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
        // 1e-12 radians is about 0.006 mm on the ground. Only a converged lambda reaches the
        // distance formula; after 200 rounds the result is 0, which kittenMapGhostHomeSnapLikely
        // reads as no gap.
        if (std::abs(lambda - previous) < 1e-12) {
            const double u2 = cos2Alpha * (a * a - b * b) / (b * b);
            const double A = 1 + u2 / 16384 * (4096 + u2 * (-768 + u2 * (320 - 175 * u2)));
            const double B = u2 / 1024 * (256 + u2 * (-128 + u2 * (74 - 47 * u2)));
            const double deltaSigma =
                B * sinSigma *
                (cos2SigmaM + B / 4 *
                                  (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
                                   B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) *
                                       (-3 + 4 * cos2SigmaM * cos2SigmaM)));
            return b * A * (sigma - deltaSigma);
        }
    }
    return 0;
}

namespace {

// One cached zone list: a copy of the list (compared in full on a hash hit;
// implicitly shared, so it costs no copy of the zones) and its enabled zones.
struct CachedZoneList {
    size_t key = 0;
    QList<GeofenceZone> zones;
    // Const and shared, because callers go on reading it after the mutex is released and even
    // after the entry is evicted.
    std::shared_ptr<const QList<GeofenceZone>> enabled;
};

constexpr int kZoneCacheLimit = 32;
QMutex zoneCacheMutex;
// Most recently used first.
std::list<std::shared_ptr<CachedZoneList>> zoneCache;

// Each zone is hashed by itself and then folded into the seed, so the order of zones and the split
// of vertices between them both count.
size_t zoneListKey(const QList<GeofenceZone>& zones) {
    size_t seed = 0;
    for (const GeofenceZone& zone : zones) {
        size_t h = qHashMulti(0, zone.id, zone.name, zone.type, zone.enabled);
        for (const GeoPoint& p : zone.polygon) h = qHashMulti(h, p.lat, p.lng);
        seed = qHashMulti(seed, h);
    }
    return seed;
}

}  // namespace

std::shared_ptr<const QList<GeofenceZone>> kittenEnabledGeofenceZones(
    const QList<GeofenceZone>& zones) {
    QMutexLocker lock(&zoneCacheMutex);
    // The state's own list again (shared, not copied): no hash needed. A
    // cached list keeps its data alive, so the address names that content.
    for (auto it = zoneCache.begin(); it != zoneCache.end(); ++it) {
        if ((*it)->zones.size() != zones.size() || (*it)->zones.constData() != zones.constData())
            continue;
        zoneCache.splice(zoneCache.begin(), zoneCache, it);
        return zoneCache.front()->enabled;
    }
    // Hashing walks every vertex, so it runs without the lock. Another thread may insert the same
    // list meanwhile, which is why the search is repeated after relocking.
    lock.unlock();
    const size_t key = zoneListKey(zones);
    lock.relock();
    for (auto it = zoneCache.begin(); it != zoneCache.end(); ++it) {
        if ((*it)->key != key || (*it)->zones != zones) continue;
        zoneCache.splice(zoneCache.begin(), zoneCache, it);
        return zoneCache.front()->enabled;
    }
    auto entry = std::make_shared<CachedZoneList>();
    entry->key = key;
    entry->zones = zones;
    auto enabled = std::make_shared<QList<GeofenceZone>>();
    for (const GeofenceZone& zone : zones)
        if (zone.enabled && zone.polygon.size() >= 3) enabled->append(zone);
    entry->enabled = std::move(enabled);
    zoneCache.push_front(entry);
    // The 33rd list pushes out the one unused for longest. splice moves each hit to the front, so
    // the back is that one.
    if (int(zoneCache.size()) > kZoneCacheLimit) zoneCache.pop_back();
    return entry->enabled;
}

int kittenGeofenceCacheSize() {
    QMutexLocker lock(&zoneCacheMutex);
    return int(zoneCache.size());
}

void clearKittenGeofenceCache() {
    QMutexLocker lock(&zoneCacheMutex);
    zoneCache.clear();
}

GeoPoint kittenMapDefaultCenter() {
    const auto stored = Prefs::instance().string(QString::fromLatin1(kKittenMapDefaultCenterKey));
    if (stored) {
        const QStringList parts = stored->split(QLatin1Char(','));
        bool latOk = false, lngOk = false;
        // Exactly two parts are required, so decimal commas as in "47,5,19,0" are refused instead
        // of misread.
        if (parts.size() == 2) {
            const double lat = parts[0].trimmed().toDouble(&latOk);
            const double lng = parts[1].trimmed().toDouble(&lngOk);
            if (latOk && lngOk && std::abs(lat) <= 90 && std::abs(lng) <= 180)
                return GeoPoint{lat, lng};
        }
    }
    return kKittenMapDefaultCenter;
}

// Even-odd rule: a ray runs from the point towards growing longitude, and each edge it meets flips
// the answer. In a square from 0 to 10 on both axes, a point at latitude 5 and longitude 5 meets
// one side and is inside; at longitude -5 it meets two and is outside.
bool pointInPolygon(GeoPoint point, const QList<GeoPoint>& polygon) {
    if (polygon.size() < 3) return false;
    bool inside = false;
    for (qsizetype i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const GeoPoint& pi = polygon[i];
        const GeoPoint& pj = polygon[j];
        // An edge counts only if its ends lie on different sides of the point's latitude, an end
        // exactly on it counting as below. This keeps the parity right when the ray passes through
        // a corner, and skips level edges before the division.
        if ((point.lat < pi.lat) == (point.lat < pj.lat)) continue;
        const double crossing =
            pi.lng + (pj.lng - pi.lng) * (point.lat - pi.lat) / (pj.lat - pi.lat + 1e-12);
        if (point.lng < crossing) inside = !inside;
    }
    return inside;
}

std::optional<GeofenceZone> resolveKittenZoneAt(const QList<GeofenceZone>& zones, double lat,
                                                double lng) {
    const auto enabled = kittenEnabledGeofenceZones(zones);
    // Pointers into *enabled, which the local shared_ptr keeps alive until the winner is copied
    // out.
    QList<const GeofenceZone*> candidates;
    for (const GeofenceZone& zone : *enabled)
        if (pointInPolygon(GeoPoint{lat, lng}, zone.polygon)) candidates.append(&zone);
    if (candidates.isEmpty()) return std::nullopt;
    // Stable, so zones of equal rank and area keep the list's order. Area is compared only within
    // a rank: a danger zone beats a smaller safe zone inside it.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const GeofenceZone* a, const GeofenceZone* b) {
                         const int ta = resolveTier(*a), tb = resolveTier(*b);
                         if (ta != tb) return ta > tb;
                         return polygonArea(a->polygon) < polygonArea(b->polygon);
                     });
    return *candidates.first();
}

bool kittenMapGhostHomeSnapLikely(const TractivePet& pet, const QDateTime& now) {
    if (!pet.rawLat || !pet.rawLng || !pet.lat || !pet.lng) return false;
    // Rounding comes before the limit: 80.4 m becomes 80 and is no ghost, while 80.5 m becomes 81
    // and passes on to the checks below.
    double metres = std::round(kittenVincentyMetres(*pet.rawLat, *pet.rawLng, *pet.lat, *pet.lng));
    if (!std::isfinite(metres)) metres = 0;
    if (metres <= kGhostSnapMetres) return false;
    if (pet.liveActive) return true;
    const auto age = fixAgeMs(pet, now);
    const bool fresh = age && *age < kFreshFixMs;
    // For a still pet, an old fix or one of unknown age leaves the server's position standing.
    // Other states skip this test whatever the age.
    if (restingOrSleeping(pet) && !fresh) return false;
    return true;
}

std::optional<GeoPoint> kittenMapDisplayCoords(const TractivePet& pet,
                                               const KittenMapPositionPrefs& prefs,
                                               const QDateTime& now) {
    const auto raw = rawPosition(pet);
    // Comes before the settings, so a suspected wrong snap shows the collar's fix even with
    // defaultSnap.
    if (raw && kittenMapGhostHomeSnapLikely(pet, now)) return raw;
    if (prefs.useRawGps) return raw;
    switch (prefs.snapMode) {
        case KittenMapHomeSnapMode::defaultSnap:
            return serverPosition(pet);
        case KittenMapHomeSnapMode::off:
            return raw;
        case KittenMapHomeSnapMode::staleOnly: {
            const auto server = serverPosition(pet);
            if (!server) return std::nullopt;
            const auto age = fixAgeMs(pet, now);
            // With a fix 10 minutes old, a resting pet is shown at the server's position and an
            // active one at its raw fix. An unknown age passes neither test and leaves raw.
            if (restingOrSleeping(pet) && age && *age >= kFreshFixMs) return server;
            if (age && *age >= kStaleFixMs) return server;
            return raw;
        }
    }
    return std::nullopt;
}

std::optional<GeofenceZone> kittenZoneForPet(const TractivePet& pet,
                                             const QList<GeofenceZone>& zones,
                                             const KittenMapPositionPrefs& prefs,
                                             const QDateTime& now) {
    // Once there is a position and a zone list, geometry alone decides: nullopt then means outside
    // the enabled zones, even if the server's fields name one.
    const auto position = kittenMapDisplayCoords(pet, prefs, now);
    if (position && !zones.isEmpty())
        return resolveKittenZoneAt(zones, position->lat, position->lng);
    return zoneFromServerFields(pet, zones);
}

bool kittenPetOutsideSafeZone(const TractivePet& pet, const QList<GeofenceZone>& zones,
                              const KittenMapPositionPrefs& prefs, const QDateTime& now) {
    if (zones.isEmpty()) return false;
    const auto zone = kittenZoneForPet(pet, zones, prefs, now);
    return !zone || !isSafeOrLabel(*zone);
}

// Matches the id alone, unlike resolveTier, which also accepts the house names.
bool geofenceZoneIsHouse(const GeofenceZone& zone) {
    return zone.id == kHouseZoneId;
}

bool geofenceZoneIsLabel(const GeofenceZone& zone) {
    return zone.type == QLatin1String("label");
}

bool isHouseGeofenceZoneName(const QString& name) {
    return isHouseName(name);
}

std::optional<GeofenceZone> houseGeofenceFromZones(const QList<GeofenceZone>& zones) {
    for (const GeofenceZone& zone : zones)
        if (geofenceZoneIsHouse(zone)) return zone;
    return std::nullopt;
}

QList<GeofenceZone> kittenLabelGeofenceZones(const QList<GeofenceZone>& zones) {
    QList<GeofenceZone> out;
    for (const GeofenceZone& zone : zones)
        if (geofenceZoneIsLabel(zone)) out.append(zone);
    return out;
}

QList<GeoPoint> kittenLabelZoneMapPoints(const QList<GeofenceZone>& zones) {
    QList<GeoPoint> out;
    for (const GeofenceZone& zone : zones) out.append(zone.polygon);
    return out;
}

// Averages corners, not area, so a side with many vertices pulls the point towards it.
GeoPoint kittenLabelZoneCentroid(const QList<GeoPoint>& polygon) {
    if (polygon.isEmpty()) return kittenMapDefaultCenter();
    double lat = 0, lng = 0;
    for (const GeoPoint& p : polygon) {
        lat += p.lat;
        lng += p.lng;
    }
    return GeoPoint{lat / double(polygon.size()), lng / double(polygon.size())};
}

// Overwrites lat and lng in a copy and leaves the raw fields alone. Pass the original pet to the
// badge and zone functions: once the raw fix has been copied over, the ghost-snap test measures 0
// m and no longer fires.
TractivePet kittenPetForMapDisplay(const TractivePet& pet, const KittenMapPositionPrefs& prefs,
                                   const QDateTime& now) {
    const auto position = kittenMapDisplayCoords(pet, prefs, now);
    if (!position) return pet;
    TractivePet shown = pet;
    shown.lat = position->lat;
    shown.lng = position->lng;
    return shown;
}

QList<TractivePet> kittenPetsForMapDisplay(const QList<TractivePet>& pets,
                                           const KittenMapPositionPrefs& prefs,
                                           const QDateTime& now) {
    QList<TractivePet> out;
    out.reserve(pets.size());
    for (const TractivePet& pet : pets) out.append(kittenPetForMapDisplay(pet, prefs, now));
    return out;
}

QList<GeoPoint> kittenPetMapDisplayPoints(const QList<TractivePet>& pets,
                                          const KittenMapPositionPrefs& prefs,
                                          const QDateTime& now) {
    QList<GeoPoint> out;
    for (const TractivePet& pet : pets)
        if (const auto position = kittenMapDisplayCoords(pet, prefs, now)) out.append(*position);
    return out;
}

bool kittenMapShowActiveBadge(const TractivePet& pet, const QDateTime& now) {
    return !pet.liveActive && !kittenMapGhostHomeSnapLikely(pet, now) &&
           pet.activityState == QLatin1String("active");
}

// The ghost test runs first, so a sleeping pet with a fresh fix far from the server's position
// shows no badge.
bool kittenMapShowSleepBadge(const TractivePet& pet, const QDateTime& now) {
    if (pet.liveActive || kittenMapGhostHomeSnapLikely(pet, now)) return false;
    if (pet.activityState == QLatin1String("sleeping")) return true;
    const auto age = fixAgeMs(pet, now);
    return pet.activityState == QLatin1String("resting") && age && *age < kFreshFixMs;
}

KittenPetZoneUi kittenPetZoneUi(const AppLocalizations& l10n, const TractivePet& pet,
                                const QList<GeofenceZone>& zones, const QColor& fallbackColor,
                                const KittenMapPositionPrefs& prefs, const QDateTime& now) {
    KittenPetZoneUi ui;
    const auto zone = kittenZoneForPet(pet, zones, prefs, now);
    if (zone) {
        // The server's zone name is used only when there is neither a zone nor a position. A
        // placed pet that hits no zone reads as outside even if the server names one.
        ui.label = geofenceZoneIsHouse(*zone) ? l10n.text(ZoneTexts::house) : zone->name;
    } else if (kittenMapDisplayCoords(pet, prefs, now)) {
        ui.label = l10n.text(ZoneTexts::outside);
    } else if (pet.zoneName && isHouseName(*pet.zoneName)) {
        ui.label = l10n.text(ZoneTexts::house);
    } else if (pet.zoneName) {
        ui.label = *pet.zoneName;
    } else {
        ui.label = l10n.text(ZoneTexts::outside);
    }
    // Applies the rule of kittenPetOutsideSafeZone to the zone already found. Without zones both
    // flags stay false and the colour falls through to fallbackColor, although the label may say
    // outside.
    ui.outsideSafeZone = !zones.isEmpty() && (!zone || !isSafeOrLabel(*zone));
    ui.inSafeZone = zone && isSafeOrLabel(*zone);
    // Tested before the flags, so the house keeps its own colour even if its type is danger.
    if (zone && geofenceZoneIsHouse(*zone)) {
        const QColor own(zone->color.value_or(QString()));
        ui.color =
            zone->color && !zone->color->isEmpty() && own.isValid() ? own : QColor(0xFF1976D2);
    } else if (ui.inSafeZone) {
        ui.color = QColor(0xFF2E7D32);
    } else if (ui.outsideSafeZone) {
        ui.color = QColor(0xFFD32F2F);
    } else {
        ui.color = fallbackColor;
    }
    return ui;
}

QString kittenActivityLabel(const AppLocalizations& l10n, const QString& activityState) {
    if (activityState == QLatin1String("sleeping")) return l10n.text(ZoneTexts::sleeping);
    if (activityState == QLatin1String("resting")) return l10n.text(ZoneTexts::resting);
    // Any other state, an empty one included, reads as active, whereas kittenMapShowActiveBadge
    // wants the exact word.
    return l10n.text(ZoneTexts::active);
}
