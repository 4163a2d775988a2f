#pragma once
// A kitten's weigh-ins beside its daily distances over a window of calendar
// months that ends on the day of the newest weigh-in: the two point lists of
// the comparison chart, the day rows of the comparison table, and what the
// chart shows of them (its two scales, the axis labels, the touched day's
// summary, what the pointer touches). The painter draws only what these
// functions return, so every rule here is tested without a window.
//
// Days are calendar dates: a date's own fields as they stand (a text with a
// zone designator keeps its UTC day), so a daylight-saving change never
// moves a day. "now" and the zone stand for the clock and the device's zone.

#include "core/pet_health/kelvix_trend_chart_rules.h"
#include "l10n/app_localizations.h"
#include "l10n/text_pair.h"
#include "models/kelvix_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace KelvixComparisonTexts {
inline const TextPair weightAxis{"Weight (kg)", "Súly (kg)"};
inline const TextPair distanceAxis{"Distance (km)", "Távolság (km)"};
inline const TextPair weightLegend{"Weight", "Súly"};
inline const TextPair activityLegend{"Activity", "Aktivitás"};
// The age under a touched day reads "7m old" in either language, like the
// age axis it sits beside.
inline const TextPair ageOld = TextPair::englishOnly("%1 old");
}  // namespace KelvixComparisonTexts

// The comparison's colours: weight orange, distance blue.
inline constexpr unsigned kKelvixComparisonWeightArgb = 0xFFF97316;
inline constexpr unsigned kKelvixComparisonActivityArgb = 0xFF6FB1F0;

// Local midnight of the date's own calendar date in `zone`.
QDateTime kelvixDateOnly(const QDateTime& time, const QTimeZone& zone);
// The same day `months` calendar months earlier, the day clamped to that
// month's length (31 March 2024 minus 1 is 29 February 2024), at local
// midnight in `zone`.
QDateTime kelvixSubtractMonths(const QDateTime& date, int months, const QTimeZone& zone);
// Whether the calendar date of `date` lies within first..last, both included.
bool kelvixDateInInclusiveRange(const QDateTime& date, const QDateTime& first,
                                const QDateTime& last);
// Calendar days from `start` to `date` (negative before it).
double kelvixDateToChartX(const QDateTime& date, const QDateTime& start);

struct WeightActivityComparisonSeries {
    // A series with no points stands for none where one travels as a value.
    QDate start;                             // the window's first day
    QDate end;                               // the day of the newest weigh-in
    QList<KelvixChartPoint> weightPoints;    // grams, oldest first; never empty
    QList<KelvixChartPoint> activityPoints;  // kilometres, oldest first; never empty
    bool operator==(const WeightActivityComparisonSeries&) const = default;
};

// The window of `months` months up to the newest weigh-in, cut out of the
// records. With months 2 the window starts on its first weigh-in. Today's
// collar walk (kilometres) counts when today lies inside the window. None
// without weigh-ins or activities, when the newest weigh-in's date does not
// read, or when the window holds no weigh-in or no activity day.
std::optional<WeightActivityComparisonSeries> buildWeightActivityComparisonSeries(
    const QList<KelvixDailyActivity>& activities, const AppLocalizations& l10n, int months,
    std::optional<double> todayWalkKm, const QList<KelvixWeightRecord>& weighIns,
    const QDateTime& now, const QTimeZone& zone);

// One day of the comparison table.
struct KelvixWeightActivityDataRow {
    QDate date;
    std::optional<qint64> weightGrams;
    std::optional<double> distanceMeters;
    std::optional<double> tempHighF;
    std::optional<double> tempLowF;
    std::optional<double> windMaxMph;
    std::optional<double> windGustMph;
    bool operator==(const KelvixWeightActivityDataRow&) const = default;
};

// The same window as one row per day with a weigh-in or an activity, newest
// day first; of two weigh-ins (activities) of one day the later in date-text
// (list) order counts. Empty when the series would have no weigh-in.
QList<KelvixWeightActivityDataRow> buildWeightActivityDataRows(
    const QList<KelvixDailyActivity>& activities, int months,
    const QList<KelvixWeightRecord>& weighIns);

