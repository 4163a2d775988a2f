/*
 * Puts weight and daily walking distance on one shared day axis and builds a table over the same
 * kind of window. The window ends on the newest weigh-in's day, not on today, so the weigh-ins are
 * sorted and read before any activity is filtered. The finished series feeds
 * kelvixComparisonScale, whose weight range is the vertical axis for both lines: kilometres are
 * projected onto it for drawing and converted back for their labels. Day numbers count from the
 * series' start, so labels, summary and geometry must work from the same series and its scale.
 */
#include "core/pet_health/kelvix_weight_activity_comparison.h"

#include "core/base/calendar_days.h"
#include "core/pet_health/kelvix_activity_points.h"
#include "core/pet_health/kelvix_health_data_common.h"
#include "core/shell/formatting.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Chart dates read in US English whatever the app language.
const QString kComparisonDateLocale = QStringLiteral("en_US");

// The weigh-ins in date-text order, oldest first.
QList<KelvixWeightRecord> comparisonSortedWeighIns(const QList<KelvixWeightRecord>& weighIns) {
    // The dates are compared as text, which matches time order only while the records share a
    // format that sorts that way. The window's end and the table's choice among weigh-ins of one
    // day both rest on this order.
    QList<KelvixWeightRecord> sorted = weighIns;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const KelvixWeightRecord& a, const KelvixWeightRecord& b) { return a.date < b.date; });
    return sorted;
}

// The window's first and last day: `months` months back from the newest
// weigh-in's day, and that day. None when the newest date does not read.
std::optional<std::pair<QDate, QDate>> comparisonWindow(const QList<KelvixWeightRecord>& sorted,
                                                        int months) {
    if (sorted.isEmpty()) return std::nullopt;
    const std::optional<QDateTime> newest = parseActivityDate(sorted.last().date);
    if (!newest) return std::nullopt;
    const QDate end = ownCalendarDate(*newest);
    return std::pair{calendarMonthsBack(end, months), end};
}

// The calendar day of a record's date text, none when it does not read.
std::optional<QDate> comparisonDayOf(const QString& text) {
    const std::optional<QDateTime> parsed = parseActivityDate(text);
    if (!parsed) return std::nullopt;
    return ownCalendarDate(*parsed);
}

// Both ends belong to the window, so a weigh-in on its first day and the newest one are kept.
bool comparisonInside(const QDate& day, const QDate& first, const QDate& last) {
    return day >= first && day <= last;
}

QString comparisonDayText(const QDate& day) {
    // Noon in UTC, formatted in UTC as well, keeps the printed day equal to `day` whatever the
    // device's zone is.
    return formatSkeleton(QDateTime(day, QTime(12, 0), QTimeZone::utc()), QStringLiteral("MMMd"),
                          kComparisonDateLocale, QTimeZone::utc());
}

QDateTime comparisonMidday(const QDate& day) {
    // Noon keeps the date whatever zone the age rules read it in.
    return QDateTime(day, QTime(12, 0));
}

}  // namespace

QDateTime kelvixDateOnly(const QDateTime& time, const QTimeZone& zone) {
    return localMidnight(ownCalendarDate(time), zone);
}

// The months are stepped back on the calendar day, not on the instant, so the clock time of `date`
// plays no part in the result.
QDateTime kelvixSubtractMonths(const QDateTime& date, int months, const QTimeZone& zone) {
    return localMidnight(calendarMonthsBack(ownCalendarDate(date), months), zone);
}

bool kelvixDateInInclusiveRange(const QDateTime& date, const QDateTime& first,
                                const QDateTime& last) {
    return comparisonInside(ownCalendarDate(date), ownCalendarDate(first), ownCalendarDate(last));
}

double kelvixDateToChartX(const QDateTime& date, const QDateTime& start) {
    // Counting calendar days instead of elapsed hours keeps a day of 23 or 25 hours one step wide.
    return double(calendarDaysBetween(ownCalendarDate(start), ownCalendarDate(date)));
}

