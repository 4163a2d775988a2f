/*
 * Turns readings into the short texts and figures of the pet-health views. Both day labels first
 * try a relative word and format a date only when there is none, so they agree on what counts as
 * today. The forms without "now" or a zone fill these in from the system and hand on to the longer
 * ones. The two age texts count differently, one in whole calendar months and the other in elapsed
 * days, so they can differ by up to a step near a month's end.
 */
#include "core/pet_health/kelvix_health_data_common.h"

#include "core/base/calendar_days.h"
#include "core/base/rounding.h"
#include "core/shell/formatting.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Dates "in the default locale" read in US English whatever the app language.
const QString kKelvixDefaultDateLocale = QStringLiteral("en_US");

// Today's and yesterday's labels, or none for an older or later day.
std::optional<QString> kelvixRelativeDayLabel(const QDateTime& date, const AppLocalizations& l10n,
                                              const QDateTime& now, const QTimeZone& zone) {
    const QDate today = calendarDateIn(now, zone);
    // The two dates come from different clocks on purpose: with a zone of UTC+2 and now at 02:00
    // on 4 May, a reading stamped 23:30 UTC on 3 May is "Yesterday", although the local clock
    // already showed 4 May.
    const QDate day = ownCalendarDate(date);
    if (day == today) return l10n.text(KelvixDataTexts::today);
    if (day == today.addDays(-1)) return l10n.text(KelvixDataTexts::yesterday);
    return std::nullopt;
}

// Expects a multiple of 0.5, which a double holds exactly, so the comparison with the floor is
// reliable: 6.0 gives "6m" and 6.5 gives "6.5m".
QString kelvixHalfMonthsText(double halfMonths) {
    if (halfMonths == std::floor(halfMonths))
        return formatFixedHalfAwayFromZero(halfMonths, 0) + QLatin1Char('m');
    return formatFixedHalfAwayFromZero(halfMonths, 1) + QLatin1Char('m');
}

}  // namespace

QString formatKelvixDayLabel(const QDateTime& date, const AppLocalizations& l10n) {
    return formatKelvixDayLabel(date, l10n, QDateTime::currentDateTime(),
                                QTimeZone::systemTimeZone());
}

QString formatKelvixDayLabel(const QDateTime& date, const AppLocalizations& l10n,
                             const QDateTime& now, const QTimeZone& zone) {
    // A day after today has no relative word either and is written out as a date.
    if (auto relative = kelvixRelativeDayLabel(date, l10n, now, zone)) return *relative;
    return formatSkeleton(wallTimeIn(date, zone), QStringLiteral("yMMMd"), kKelvixDefaultDateLocale,
                          zone);
}

QString formatKelvixComparisonDayLabel(const QDateTime& date, const AppLocalizations& l10n) {
    return formatKelvixComparisonDayLabel(date, l10n, QDateTime::currentDateTime(),
                                          QTimeZone::systemTimeZone());
}

QString formatKelvixComparisonDayLabel(const QDateTime& date, const AppLocalizations& l10n,
                                       const QDateTime& now, const QTimeZone& zone) {
    if (auto relative = kelvixRelativeDayLabel(date, l10n, now, zone)) return *relative;
    return formatSkeleton(wallTimeIn(date, zone), QStringLiteral("MMMd"), l10n.localeName(), zone);
}

QString formatKelvixComparisonMonthGroup(const QDateTime& date, const AppLocalizations& l10n,
                                         const QList<QDateTime>& pageDates) {
    return formatKelvixComparisonMonthGroup(date, l10n, pageDates, QTimeZone::systemTimeZone());
}

