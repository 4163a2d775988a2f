#pragma once
// One collar pet's state in a pill or a line: the collar's connection
// status, the "Live" name line and today's walk pills, whose columns are
// measured so that the distances line up.

#include "l10n/text_pair.h"
#include "models/kitten_records.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

struct KittenDailyWalkState;
struct KittenPetZoneUi;
class AppLocalizations;

enum class KittenTrackerStatus { online, inaccurate, initializing, offline, unknown };

// From the collar's status text, else from its online flag; none without either.
std::optional<KittenTrackerStatus> kittenTrackerStatusForPet(const TractivePet& pet);

struct KittenTrackerStatusPillStyle {
    QColor background;
    QColor text;
    TextPair label;
};
// None for `unknown`: callers show no pill then.
std::optional<KittenTrackerStatusPillStyle> kittenTrackerStatusPill(KittenTrackerStatus status);

namespace KittenStatusTexts {
inline const TextPair live{"Live", "Élő"};
}

// "Live · Mici" while the pet is live, else its name.
QString kittenTrackingPetTitle(const AppLocalizations& l10n, const TractivePet& pet);

// A pet's name line with its battery for KittenPetNameWithBattery.qml:
// {"name", "battery" (the percent as received, empty without one),
// "batteryColor" (of the clamped level), "batteryAlert" (13 % or less),
// "charging", "suffix", "suffixIcon"}.
QVariantMap kittenPetNameWithBattery(const QString& name, std::optional<qint64> batteryPercent,
                                     bool charging, const QString& suffix = {},
                                     const QString& suffixIcon = {});
// The map's name line of a pet: "Live · " while live, the battery, and the
// age of its last position ("5 minutes ago") behind a refresh symbol.
QVariantMap kittenTrackingPetTitleRow(const AppLocalizations& l10n, const TractivePet& pet,
                                      const QDateTime& now);
// The zone, activity and pin-age line: {"zone", "zoneColor", "emphasis",
// "activity", "fixAge" (empty when the pin is fresh)}. Emphasised while the
// pet is outside its safe area or inside a safe or label zone.
QVariantMap kittenPetZoneActivityLine(const AppLocalizations& l10n, const TractivePet& pet,
                                      const KittenPetZoneUi& zone, const QDateTime& now);
// The collar column: {"asset" (a qrc URL, empty without a picture), "width",
// "height", "status" (kittenTrackerStatusPillVariant)}.
QVariantMap kittenTrackerDeviceColumn(const AppLocalizations& l10n, const TractivePet& pet);
// The home card's activity mark: "active" (the cat emoji), "sleep" (the
// small z letters) or "dot".
QString kittenHomeActivityKind(const TractivePet& pet);

struct KittenWalkPill {
    QString petId;
    QString name;
    QString distance;
    QColor background;
    QColor text;
};

struct KittenWalkPillLayout {
    double nameWidth = 0;
    double distanceWidth = 0;
    // Every pill is this wide, so that the distances line up.
    double pillWidth = 0;
    QList<KittenWalkPill> pills;
};

// The pills of the pets in name order, measured in `font` (12 pt semi-bold
// at text scale 1 by default); the width is limited to `availableWidth`
// unless that is unbounded (infinite or not above 0).
KittenWalkPillLayout kittenDailyWalkPills(const QList<TractivePet>& pets,
                                          const KittenDailyWalkState& walk, const QString& todayKey,
                                          double availableWidth, const QFont& font);
QFont kittenWalkPillFont();

// For the QML views: {"pillWidth", "nameWidth", "distanceWidth", "pills":
// [{"petId", "name", "distance", "background", "text"}]}.
QVariantMap kittenWalkPillsVariant(const KittenWalkPillLayout& layout);
// {"label", "background", "text"}, or empty for no pill.
QVariantMap kittenTrackerStatusPillVariant(const AppLocalizations& l10n,
                                           std::optional<KittenTrackerStatus> status);