// The weigh-ins fix the window, the activities are cut to it, today's walk is merged in, and the
// result is cut once more. Each stage that leaves nothing ends with no series, so a returned
// series has at least one point on both lines.
std::optional<WeightActivityComparisonSeries> buildWeightActivityComparisonSeries(
    const QList<KelvixDailyActivity>& activities, const AppLocalizations& l10n, int months,
    std::optional<double> todayWalkKm, const QList<KelvixWeightRecord>& weighIns,
    const QDateTime& now, const QTimeZone& zone) {
    if (weighIns.isEmpty() || activities.isEmpty()) return std::nullopt;
    const QList<KelvixWeightRecord> sorted = comparisonSortedWeighIns(weighIns);
    const auto window = comparisonWindow(sorted, months);
    if (!window) return std::nullopt;
    auto [start, end] = *window;

    WeightActivityComparisonSeries series;
    for (const KelvixWeightRecord& record : sorted) {
        const std::optional<QDateTime> parsed = parseActivityDate(record.date);
        if (!parsed || !comparisonInside(ownCalendarDate(*parsed), start, end)) continue;
        // Each point sits at midnight of its day, which lets it be found by day later. Several
        // weigh-ins of one day stay separate points here, whereas the table keeps one per day.
        series.weightPoints << KelvixChartPoint{
            localMidnight(ownCalendarDate(*parsed), zone),
            double(record.weightGrams),
            QString::number(record.weightGrams) + QStringLiteral(" g"),
            formatSkeleton(wallTimeIn(*parsed, zone), QStringLiteral("yMMMd"),
                           kComparisonDateLocale, zone),
            {}};
    }
    if (series.weightPoints.isEmpty()) return std::nullopt;
    // The two-month window begins on its first weigh-in.
    if (months == 2) start = ownCalendarDate(series.weightPoints.first().date);

    QList<KelvixDailyActivity> inWindow;
    for (const KelvixDailyActivity& activity : activities) {
        const std::optional<QDate> day = comparisonDayOf(activity.activityDate);
        if (day && comparisonInside(*day, start, end)) inWindow << activity;
    }
    // Today's walk alone is not enough for a series: without a recorded activity in the window the
    // function ends before the merge.
    if (inWindow.isEmpty()) return std::nullopt;
    const QList<KelvixChartPoint> merged = mergeTodayWalkIntoPoints(
        buildActivityChartPoints(inWindow, l10n, now, zone), l10n, todayWalkKm, now, zone);
    // The merged points are checked against the window again, since today may lie after the newest
    // weigh-in and so beyond the end of the axis.
    for (const KelvixChartPoint& point : merged)
        if (comparisonInside(ownCalendarDate(point.date), start, end))
            series.activityPoints << point;
    if (series.activityPoints.isEmpty()) return std::nullopt;
    series.start = start;
    series.end = end;
    return series;
}

