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

bool pointInPolygon(GeoPoint point, const QList<GeoPoint>& polygon);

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
