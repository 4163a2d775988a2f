#pragma once
// The small texts and figures every pet-health screen, chart and the local
// report share: day labels, ages, the weather line of an activity day,
// distance and weight texts, the grown cat's weight range and the shade of a
// summary figure.
//
// Numbers round halves away from zero with a point as separator. Each
// function that reads the clock has a form taking "now" and the time zone;
// the short form reads the system clock and the device's zone. A date text
// without a zone designator means the wall clock of the zone in use.
//
// Dates "in the default locale" are always US English (the chart and table
// dates read so in the Hungarian interface too); dates "in the app language"
// use the localisation's locale name.

#include "l10n/app_localizations.h"
#include "l10n/text_pair.h"
#include "models/kelvix_models.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace KelvixDataTexts {
inline const TextPair today{"Today", "Ma"};
inline const TextPair yesterday{"Yesterday", "Tegnap"};
// The weather line of an activity day is English in both languages.
inline const TextPair weatherTemperature = TextPair::englishOnly("%1–%2°F");
inline const TextPair weatherWind = TextPair::englishOnly("wind %1 mph");
inline const TextPair weatherGust = TextPair::englishOnly("gust %1 mph");
inline const TextPair weatherRain = TextPair::englishOnly("%1 mm rain");
}  // namespace KelvixDataTexts

// "Today", "Yesterday", else the date in the default locale ("May 3, 2024").
// Days compare by calendar date: the reading's own date (a UTC time keeps its
// UTC date) against today's date in the zone.
QString formatKelvixDayLabel(const QDateTime& date, const AppLocalizations& l10n);
QString formatKelvixDayLabel(const QDateTime& date, const AppLocalizations& l10n,
                             const QDateTime& now, const QTimeZone& zone);

// The date cell of the comparison table: "Today", "Yesterday", else month and
// day in the app language ("May 3", "máj. 3.").
QString formatKelvixComparisonDayLabel(const QDateTime& date, const AppLocalizations& l10n);
QString formatKelvixComparisonDayLabel(const QDateTime& date, const AppLocalizations& l10n,
                                       const QDateTime& now, const QTimeZone& zone);

// The month header of the comparison table in the app language: the month
// name alone, or with its year when the page holds the same month of
// another year.
QString formatKelvixComparisonMonthGroup(const QDateTime& date, const AppLocalizations& l10n,
                                         const QList<QDateTime>& pageDates);
QString formatKelvixComparisonMonthGroup(const QDateTime& date, const AppLocalizations& l10n,
                                         const QList<QDateTime>& pageDates, const QTimeZone& zone);

// "55–72°F · wind 4 mph · gust 13 mph · 2.5 mm rain": the parts that apply;
// none when no part does.
std::optional<QString> formatKelvixActivityWeather(const KelvixDailyActivity& activity,
                                                   const AppLocalizations& l10n);

// A distance axis label: values above 100 are metres ("2.5 km", "0.46 km").
QString formatKelvixAxisKm(double value);
// The distance cell of the comparison table: "—", "850 m", "1.2 km".
QString formatKelvixTableDistance(std::optional<double> meters);

// Whole months of age between the calendar dates; a month counts once the
// birth's day of the month is reached. Negative before the birth.
int kittenAgeMonthsAt(const QDateTime& birth, const QDateTime& at);
// "<1m", "11m", "1y", "2y 2m"; empty before the birth.
QString formatKittenAgeAxisAtDate(const QDateTime& birth, const QDateTime& at);

// Age in half months of 30.4375 days: "0m", "6.5m", "1y 0.5m", "2y 9m"; "—"
// before the birth.
QString formatKittenAgeAtDate(const QDateTime& birth, const QDateTime& at);
// Kilograms for a weight axis: "12 kg", "4.2 kg", "0.95 kg".
QString formatKelvixAxisKgFromGrams(double grams);

struct KelvixAdultWeightBaseline {
    double lower = 0;  // grams
    double upper = 0;  // grams
    bool operator==(const KelvixAdultWeightBaseline&) const = default;
};

// The weight range of a grown cat (from 12 months of age): 3200–4500 g for
// the sex "FEMALE" or "F" exactly (case ignored), 3600–5400 g for any other.
// None without a birth date or sex, or for a kitten.
std::optional<KelvixAdultWeightBaseline> kelvixAdultWeightBaseline(
    const std::optional<QDateTime>& birthDate, const std::optional<QString>& sex);
std::optional<KelvixAdultWeightBaseline> kelvixAdultWeightBaseline(
    const std::optional<QDateTime>& birthDate, const std::optional<QString>& sex,
    const QDateTime& now, const QTimeZone& zone);

// Whether the lower baseline is drawn: at most 10 % below the lightest
// reading, or above it.
bool kelvixWeightBaselineLowerVisible(double lower, double smallest);

// A dark shade of the colour's hue (lightness 0.32), same opacity.
QColor kelvixDataStatValueColor(const QColor& color);
