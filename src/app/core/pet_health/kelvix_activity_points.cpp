/*
 * Turns activity records into chart points and reads totals and today's value back out of them.
 * Records are filtered, then built into points, which can be merged with the walk or summed up;
 * each step returns a new list and no state is kept between calls. The builder does not filter by
 * period, so the caller narrows the records first. Merging and reading today's value share one
 * test for "today".
 */
#include "core/pet_health/kelvix_activity_points.h"

#include "core/base/calendar_days.h"
#include "core/base/rounding.h"
#include "core/pet_health/kelvix_health_data_common.h"
#include "core/pet_health/kitten_health_detail_rules.h"
#include "models/iso_time.h"

#include <algorithm>

namespace {

// Compares the point's own day with a day already worked out in the display zone. The point is not
// converted: 2024-05-31T23:30Z counts as 31 May even where the zone's clock reads 1 June.
bool activityIsToday(const KelvixChartPoint& point, const QDate& today) {
    return ownCalendarDate(point.date) == today;
}

}  // namespace

QString formatActivityKm(double km) {
    return formatFixedHalfAwayFromZero(km, 2) + QStringLiteral(" km");
}

std::optional<QDateTime> parseActivityDate(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    return parseLenientIsoDateTime(text);
}

QList<KelvixDailyActivity> filterActivities(const QList<KelvixDailyActivity>& activities, int year,
                                            std::optional<int> month) {
    QList<KelvixDailyActivity> out;
    for (const KelvixDailyActivity& activity : activities) {
        const auto at = parseActivityDate(activity.activityDate);
        // Dropped here, whereas the chart builder would place the same record at "now"; filtering
        // first keeps undated records out of a chart.
        if (!at) continue;
        const QDate day = ownCalendarDate(*at);
        if (day.year() != year) continue;
        if (month && day.month() != *month) continue;
        out << activity;
    }
    return out;
}

QList<KelvixChartPoint> buildActivityChartPoints(const QList<KelvixDailyActivity>& activities,
                                                 const AppLocalizations& l10n, const QDateTime& now,
                                                 const QTimeZone& zone) {
    QList<KelvixDailyActivity> sorted = activities;
    // Text order equals date order because ISO texts put the year first: "2024-05-09" comes before
    // "2024-05-10". Records with the same text keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.activityDate < b.activityDate; });
    const QDateTime localNow = now.toTimeZone(zone);
    QList<KelvixChartPoint> points;
    points.reserve(sorted.size());
    for (const KelvixDailyActivity& activity : sorted) {
        // The fallback is "now" in the given zone, so the merge treats such a point as today's.
        const QDateTime date = parseActivityDate(activity.activityDate).value_or(localNow);
        const double km = activity.distanceMeters.value_or(0) / 1000.0;
        const auto weather = formatKelvixActivityWeather(activity, l10n);
        QString day = formatKelvixDayLabel(date, l10n, now, zone);
        // The weather also gets a field of its own, from which the merge carries it over when it
        // replaces this label.
        if (weather) day += QStringLiteral(" · ") + *weather;
        points.append({date, km, formatActivityKm(km), day, weather.value_or(QString())});
    }
    return points;
}

QList<KelvixChartPoint> mergeTodayWalkIntoPoints(const QList<KelvixChartPoint>& points,
                                                 const AppLocalizations& l10n,
                                                 std::optional<double> todayKm,
                                                 const QDateTime& now, const QTimeZone& zone) {
    if (!todayKm || *todayKm <= 0) return points;
    const double walk = *todayKm;
    const QDate today = calendarDateIn(now, zone);
    const QString todayLabel = l10n.text(KelvixDataTexts::today);
    QList<KelvixChartPoint> merged;
    merged.reserve(points.size() + 1);
    bool replaced = false;
    for (const KelvixChartPoint& point : points) {
        if (!activityIsToday(point, today)) {
            merged.append(point);
            continue;
        }
        // The larger value wins, not the sum: a recorded 1.2 km and a walk of 2.5 km give 2.5,
        // while a recorded 3.0 km stays 3.0.
        const double value = std::max(point.value, walk);
        merged.append({point.date, value, formatActivityKm(value), todayLabel, point.weatherLabel});
        replaced = true;
    }
    // Replacing keeps the dates, so the order can change only when a point is added.
    if (!replaced) {
        merged.append({now.toTimeZone(zone), walk, formatActivityKm(walk), todayLabel, QString()});
        // Dates without a zone are wall-clock times of the zone, so they are
        // compared as such, not as the process's own local time.
        std::stable_sort(merged.begin(), merged.end(), [&zone](const auto& a, const auto& b) {
            return wallTimeIn(a.date, zone) < wallTimeIn(b.date, zone);
        });
    }
    return merged;
}

std::optional<double> todayKmFromPoints(const QList<KelvixChartPoint>& points, const QDateTime& now,
                                        const QTimeZone& zone) {
    const QDate today = calendarDateIn(now, zone);
    // Searched from the end, so among several points dated today the last one answers; their
    // values are not added up.
    for (auto it = points.crbegin(); it != points.crend(); ++it)
        if (activityIsToday(*it, today)) return it->value;
    return std::nullopt;
}

// Divides by the number of points, so a 0 km point lowers the average: 4 and 0 give "4.00 km",
// "2.00 km" and "2". The early return avoids dividing 0 by 0.
KelvixActivityFigures kelvixActivityFigures(const QList<KelvixChartPoint>& points) {
    if (points.isEmpty()) return {};
    double total = 0;
    for (const KelvixChartPoint& point : points) total += point.value;
    return {formatActivityKm(total), formatActivityKm(total / points.size()),
            QString::number(points.size())};
}

std::optional<KelvixActivityTrendChart> buildActivityTrendChart(
    const QList<KelvixDailyActivity>& activities, const QColor& accent,
    const AppLocalizations& l10n, const QDateTime& now, const QTimeZone& zone) {
    namespace AT = KittenDetailTexts;
    KelvixActivityTrendChart chart;
    chart.points = buildActivityChartPoints(activities, l10n, now, zone);
    if (chart.points.isEmpty()) return std::nullopt;
    const KelvixActivityFigures figures = kelvixActivityFigures(chart.points);
    chart.title = l10n.text(AT::distanceAxis);
    chart.statLines = {kelvixStatLine(l10n.text(AT::totalDistance), figures.total, accent),
                       kelvixStatLine(l10n.text(AT::average), figures.average, accent),
                       kelvixStatLine(l10n.text(AT::daysTracked), figures.days, accent)};
    chart.dataButtonLabel = l10n.text(AT::showActivityData);
    chart.areaLabel = l10n.text(AT::areaChart);
    chart.barLabel = l10n.text(AT::barChart);
    chart.accent = accent;
    return chart;
}
