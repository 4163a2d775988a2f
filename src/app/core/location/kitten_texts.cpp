/*
 * Builds the texts and pictures shown for a pet's position and its tracker. Ages are reckoned from
 * a `now` the caller passes in, so no function here reads a clock. The two age wordings share
 * their limits but differ below two minutes and in how they treat a missing time. Tracker pictures
 * are chosen by searching words in the model number and hardware edition.
 */
#include "core/location/kitten_texts.h"

#include "core/location/kitten_zones.h"
#include "l10n/app_localizations.h"
#include "l10n/text_pair.h"

namespace {
namespace Texts {
const TextPair house{"House", "Ház"};
const TextPair updatedPrefix{"Updated: ", "Frissítve: "};
const TextPair unknown{"unknown", "ismeretlen"};
const TextPair justNow{"just now", "épp most"};
const TextPair oneMinuteAgo{"1 minute ago", "1 perce"};
const TextPair minutesAgo{"%1 minutes ago", "%1 perce"};
const TextPair oneHourAgo{"1 hour ago", "1 órája"};
const TextPair hoursAgo{"%1 hours ago", "%1 órája"};
const TextPair oneDayAgo{"1 day ago", "1 napja"};
const TextPair daysAgo{"%1 days ago", "%1 napja"};
const TextPair pinMinutes{"pin %1 min old", "pin %1 perce"};
const TextPair pinOneHour{"pin 1 hr old", "pin 1 órája"};
const TextPair pinHours{"pin %1 hr old", "pin %1 órája"};
const TextPair pinOneDay{"pin 1 day old", "pin 1 napja"};
const TextPair pinDays{"pin %1 days old", "pin %1 napja"};
}  // namespace Texts

constexpr qint64 kMinute = 60'000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;
constexpr qint64 kFixSinceMs = 90'000;

QString relative(const AppLocalizations& l10n, const std::optional<QDateTime>& time,
                 const QDateTime& now) {
    if (!time || !time->isValid()) return l10n.text(Texts::unknown);
    // Negative for a time ahead of `now`, which then reads as "just now".
    const qint64 age = time->msecsTo(now);
    if (age < kMinute) return l10n.text(Texts::justNow);
    if (age < kHour) {
        // Whole units, rounded down: 119 s is 1 minute, 90 minutes are 1 hour and 47 hours are 1
        // day, hence the separate singular texts.
        const qint64 n = age / kMinute;
        return n == 1 ? l10n.text(Texts::oneMinuteAgo) : l10n.text(Texts::minutesAgo).arg(n);
    }
    if (age < kDay) {
        const qint64 n = age / kHour;
        return n == 1 ? l10n.text(Texts::oneHourAgo) : l10n.text(Texts::hoursAgo).arg(n);
    }
    const qint64 n = age / kDay;
    return n == 1 ? l10n.text(Texts::oneDayAgo) : l10n.text(Texts::daysAgo).arg(n);
}
}  // namespace

QString kittenGeofenceZoneName(const AppLocalizations& l10n, const GeofenceZone& zone) {
    return geofenceZoneIsHouse(zone) ? l10n.text(Texts::house) : zone.name;
}

QString kittenPositionUpdatedLabel(const AppLocalizations& l10n,
                                   const std::optional<QDateTime>& time, const QDateTime& now) {
    return l10n.text(Texts::updatedPrefix) + relative(l10n, time, now);
}

QString kittenPositionUpdatedRelative(const AppLocalizations& l10n,
                                      const std::optional<QDateTime>& time, const QDateTime& now) {
    const QString label = kittenPositionUpdatedLabel(l10n, time, now);
    // Cuts after the first ": ", which ends the prefix in both languages: "Updated: 5 minutes ago"
    // becomes "5 minutes ago". A changed prefix text must keep that colon and space, or the whole
    // label is returned.
    const qsizetype cut = label.indexOf(QStringLiteral(": "));
    return cut < 0 ? label : label.mid(cut + 2);
}