// The table joins weigh-ins and activities by calendar day, so a day with either of them gets one
// row. Today's walk is not merged in here, unlike in the series.
QList<KelvixWeightActivityDataRow> buildWeightActivityDataRows(
    const QList<KelvixDailyActivity>& activities, int months,
    const QList<KelvixWeightRecord>& weighIns) {
    if (weighIns.isEmpty() || activities.isEmpty()) return {};
    const QList<KelvixWeightRecord> sorted = comparisonSortedWeighIns(weighIns);
    const auto window = comparisonWindow(sorted, months);
    if (!window) return {};
    auto [start, end] = *window;

    // Later records of a day replace earlier ones.
    std::map<QDate, qint64> weights;
    for (const KelvixWeightRecord& record : sorted) {
        const std::optional<QDate> day = comparisonDayOf(record.date);
        if (day && comparisonInside(*day, start, end)) weights[*day] = record.weightGrams;
    }
    if (weights.empty()) return {};
    // The map is ordered by day, so its first key is the earliest weigh-in in the window. The
    // check above makes sure there is one.
    if (months == 2) start = weights.begin()->first;

    std::map<QDate, KelvixDailyActivity> days;
    for (const KelvixDailyActivity& activity : activities) {
        const std::optional<QDate> day = comparisonDayOf(activity.activityDate);
        // A later entry in the caller's list replaces an earlier one of the same day; distances
        // are not added up.
        if (day && comparisonInside(*day, start, end)) days[*day] = activity;
    }
    // try_emplace leaves existing activities alone and adds an empty record only for days that
    // have nothing but a weigh-in.
    for (const auto& [day, grams] : weights) days.try_emplace(day);

    QList<KelvixWeightActivityDataRow> rows;
    rows.reserve(qsizetype(days.size()));
    // Walking the ordered map backwards puts the newest day in the first row.
    for (auto it = days.rbegin(); it != days.rend(); ++it) {
        KelvixWeightActivityDataRow row;
        row.date = it->first;
        if (auto w = weights.find(it->first); w != weights.end()) row.weightGrams = w->second;
        const KelvixDailyActivity& a = it->second;
        // A day with a weigh-in only has no activity record (no date).
        if (!a.activityDate.isEmpty()) {
            row.distanceMeters = a.distanceMeters;
            row.tempHighF = a.tempHighF;
            row.tempLowF = a.tempLowF;
            row.windMaxMph = a.windMaxMph;
            row.windGustMph = a.windGustMph;
        }
        rows << row;
    }
    return rows;
}

KelvixComparisonScale kelvixComparisonScale(const WeightActivityComparisonSeries& series) {
    KelvixComparisonScale scale;
    const double days = double(calendarDaysBetween(series.start, series.end));
    // A window of a single day would give a width of zero, which x() divides by, so the axis is at
    // least one day long.
    scale.maxX = days > 0 ? days : 1;

    if (!series.weightPoints.isEmpty()) {
        const auto [lightest, heaviest] =
            std::minmax_element(series.weightPoints.begin(), series.weightPoints.end(),
                                [](const auto& a, const auto& b) { return a.value < b.value; });
        scale.weightMinY = std::max(0.0, 0.92 * lightest->value);
        scale.weightMaxY = heaviest->value > 0 ? 1.08 * heaviest->value : 1;
    }
    // Weigh-ins all at zero would leave no range to draw in.
    if (scale.weightMaxY <= scale.weightMinY) scale.weightMaxY = scale.weightMinY + 1;
    scale.yInterval = (scale.weightMaxY - scale.weightMinY) / 4;

    if (!series.activityPoints.isEmpty()) {
        double lowest = kelvixComparisonKm(series.activityPoints.first().value);
        double highest = lowest;
        for (const KelvixChartPoint& p : series.activityPoints) {
            // Each value is converted before it is compared, because the conversion depends on the
            // value's size and a raw comparison could pick the wrong extreme.
            const double km = kelvixComparisonKm(p.value);
            lowest = std::min(lowest, km);
            highest = std::max(highest, km);
        }
        scale.activityMinKm = lowest;
        // Only the top gets room, so the shortest walk lies on the bottom edge of the plot. A
        // longest walk of 2 km ends the range at 2.24, and walks all at zero get a range of 0 to
        // 0.1.
        scale.activityMaxKm = highest > 0 ? 1.12 * highest : 0.1;
    }
    return scale;
}

double kelvixComparisonKm(double value) {
    // Values above 100 are divided by 1000 and the rest pass unchanged: 1500 becomes 1.5, while
    // 2.5 and 100 stay as they are.
    return value > 100 ? value / 1000 : value;
}

