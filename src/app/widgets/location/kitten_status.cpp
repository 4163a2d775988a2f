/*
 * Turns a pet record into the strings, colours and flags that QML views show, mostly as variant
 * maps with fixed keys. The functions keep no state between calls and build on each other: the
 * collar column picks a status, the status picks a pill style, and the style becomes a map. Walk
 * pills take two steps, first a measured layout in a struct, then its repackaging for QML. Missing
 * values come out as empty strings or empty maps.
 */
#include "widgets/location/kitten_status.h"

#include "core/location/kitten_battery.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_texts.h"
#include "core/location/kitten_zones.h"
#include "l10n/app_localizations.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

std::optional<KittenTrackerStatus> kittenTrackerStatusForPet(const TractivePet& pet) {
    // The text wins over the online flag even when it is not recognised: an unlisted word gives
    // unknown, and so no pill, although the flag may say online. The comparison is case-sensitive.
    if (pet.trackerStatus) {
        const QString& s = *pet.trackerStatus;
        if (s == QLatin1String("online")) return KittenTrackerStatus::online;
        if (s == QLatin1String("inaccurate")) return KittenTrackerStatus::inaccurate;
        if (s == QLatin1String("initializing")) return KittenTrackerStatus::initializing;
        if (s == QLatin1String("offline")) return KittenTrackerStatus::offline;
        return KittenTrackerStatus::unknown;
    }
    if (pet.trackerOnline)
        return *pet.trackerOnline ? KittenTrackerStatus::online : KittenTrackerStatus::offline;
    return std::nullopt;
}

std::optional<KittenTrackerStatusPillStyle> kittenTrackerStatusPill(KittenTrackerStatus status) {
    // There is no default branch, so a compiler with switch warnings on can point out a status
    // added later without a style.
    switch (status) {
        case KittenTrackerStatus::online:
            return KittenTrackerStatusPillStyle{QColor::fromRgba(0xFFE8F5E9),
                                                QColor::fromRgba(0xFF2E7D32),
                                                TextPair("Online", "Elérhető")};
        case KittenTrackerStatus::inaccurate:
            return KittenTrackerStatusPillStyle{QColor::fromRgba(0xFFFFF3E0),
                                                QColor::fromRgba(0xFFE65100),
                                                TextPair("Low GPS", "Gyenge GPS")};
        case KittenTrackerStatus::initializing:
            return KittenTrackerStatusPillStyle{QColor::fromRgba(0xFFE3F2FD),
                                                QColor::fromRgba(0xFF1565C0),
                                                TextPair("Initializing", "Indítás")};
        case KittenTrackerStatus::offline:
            return KittenTrackerStatusPillStyle{QColor::fromRgba(0xFFFFEBEE),
                                                QColor::fromRgba(0xFFC62828),
                                                TextPair("Offline", "Offline")};
        case KittenTrackerStatus::unknown:
            break;
    }
    return std::nullopt;
}

QString kittenTrackingPetTitle(const AppLocalizations& l10n, const TractivePet& pet) {
    if (!pet.liveActive) return pet.name;
    return l10n.text(KittenStatusTexts::live) + QStringLiteral(" · ") + pet.name;
}

QVariantMap kittenPetNameWithBattery(const QString& name, std::optional<qint64> batteryPercent,
                                     bool charging, const QString& suffix,
                                     const QString& suffixIcon) {
    // Every key is filled up front, so a view can bind to each of them whether or not the battery
    // is known.
    QVariantMap out{{QStringLiteral("name"), name},
                    {QStringLiteral("battery"), QString()},
                    {QStringLiteral("batteryColor"), QColor()},
                    {QStringLiteral("batteryAlert"), false},
                    {QStringLiteral("charging"), false},
                    {QStringLiteral("suffix"), suffix},
                    {QStringLiteral("suffixIcon"), suffix.isEmpty() ? QString() : suffixIcon}};
    // Without a percentage the charging flag stays false too, whatever the caller passed.
    if (batteryPercent) {
        // A collar that reports 120 says so; only the colour is bounded.
        out[QStringLiteral("battery")] = QString::number(*batteryPercent);
        out[QStringLiteral("batteryColor")] = kittenBatteryColor(*batteryPercent);
        // 13 raises the alert and 14 does not; a negative reading counts as 0 and raises it.
        out[QStringLiteral("batteryAlert")] = std::clamp<qint64>(*batteryPercent, 0, 100) <= 13;
        out[QStringLiteral("charging")] = charging;
    }
    return out;
}

QVariantMap kittenTrackingPetTitleRow(const AppLocalizations& l10n, const TractivePet& pet,
                                      const QDateTime& now) {
    // The sync time is preferred to the update time; with neither, the label function is given an
    // empty optional.
    const std::optional<QDateTime> seen = pet.lastSyncedAt ? pet.lastSyncedAt : pet.lastUpdateAt;
    // A collar that does not say whether it charges counts as not charging.
    return kittenPetNameWithBattery(
        kittenTrackingPetTitle(l10n, pet), pet.batteryPercent, pet.trackerCharging.value_or(false),
        kittenPositionUpdatedRelative(l10n, seen, now), QStringLiteral("refresh"));
}

QVariantMap kittenPetZoneActivityLine(const AppLocalizations& l10n, const TractivePet& pet,
                                      const KittenPetZoneUi& zone, const QDateTime& now) {
    // A missing age label becomes an empty string, so fixAge holds a string in either case.
    return {{QStringLiteral("zone"), zone.label},
            {QStringLiteral("zoneColor"), zone.color},
            {QStringLiteral("emphasis"), zone.outsideSafeZone || zone.inSafeZone},
            {QStringLiteral("activity"), kittenActivityLabel(l10n, pet.activityState)},
            {QStringLiteral("fixAge"),
             kittenPositionFixSinceLabel(l10n, pet, now).value_or(QString())}};
}

