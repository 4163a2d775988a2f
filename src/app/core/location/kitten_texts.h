#pragma once
// Shared texts of the pet tracking (zone names, "updated ... ago" and
// "pin ... old") and the collar pictures: which picture shows a collar and
// at what size. Ages are whole units, truncated.

#include "models/kitten_records.h"

#include <QSizeF>

#include <optional>

class AppLocalizations;

// "House" for the house zone, else the zone's name.
QString kittenGeofenceZoneName(const AppLocalizations& l10n, const GeofenceZone& zone);
// "Updated: 5 minutes ago"; "Updated: unknown" without a time.
QString kittenPositionUpdatedLabel(const AppLocalizations& l10n,
                                   const std::optional<QDateTime>& time, const QDateTime& now);
// The label without its "Updated: " part ("5 minutes ago").
QString kittenPositionUpdatedRelative(const AppLocalizations& l10n,
                                      const std::optional<QDateTime>& time, const QDateTime& now);
// "pin 12 min old".
QString kittenPositionSinceLabel(const AppLocalizations& l10n, const QDateTime& time,
                                 const QDateTime& now);
// The pin age, shown only when the server has synced since the collar's last
// fix (90 s or more later) and that fix is 90 s or more old.
std::optional<QString> kittenPositionFixSinceLabel(const AppLocalizations& l10n,
                                                   const TractivePet& pet, const QDateTime& now);

// A Cat 6 collar: the model number begins with "TG7" or holds "CAT6" or
// "CAT-6" (any case).
bool kittenTrackerIsCat6(const std::optional<QString>& modelNumber);
// The box the collar picture is fitted in, in logical pixels.
QSizeF kittenTrackerDeviceDisplaySize(const std::optional<QString>& modelNumber);
// The picture of a collar by its colour edition and model, or none with neither.
std::optional<QString> kittenTrackerDeviceAsset(const std::optional<QString>& hwEdition,
                                                const std::optional<QString>& modelNumber);
