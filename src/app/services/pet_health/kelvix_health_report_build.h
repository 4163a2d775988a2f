#pragma once
// The local health report's payload, built from the offline cache alone,
// and the figures and texts the report derives from it: the two trend
// charts' points, the weight insight, the weight-versus-activity window and
// the date, sex, blood-parameter and vitals texts.
//
// Every date and time of the report is written in the payload's zone (the
// device's, when built by the app); a date text without a zone designator
// means that zone's wall clock. Day spans count calendar days.

#include "core/pet_health/kelvix_health_cache.h"
#include "l10n/app_localizations.h"
#include "models/kelvix_health_report_payload.h"
#include "models/kitten_records.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <optional>

class Clock;

// Reads the kitten, its picture, its cached blood panels one at a time and
// the vitals of its collar pet (found by name among `trackerPets`), each
// read awaited before the next. None when the kitten is not cached; then
// nothing else is read. A damaged panel or vitals row is logged and left
// out like a missing one. `now` in `zone` becomes `generatedAt`.
QCoro::Task<std::optional<KelvixHealthReportPayload>> buildKelvixHealthReportPayloadFromCache(
    KelvixHealthCache cache, QString kittenId, LocalizationsPtr l10n,
    QList<TractivePet> trackerPets, QDateTime now, QTimeZone zone);
// The same at the clock's time in the device's zone.
QCoro::Task<std::optional<KelvixHealthReportPayload>> buildKelvixHealthReportPayloadFromCache(
    KelvixHealthCache cache, QString kittenId, LocalizationsPtr l10n,
    QList<TractivePet> trackerPets, const Clock& clock);

struct ReportChartPoint {
    QString label;  // the short date
    double value = 0;
    bool operator==(const ReportChartPoint&) const = default;
};

// The calendar day 150 days before today's date in `zone` ("yyyy-MM-dd"):
// records dated on it or later are in the report's charts.
QString reportChartWindowCutoff(const QDateTime& now, const QTimeZone& zone);

// The records of the chart window (the first ten characters of their date
// text not before the cutoff), ordered by their whole date texts.
template <class R>
QList<R> reportRecordsSinceMonths(const QList<R>& records,
                                  const std::function<QString(const R&)>& dateOf,
                                  const QDateTime& now, const QTimeZone& zone) {
    const QString cutoff = reportChartWindowCutoff(now, zone);
    QList<R> kept;
    for (const R& r : records)
        if (dateOf(r).left(10) >= cutoff) kept << r;
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const R& a, const R& b) { return dateOf(a) < dateOf(b); });
    return kept;
}

// Weigh-ins of the chart window in kilograms, as of `generatedAt`.
QList<ReportChartPoint> weightChartPoints(const KelvixHealthReportPayload& payload);
// Days of the chart window with a distance (0 included) in kilometres.
QList<ReportChartPoint> activityChartPoints(const KelvixHealthReportPayload& payload);

struct ReportWeightInsight {
    qint64 lastGrams = 0;
    std::optional<qint64> changeGrams;
    std::optional<double> changePercent;
    std::optional<double> growthGramsPerDay;
    std::optional<double> last30DaysGramsPerDay;
    std::optional<QString> previousDate;
    bool operator==(const ReportWeightInsight&) const = default;
};

// From the weigh-ins whose date reads as ISO-8601 (others are left out); none
// without any.
std::optional<ReportWeightInsight> computeReportWeightInsight(
    const KelvixHealthReportPayload& payload);

struct ReportComparisonDayPoint {
    int dayOffset = 0;  // calendar days from the window's start
    std::optional<qint64> weightGrams;
    std::optional<double> distanceKm;
    bool operator==(const ReportComparisonDayPoint&) const = default;
};

struct ReportWeightActivityComparison {
    // Midnights in the payload's zone: five calendar months before the day of
    // the latest weigh-in, and that day.
    QDateTime windowStart;
    QDateTime windowEnd;
    QList<ReportComparisonDayPoint> weightPoints;
    QList<ReportComparisonDayPoint> activityPoints;
};

// None without a readable latest weigh-in date or without a day of positive
// distance inside the window.
std::optional<ReportWeightActivityComparison> buildReportWeightActivityComparison(
    const KelvixHealthReportPayload& payload);

// Five calendar months back, the day clamped to the month's length.
QDate reportSubtractMonths(const QDate& day);

// "Mar 5, 2025" / "2025. márc. 5." in the language; a text that is no ISO-8601
// date comes back as its first ten characters.
QString shortReportDate(const QString& text, const QString& languageCode);
QString shortReportDate(const QString& text, const QString& languageCode, const QTimeZone& zone);

// "Mar 5, 2025 3:04 PM" / "2025. márc. 5. 15:04" in `zone` (the device's in
// the short form).
QString formatReportDateTime(const QDateTime& time, const QString& languageCode);
QString formatReportDateTime(const QDateTime& time, const QString& languageCode,
                             const QTimeZone& zone);

// "Female · neutered", "Male", ...: English in both report languages.
QString formatReportSex(const std::optional<QString>& sex);
// The parameter's name without its leading bullets, arrows and dashes; "-"
// when nothing is left.
QString formatReportBloodParam(const QString& name);
// Days with a heart or breathing rate and neither status "NOT_ENOUGH_DATA".
QList<KittenVitalsDay> reportUsableVitals(const QList<KittenVitalsDay>& days);