QString formatKelvixComparisonMonthGroup(const QDateTime& date, const AppLocalizations& l10n,
                                         const QList<QDateTime>& pageDates, const QTimeZone& zone) {
    const QDate own = ownCalendarDate(date);
    // The date may itself be in the list: it cannot match, since its year is its own. With May
    // 2023, April 2024 and May 2024 on a page, both Mays get their year and April stays bare. An
    // empty list gives the bare month.
    const bool otherYearSameMonth =
        std::any_of(pageDates.begin(), pageDates.end(), [&](const QDateTime& other) {
            const QDate d = ownCalendarDate(other);
            return d.month() == own.month() && d.year() != own.year();
        });
    return formatSkeleton(wallTimeIn(date, zone),
                          otherYearSameMonth ? QStringLiteral("yMMMM") : QStringLiteral("MMMM"),
                          l10n.localeName(), zone);
}

std::optional<QString> formatKelvixActivityWeather(const KelvixDailyActivity& activity,
                                                   const AppLocalizations& l10n) {
    QStringList parts;
    // Needs both ends of the range, the low one first; a single known temperature is left out.
    if (activity.tempHighF && activity.tempLowF)
        parts << l10n.text(KelvixDataTexts::weatherTemperature)
                     .arg(formatFixedHalfAwayFromZero(*activity.tempLowF, 0),
                          formatFixedHalfAwayFromZero(*activity.tempHighF, 0));
    if (activity.windMaxMph)
        parts << l10n.text(KelvixDataTexts::weatherWind)
                     .arg(formatFixedHalfAwayFromZero(*activity.windMaxMph, 0));
    if (activity.windGustMph)
        parts << l10n.text(KelvixDataTexts::weatherGust)
                     .arg(formatFixedHalfAwayFromZero(*activity.windGustMph, 0));
    // Zero rain is dropped, whereas zero wind is still written. From 10 mm the decimal goes: 2.5
    // gives "2.5 mm rain" and 12.4 gives "12 mm rain".
    if (activity.rainMm && *activity.rainMm > 0)
        parts << l10n.text(KelvixDataTexts::weatherRain)
                     .arg(formatFixedHalfAwayFromZero(*activity.rainMm,
                                                      *activity.rainMm >= 10 ? 0 : 1));
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QString formatKelvixAxisKm(double value) {
    // Exactly 100 still counts as kilometres and reads "100 km", while 460 is taken as metres and
    // becomes 0.46.
    const double km = value > 100 ? value / 1000 : value;
    // Fewer decimals as the value grows. The choice looks at the value before rounding, so 9.96
    // keeps one decimal and reads "10.0 km".
    const int decimals = km >= 10 ? 0 : km >= 1 ? 1 : 2;
    return formatFixedHalfAwayFromZero(km, decimals) + QStringLiteral(" km");
}

QString formatKelvixTableDistance(std::optional<double> meters) {
    // A missing, zero or negative distance shows the same dash.
    if (!meters || *meters <= 0) return QStringLiteral("—");
    // The unit is chosen before rounding: 999.6 reads "1000 m" and 1000 reads "1.0 km".
    if (*meters < 1000) return formatFixedHalfAwayFromZero(*meters, 0) + QStringLiteral(" m");
    return formatFixedHalfAwayFromZero(*meters / 1000, 1) + QStringLiteral(" km");
}

int kittenAgeMonthsAt(const QDateTime& birth, const QDateTime& at) {
    const QDate b = ownCalendarDate(birth);
    const QDate a = ownCalendarDate(at);
    // Counts month borders first, then takes one back if the day is not reached yet. From 15
    // November 2023 to 10 February 2024 that is 12 - 9 = 3, less one, so 2. A birth on the 31st
    // completes its month on the 1st after a shorter month.
    int months = (a.year() - b.year()) * 12 + (a.month() - b.month());
    if (a.day() < b.day()) --months;
    return months;
}

QString formatKittenAgeAxisAtDate(const QDateTime& birth, const QDateTime& at) {
    // Must come before the month count, which is negative before the birth and would print as
    // "-1m".
    if (ownCalendarDate(at) < ownCalendarDate(birth)) return {};
    const int months = kittenAgeMonthsAt(birth, at);
    if (months == 0) return QStringLiteral("<1m");
    if (months < 12) return QString::number(months) + QLatin1Char('m');
    // 26 months split into 2 years and a rest of 2, giving "2y 2m".
    const int years = months / 12;
    const int rest = months - 12 * years;
    if (rest == 0) return QString::number(years) + QLatin1Char('y');
    return QStringLiteral("%1y %2m").arg(years).arg(rest);
}

QString formatKittenAgeAtDate(const QDateTime& birth, const QDateTime& at) {
    const QDate b = ownCalendarDate(birth);
    const QDate a = ownCalendarDate(at);
    if (a < b) return QStringLiteral("—");
    const qint64 days = calendarDaysBetween(b, a);
    // Doubling, rounding and halving snaps the age to the nearest half month: 200 days are 6.57
    // months, doubled 13.14, rounded 13, halved 6.5.
    const double halfMonths = roundHalfAwayFromZero(double(days) / 30.4375 * 2) / 2;
    // Tests the rounded age, so a year can show some days early: 360 days round to 12 and read
    // "1y", while the calendar count is still 11 months.
    if (halfMonths < 12) return kelvixHalfMonthsText(halfMonths);
    const double years = std::floor(halfMonths / 12);
    const double rest = halfMonths - 12 * years;
    const QString yearsText = formatFixedHalfAwayFromZero(years, 0) + QLatin1Char('y');
    // 380 days round to 12.5 half-month steps of age, leaving a rest of 0.5 and the text "1y
    // 0.5m".
    if (rest != 0) return yearsText + QLatin1Char(' ') + kelvixHalfMonthsText(rest);
    return yearsText;
}

QString formatKelvixAxisKgFromGrams(double grams) {
    const double kg = grams / 1000;
    // Same decimal steps as formatKelvixAxisKm, but the input is grams throughout, with no guess
    // at the unit.
    const int decimals = kg >= 10 ? 0 : kg >= 1 ? 1 : 2;
    return formatFixedHalfAwayFromZero(kg, decimals) + QStringLiteral(" kg");
}

std::optional<KelvixAdultWeightBaseline> kelvixAdultWeightBaseline(
    const std::optional<QDateTime>& birthDate, const std::optional<QString>& sex) {
    return kelvixAdultWeightBaseline(birthDate, sex, QDateTime::currentDateTime(),
                                     QTimeZone::systemTimeZone());
}

std::optional<KelvixAdultWeightBaseline> kelvixAdultWeightBaseline(
    const std::optional<QDateTime>& birthDate, const std::optional<QString>& sex,
    const QDateTime& now, const QTimeZone& zone) {
    if (!birthDate || !sex) return std::nullopt;
    // "now" is moved into the zone first so that its own calendar date is the local day. A cat
    // born on 10 May 2023 gets a range from 10 May 2024 on; a birth date in the future gives a
    // negative age and so none.
    if (kittenAgeMonthsAt(*birthDate, wallTimeIn(now, zone)) <= 11) return std::nullopt;
    const QString upper = sex->toUpper();
    if (upper == QLatin1String("FEMALE") || upper == QLatin1String("F"))
        return KelvixAdultWeightBaseline{3200, 4500};
    return KelvixAdultWeightBaseline{3600, 5400};
}

bool kelvixWeightBaselineLowerVisible(double lower, double smallest) {
    // With a lightest reading of 3900 the limit is 3510: a baseline of 3600 is drawn, one of 3200
    // is not. The limit never drops below zero.
    return lower >= std::max(0.0, 0.9 * smallest);
}

QColor kelvixDataStatValueColor(const QColor& color) {
    const QColor hsl = color.toHsl();
    // Hue and saturation stay and only lightness is replaced, so pure red 255, 0, 0 becomes 163,
    // 0, 0 (0.64 * 255 = 163.2).
    const QColor shade =
        QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), 0.32f, hsl.alphaF()).toRgb();
    const auto channel = [](float f) { return int(roundHalfAwayFromZeroToInt(double(f) * 255)); };
    // Opacity is copied from the input colour and skips the conversion to HSL and back.
    return QColor(channel(shade.redF()), channel(shade.greenF()), channel(shade.blueF()),
                  color.alpha());
}