double kelvixComparisonActivityY(const KelvixComparisonScale& scale, double km) {
    // Maps a distance to the same share of the weight range. With 0 to 2.24 km over 2760 to 4320,
    // 1.12 km lies halfway at 3540. An empty distance range puts the line in the middle instead of
    // dividing by zero.
    if (scale.activityMinKm < scale.activityMaxKm)
        return scale.weightMinY + (km - scale.activityMinKm) /
                                      (scale.activityMaxKm - scale.activityMinKm) *
                                      (scale.weightMaxY - scale.weightMinY);
    return (scale.weightMinY + scale.weightMaxY) / 2;
}

double kelvixComparisonYToKm(const KelvixComparisonScale& scale, double y) {
    // This is the reverse of kelvixComparisonActivityY while both ranges are non-empty, so the two
    // must change together or the labels stop matching the line.
    if (scale.weightMinY < scale.weightMaxY && scale.activityMinKm < scale.activityMaxKm)
        return scale.activityMinKm + (y - scale.weightMinY) /
                                         (scale.weightMaxY - scale.weightMinY) *
                                         (scale.activityMaxKm - scale.activityMinKm);
    return scale.activityMinKm;
}

int kelvixComparisonXLabelInterval(double maxX) {
    // maxX is the number of the last day counted from 0, so one more gives the count of days: a
    // maxX of 29 means 30 days and a step of 5.
    const int days = int(std::lround(maxX)) + 1;
    if (days <= 5) return 1;
    if (days <= 12) return 2;
    if (days <= 30) return 5;
    if (days <= 90) return 14;
    // Rounds a sixth of the days up: 91 days give 96 / 6 = 16.
    return (days + 5) / 6;
}

QList<KelvixComparisonXLabel> kelvixComparisonXLabels(const WeightActivityComparisonSeries& series,
                                                      const KelvixComparisonScale& scale,
                                                      const std::optional<QDateTime>& birthDate) {
    // A window of one day has a maxX of 1, so it gets labels for its own day and the day after.
    const int last = int(std::lround(scale.maxX));
    const int interval = kelvixComparisonXLabelInterval(scale.maxX);
    QList<int> days;
    for (int d = 0; d <= last; d += interval) days << d;
    // The last day is labelled even when the steps miss it. For a maxX of 30 the step is 14 and
    // the days are 0, 14, 28 and 30, which leaves a shorter last gap.
    if (days.isEmpty() || days.last() != last) days << last;
    QList<KelvixComparisonXLabel> labels;
    labels.reserve(days.size());
    for (int d : days) {
        const QDate day = series.start.addDays(d);
        labels << KelvixComparisonXLabel{
            d, comparisonDayText(day),
            birthDate ? formatKittenAgeAxisAtDate(*birthDate, comparisonMidday(day)) : QString()};
    }
    return labels;
}

QList<KelvixTrendYLabel> kelvixComparisonWeightLabels(const KelvixComparisonScale& scale) {
    QList<KelvixTrendYLabel> labels;
    for (int step = 0; step <= 4; ++step) {
        // The top end exactly, not four summed steps that may miss it.
        const double y = step == 4 ? scale.weightMaxY : scale.weightMinY + step * scale.yInterval;
        labels << KelvixTrendYLabel{y, formatKelvixAxisKgFromGrams(y)};
    }
    return labels;
}

QList<KelvixTrendYLabel> kelvixComparisonActivityLabels(const KelvixComparisonScale& scale) {
    // Starting from the weight labels keeps both sets at the same heights. Only the text changes,
    // so the label at 3540 in the example above reads as 1.12 km before formatting.
    QList<KelvixTrendYLabel> labels = kelvixComparisonWeightLabels(scale);
    for (KelvixTrendYLabel& label : labels)
        label.text = formatKelvixAxisKm(kelvixComparisonYToKm(scale, label.value));
    return labels;
}