// The chart's two scales: days on x, grams on y, and the distance mapped
// onto the same y so the smallest day lies on the bottom and the largest
// somewhat below the top.
struct KelvixComparisonScale {
    double maxX = 1;
    double weightMinY = 0;
    double weightMaxY = 1;
    double yInterval = 0.25;
    double activityMinKm = 0;
    double activityMaxKm = 0.1;
    bool operator==(const KelvixComparisonScale&) const = default;
};
KelvixComparisonScale kelvixComparisonScale(const WeightActivityComparisonSeries& series);
// A day's distance in kilometres: values above 100 are taken as metres.
double kelvixComparisonKm(double value);
// A distance (km) as a y of the weight scale, and back.
double kelvixComparisonActivityY(const KelvixComparisonScale& scale, double km);
double kelvixComparisonYToKm(const KelvixComparisonScale& scale, double y);

// Days between date labels: 1 up to 5 days, 2 up to 12, 5 up to 30, 14 up
// to 90, beyond that a sixth of the days rounded up.
int kelvixComparisonXLabelInterval(double maxX);
struct KelvixComparisonXLabel {
    int day = 0;
    QString date;  // "May 3", US English in either language
    QString age;   // "7m"; empty without a birth date
    bool operator==(const KelvixComparisonXLabel&) const = default;
};
// Every interval-th day and the last day, with the kitten's age under each.
QList<KelvixComparisonXLabel> kelvixComparisonXLabels(const WeightActivityComparisonSeries& series,
                                                      const KelvixComparisonScale& scale,
                                                      const std::optional<QDateTime>& birthDate);
// Five labels from the bottom up: kilograms on the left, kilometres on the
// right.
QList<KelvixTrendYLabel> kelvixComparisonWeightLabels(const KelvixComparisonScale& scale);
QList<KelvixTrendYLabel> kelvixComparisonActivityLabels(const KelvixComparisonScale& scale);

// The first point of the list on day `day` of the window.
std::optional<qsizetype> kelvixComparisonPointOnDay(const QList<KelvixChartPoint>& points,
                                                    const QDate& start, int day);

// What the summary under the plot shows for a touched day; texts are empty
// where there is nothing to show.
struct KelvixComparisonSummary {
    QString date;      // "May 3"
    QString weight;    // the day's weigh-in, "3250 g"
    QString activity;  // the day's distance, "1.23 km"
    QString age;       // "7m old"
    QString weather;   // the day's weather line
    bool operator==(const KelvixComparisonSummary&) const = default;
};
// `ageFormat` places the age ("%1 old", KelvixComparisonTexts::ageOld).
KelvixComparisonSummary kelvixComparisonSummary(const WeightActivityComparisonSeries& series,
                                                int day, const std::optional<QDateTime>& birthDate,
                                                const QString& ageFormat);

// Room kept around the plot for the labels.
inline constexpr double kKelvixComparisonPlotHeight = 232;
inline constexpr double kKelvixComparisonSummaryHeight = 88;
inline constexpr double kKelvixComparisonAxisTitleWidth = 18;
inline constexpr double kKelvixComparisonLeftLabelWidth = 42;
inline constexpr double kKelvixComparisonRightLabelWidth = 40;
inline constexpr double kKelvixComparisonBottomWithAge = 40;
inline constexpr double kKelvixComparisonBottomDatesOnly = 28;
inline constexpr double kKelvixComparisonTopGap = 8;
inline constexpr double kKelvixComparisonWeightSmoothness = 0.22;
inline constexpr double kKelvixComparisonActivitySmoothness = 0.18;
inline constexpr double kKelvixComparisonTouchRadius = 10;

// Where days and values land inside an item of `size`.
class KelvixComparisonGeometry {
public:
    KelvixComparisonGeometry() = default;
    KelvixComparisonGeometry(const QSizeF& size, const KelvixComparisonScale& scale, bool withAges);

    QRectF plot() const { return m_plot; }
    double x(double day) const;
    double y(double value) const;

    // The touched day: of the distance days, then of the weigh-in days, the
    // one nearest to the pointer horizontally within the touch radius; the
    // first line that has one decides. None when neither has.
    std::optional<int> hit(const QPointF& pointer, const QList<double>& activityDays,
                           const QList<double>& weightDays) const;

private:
    QRectF m_plot;
    KelvixComparisonScale m_scale;
};
