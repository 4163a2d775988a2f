#pragma once
// Which zone a collar pet is in and whether it is outside its safe area.
// The zone is found from the position the map shows for the pet (the
// server's snapped position or the collar's own fix, by the user's map
// settings), by a ray-casting test over the enabled zones: a danger zone
// wins over the house, the house over the rest, and the smallest zone wins
// within the same rank. Without a position the server's zone fields decide.
// Pure functions; `now` is the time the age of a fix is measured against.

#include "models/kitten_records.h"

#include <QColor>

#include <memory>

// The household's home point when nothing else places a map: the setting
// "kitten_map_default_center" ("<lat>,<lng>"), by default a public square.
inline constexpr GeoPoint kKittenMapDefaultCenter{47.5149, 19.0779};
inline constexpr char kKittenMapDefaultCenterKey[] = "kitten_map_default_center";
GeoPoint kittenMapDefaultCenter();

bool pointInPolygon(GeoPoint point, const QList<GeoPoint>& polygon);

// Distance on the WGS-84 ellipsoid by Vincenty's inverse formula, in
// metres; 0 when it does not converge (nearly antipodal points).
double kittenVincentyMetres(double lat1, double lng1, double lat2, double lng2);

// The enabled zones with at least 3 vertices, in list order, from a
// process-wide cache keyed by the list's content: a zone list seen before
// (the same zones, vertices, names, types and switches) is not converted
// again. A hash hit is compared in full, so two lists that share a hash
// never share an entry; the cache keeps the most recent lists only.
std::shared_ptr<const QList<GeofenceZone>> kittenEnabledGeofenceZones(
    const QList<GeofenceZone>& zones);
// How many zone lists the cache holds (for the tests and the benchmark).
int kittenGeofenceCacheSize();
void clearKittenGeofenceCache();

std::optional<GeofenceZone> resolveKittenZoneAt(const QList<GeofenceZone>& zones, double lat,
                                                double lng);

// The server's snap to home is likely wrong: the collar's fix lies more
// than 80 m away and the pet is live or moving (or its fix is fresh).
bool kittenMapGhostHomeSnapLikely(const TractivePet& pet, const QDateTime& now);

// Where the map puts the pet, or none.
std::optional<GeoPoint> kittenMapDisplayCoords(const TractivePet& pet,
                                               const KittenMapPositionPrefs& prefs,
                                               const QDateTime& now);

std::optional<GeofenceZone> kittenZoneForPet(const TractivePet& pet,
                                             const QList<GeofenceZone>& zones,
                                             const KittenMapPositionPrefs& prefs,
                                             const QDateTime& now);

// False without zones; true when the pet is in no zone or in one that is
// neither safe nor a label.
bool kittenPetOutsideSafeZone(const TractivePet& pet, const QList<GeofenceZone>& zones,
                              const KittenMapPositionPrefs& prefs, const QDateTime& now);

bool geofenceZoneIsHouse(const GeofenceZone& zone);
bool geofenceZoneIsLabel(const GeofenceZone& zone);
// "House" or "In House".
bool isHouseGeofenceZoneName(const QString& name);
std::optional<GeofenceZone> houseGeofenceFromZones(const QList<GeofenceZone>& zones);
QList<GeofenceZone> kittenLabelGeofenceZones(const QList<GeofenceZone>& zones);
// Every vertex of the zones, zone after zone.
QList<GeoPoint> kittenLabelZoneMapPoints(const QList<GeofenceZone>& zones);
// The mean of the vertices; the default map centre for none.
GeoPoint kittenLabelZoneCentroid(const QList<GeoPoint>& polygon);

// The pet with its display position as `lat`/`lng` (itself without one).
TractivePet kittenPetForMapDisplay(const TractivePet& pet, const KittenMapPositionPrefs& prefs,
                                   const QDateTime& now);
QList<TractivePet> kittenPetsForMapDisplay(const QList<TractivePet>& pets,
                                           const KittenMapPositionPrefs& prefs,
                                           const QDateTime& now);
// The display positions of the pets that have one, in list order.
QList<GeoPoint> kittenPetMapDisplayPoints(const QList<TractivePet>& pets,
                                          const KittenMapPositionPrefs& prefs,
                                          const QDateTime& now);
// The pin badges: "active" for an active pet, "sleep" for a sleeping one or
// one resting with a fresh fix; neither while live or when the server's
// snap home looks wrong.
bool kittenMapShowActiveBadge(const TractivePet& pet, const QDateTime& now);
bool kittenMapShowSleepBadge(const TractivePet& pet, const QDateTime& now);

// The zone line of a pet: its label and colour and whether it is outside
// its safe area or inside a safe or label zone.
struct KittenPetZoneUi {
    QString label;
    QColor color;
    bool outsideSafeZone = false;
    bool inSafeZone = false;
};

class AppLocalizations;

KittenPetZoneUi kittenPetZoneUi(const AppLocalizations& l10n, const TractivePet& pet,
                                const QList<GeofenceZone>& zones, const QColor& fallbackColor,
                                const KittenMapPositionPrefs& prefs, const QDateTime& now);

QString kittenActivityLabel(const AppLocalizations& l10n, const QString& activityState);