QString kittenPositionSinceLabel(const AppLocalizations& l10n, const QDateTime& time,
                                 const QDateTime& now) {
    const qint64 age = time.msecsTo(now);
    // Anything under two minutes reads as one, including 20 s and times ahead of `now`, so the
    // label never says 0 minutes.
    if (age < 2 * kMinute) return l10n.text(Texts::pinMinutes).arg(1);
    if (age < kHour) return l10n.text(Texts::pinMinutes).arg(age / kMinute);
    if (age < kDay) {
        const qint64 n = age / kHour;
        return n == 1 ? l10n.text(Texts::pinOneHour) : l10n.text(Texts::pinHours).arg(n);
    }
    const qint64 n = age / kDay;
    return n == 1 ? l10n.text(Texts::pinOneDay) : l10n.text(Texts::pinDays).arg(n);
}

// Gives a label only for a pin that is really behind. With a fix at 12:00:00 and a sync at
// 12:01:00 there is none, however late it is now; with the sync at 12:02:00 and now 12:05:00 it
// says "pin 5 min old".
std::optional<QString> kittenPositionFixSinceLabel(const AppLocalizations& l10n,
                                                   const TractivePet& pet, const QDateTime& now) {
    if (!pet.lastUpdateAt || !pet.lastUpdateAt->isValid()) return std::nullopt;
    const QDateTime& fix = *pet.lastUpdateAt;
    if (pet.lastSyncedAt && pet.lastSyncedAt->isValid() &&
        fix.msecsTo(*pet.lastSyncedAt) < kFixSinceMs)
        return std::nullopt;
    // Decides alone when there is no valid sync time, and otherwise still holds back a fix less
    // than 90 s old.
    if (fix.msecsTo(now) < kFixSinceMs) return std::nullopt;
    return kittenPositionSinceLabel(l10n, fix, now);
}

// Upper-cased first, so "cat6" matches as well. "TG7" counts only at the start, the other two
// anywhere; a missing model gives false.
bool kittenTrackerIsCat6(const std::optional<QString>& modelNumber) {
    const QString model = modelNumber.value_or(QString()).toUpper();
    return model.startsWith(QLatin1String("TG7")) || model.contains(QLatin1String("CAT6")) ||
           model.contains(QLatin1String("CAT-6"));
}

QSizeF kittenTrackerDeviceDisplaySize(const std::optional<QString>& modelNumber) {
    return kittenTrackerIsCat6(modelNumber) ? QSizeF(34.68, 38.76) : QSizeF(40.12, 25.16);
}

std::optional<QString> kittenTrackerDeviceAsset(const std::optional<QString>& hwEdition,
                                                const std::optional<QString>& modelNumber) {
    // One of the two is enough: without an edition no colour word matches and the brown picture of
    // the model's family is taken.
    if (!hwEdition && !modelNumber) return std::nullopt;
    const QString edition = hwEdition.value_or(QString()).toUpper();
    const auto has = [&](const char* word) { return edition.contains(QLatin1String(word)); };
    // The family is settled before the colour because the same letters mean different pictures:
    // "DB" gives black here and dark blue below.
    if (kittenTrackerIsCat6(modelNumber)) {
        if (has("LAVENDER") || has("LILAC") || has("PURPLE"))
            return QStringLiteral("assets/trackers/cat-6-mini-lavender.png");
        if (has("BLACK") || has("DARK") || has("DB"))
            return QStringLiteral("assets/trackers/cat-6-mini-black.png");
        return QStringLiteral("assets/trackers/cat-6-mini-brown.png");
    }
    // The first match wins, so an edition holding both "MINT" and "DARK" gets the mint picture.
    if (has("MT") || has("MINT")) return QStringLiteral("assets/trackers/cat5-mint.png");
    if (has("DB") || has("DARK") || has("BLUE"))
        return QStringLiteral("assets/trackers/cat5-dark-blue.png");
    return QStringLiteral("assets/trackers/cat5-brown.png");
}