QVariantMap kittenTrackerDeviceColumn(const AppLocalizations& l10n, const TractivePet& pet) {
    const auto asset = kittenTrackerDeviceAsset(pet.trackerHwEdition, pet.trackerModelNumber);
    // The size follows from the model number alone, so width and height are filled even when there
    // is no picture. The qrc prefix is added only to a picture that exists, which lets a view test
    // asset for being empty.
    const QSizeF size = kittenTrackerDeviceDisplaySize(pet.trackerModelNumber);
    return {{QStringLiteral("asset"),
             asset ? QStringLiteral("qrc:/qt/qml/Quillo/") + *asset : QString()},
            {QStringLiteral("width"), size.width()},
            {QStringLiteral("height"), size.height()},
            {QStringLiteral("status"),
             kittenTrackerStatusPillVariant(l10n, kittenTrackerStatusForPet(pet))}};
}

QString kittenHomeActivityKind(const TractivePet& pet) {
    if (pet.activityState == QLatin1String("active")) return QStringLiteral("active");
    if (pet.activityState == QLatin1String("sleeping") ||
        pet.activityState == QLatin1String("resting"))
        return QStringLiteral("sleep");
    // Any other state ends up here, a missing one included.
    return QStringLiteral("dot");
}

// Widths measured with this font fit only text that is drawn in it as well.
QFont kittenWalkPillFont() {
    QFont font;
    font.setPointSizeF(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Sorts a copy of the pets, then in one pass picks each distance text and widens both columns to
// the longest entry so far. The pill width can only be set after the loop, when both columns are
// final.
KittenWalkPillLayout kittenDailyWalkPills(const QList<TractivePet>& pets,
                                          const KittenDailyWalkState& walk, const QString& todayKey,
                                          double availableWidth, const QFont& font) {
    KittenWalkPillLayout layout;
    // Leaves all widths at 0; going on would give the bare spacing of 32 as the pill width.
    if (pets.isEmpty()) return layout;
    QList<TractivePet> sorted = pets;
    // Pets with equal names keep their incoming order. Names compare by character code, not by the
    // language's alphabet, so \"Ábel\" comes after \"Zizi\".
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TractivePet& a, const TractivePet& b) { return a.name < b.name; });
    // The two tables are read with the same index and must stay the same length. Colours go by
    // sorted position, so the fifth pet gets the first pair again, and a new pet can shift the
    // colours of those after it.
    static const QRgb backgrounds[] = {0xFFE8F5E9, 0xFFF3E5F5, 0xFFFFF3E0, 0xFFE3F2FD};
    static const QRgb texts[] = {0xFF2E7D32, 0xFF7B1FA2, 0xFFE65100, 0xFF1565C0};
    const QFontMetricsF metrics(font);
    for (int i = 0; i < sorted.size(); ++i) {
        const TractivePet& pet = sorted[i];
        const auto meters = kittenWalkMetersFor(pet, walk, todayKey);
        QString distance;
        // The ellipsis stands only for a first fetch still under way. During a later reload a pet
        // without a distance shows the dash.
        if (meters)
            distance = formatKittenWalkDistance(*meters);
        else
            distance = walk.loading && !walk.hasFetched ? QStringLiteral("…") : QStringLiteral("—");
        // Rounded up, so that a name 41.3 wide gets 42 and is not cut by a fraction of a pixel.
        layout.nameWidth =
            std::max(layout.nameWidth, std::ceil(metrics.horizontalAdvance(pet.name)));
        layout.distanceWidth =
            std::max(layout.distanceWidth, std::ceil(metrics.horizontalAdvance(distance)));
        layout.pills.append({pet.id, pet.name, distance, QColor::fromRgba(backgrounds[i % 4]),
                             QColor::fromRgba(texts[i % 4])});
    }
    // A name column of 60 and a distance column of 40 give 60 + 8 + 40 + 22 + 2 = 132.
    layout.pillWidth = layout.nameWidth + 8 + layout.distanceWidth + 22 + 2;
    // Only the pill is limited. The column widths keep their measured values and may add up to
    // more than the pill, so the view has to shorten the text itself.
    if (std::isfinite(availableWidth) && availableWidth > 0)
        layout.pillWidth = std::min(layout.pillWidth, availableWidth);
    return layout;
}

QVariantMap kittenWalkPillsVariant(const KittenWalkPillLayout& layout) {
    QVariantList pills;
    for (const KittenWalkPill& p : layout.pills)
        pills.append(QVariantMap{{QStringLiteral("petId"), p.petId},
                                 {QStringLiteral("name"), p.name},
                                 {QStringLiteral("distance"), p.distance},
                                 {QStringLiteral("background"), p.background},
                                 {QStringLiteral("text"), p.text}});
    return {{QStringLiteral("pillWidth"), layout.pillWidth},
            {QStringLiteral("nameWidth"), layout.nameWidth},
            {QStringLiteral("distanceWidth"), layout.distanceWidth},
            {QStringLiteral("pills"), pills}};
}

QVariantMap kittenTrackerStatusPillVariant(const AppLocalizations& l10n,
                                           std::optional<KittenTrackerStatus> status) {
    // The empty map has two causes: no status at all, and a status without a style.
    if (!status) return {};
    const auto style = kittenTrackerStatusPill(*status);
    if (!style) return {};
    return {{QStringLiteral("label"), l10n.text(style->label)},
            {QStringLiteral("background"), style->background},
            {QStringLiteral("text"), style->text}};
}