std::optional<qsizetype> kelvixComparisonPointOnDay(const QList<KelvixChartPoint>& points,
                                                    const QDate& start, int day) {
    const QDate wanted = start.addDays(day);
    // The first match in list order wins, so of two weigh-ins on one day the summary shows the one
    // that sorts first.
    for (qsizetype i = 0; i < points.size(); ++i)
        if (ownCalendarDate(points[i].date) == wanted) return i;
    return std::nullopt;
}

KelvixComparisonSummary kelvixComparisonSummary(const WeightActivityComparisonSeries& series,
                                                int day, const std::optional<QDateTime>& birthDate,
                                                const QString& ageFormat) {
    KelvixComparisonSummary summary;
    const QDate date = series.start.addDays(day);
    summary.date = comparisonDayText(date);
    // Each line is looked up on its own, since a day may have a weigh-in without a walk or the
    // reverse. Fields without a match keep their defaults.
    if (auto i = kelvixComparisonPointOnDay(series.weightPoints, series.start, day))
        summary.weight = series.weightPoints[*i].valueLabel;
    if (auto i = kelvixComparisonPointOnDay(series.activityPoints, series.start, day)) {
        summary.activity = series.activityPoints[*i].valueLabel;
        summary.weather = series.activityPoints[*i].weatherLabel;
    }
    if (birthDate) {
        const QString age = formatKittenAgeAtDate(*birthDate, comparisonMidday(date));
        // A day before the birth has no age to tell ("—").
        if (age != QStringLiteral("—")) summary.age = QString(ageFormat).arg(age);
    }
    return summary;
}

KelvixComparisonGeometry::KelvixComparisonGeometry(const QSizeF& size,
                                                   const KelvixComparisonScale& scale,
                                                   bool withAges)
    : m_scale(scale) {
    const double left = kKelvixComparisonAxisTitleWidth + kKelvixComparisonLeftLabelWidth;
    const double right = kKelvixComparisonAxisTitleWidth + kKelvixComparisonRightLabelWidth;
    const double bottom =
        withAges ? kKelvixComparisonBottomWithAge : kKelvixComparisonBottomDatesOnly;
    // The room below depends on whether ages are written under the dates, so withAges must agree
    // with the labels that are drawn. The size is held at zero for items smaller than their
    // margins.
    m_plot = QRectF(left, kKelvixComparisonTopGap, std::max(0.0, size.width() - left - right),
                    std::max(0.0, size.height() - kKelvixComparisonTopGap - bottom));
}

double KelvixComparisonGeometry::x(double day) const {
    if (m_scale.maxX <= 0) return m_plot.left();
    // Day 0 lies on the left edge and maxX on the right: over 300 pixels with a maxX of 30, day 10
    // is 100 pixels in.
    return m_plot.left() + m_plot.width() * day / m_scale.maxX;
}

double KelvixComparisonGeometry::y(double value) const {
    // The scale here is weight, so a distance must pass through kelvixComparisonActivityY before
    // it is given to this method.
    const double span = m_scale.weightMaxY - m_scale.weightMinY;
    if (span <= 0) return m_plot.bottom();
    return m_plot.bottom() - (value - m_scale.weightMinY) / span * m_plot.height();
}

std::optional<int> KelvixComparisonGeometry::hit(const QPointF& pointer,
                                                 const QList<double>& activityDays,
                                                 const QList<double>& weightDays) const {
    // The activity line is tried first and wins with any spot inside the radius, even when a
    // weigh-in is closer to the pointer. The weight line is searched only if no activity is in
    // reach.
    for (const QList<double>* line : {&activityDays, &weightDays}) {
        std::optional<double> nearest;
        double nearestDistance = kKelvixComparisonTouchRadius;
        for (double day : *line) {
            const double distance = std::abs(pointer.x() - x(day));
            // The first of equally near spots wins.
            if (distance < nearestDistance || (!nearest && distance <= nearestDistance)) {
                nearest = day;
                nearestDistance = distance;
            }
        }
        if (nearest) return int(std::lround(*nearest));
    }
    return std::nullopt;
}
