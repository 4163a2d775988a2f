#pragma once
// A kitten's daily distances as chart points: which days fall in a month or
// a year, the points in date order with their texts, today's collar walk
// merged in, today's value and the distance chart of the detail section.
// The detail section, the daily activity screen and the weight-versus-
// activity comparison all read the days through these functions, so the
// three always agree on which day is today and what a day shows.
//
// Pure functions of their arguments: "now" and the zone stand for the clock
// and the device's time zone. A date text without a zone designator means
// the zone's wall clock; one with a designator keeps its UTC day.

#include "core/pet_health/kelvix_trend_chart_rules.h"
#include "l10n/app_localizations.h"
#include "models/kelvix_models.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace KelvixActivityTexts {
inline const TextPair todaysDistance{"Today's distance", "Mai távolság"};
}  // namespace KelvixActivityTexts

// "1.23 km": two decimals, halves away from zero (1125 m reads 1.13 km).
QString formatActivityKm(double km);

// None for an empty text or one the ISO-8601 parser refuses; a text with a
// zone designator gives a UTC date-time, a plain one a local date-time.
std::optional<QDateTime> parseActivityDate(const QString& text);

// The activities whose date parses and has that year (and month, when
// given) in its own calendar fields, in input order. A UTC date is not moved
// into local time first, so "2024-05-31T23:30:00Z" stays in May everywhere.
QList<KelvixDailyActivity> filterActivities(const QList<KelvixDailyActivity>& activities, int year,
                                            std::optional<int> month = {});

// One point per activity, oldest first by the date text: the distance in
// kilometres (a missing distance counts as 0), "1.23 km", the day label with
// " · " and the weather line when there is one, and the weather line. A date
// that does not parse stands at "now".
QList<KelvixChartPoint> buildActivityChartPoints(const QList<KelvixDailyActivity>& activities,
                                                 const AppLocalizations& l10n, const QDateTime& now,
                                                 const QTimeZone& zone);

// Today's collar walk (kilometres) merged into the points: every point dated
// today takes the larger of its value and the walk with the label "Today"
// and keeps its place; without such a point a "Today" point at "now" is
// added and the list sorted by date. No walk, or one of 0 or less, leaves
// the points as they are.
QList<KelvixChartPoint> mergeTodayWalkIntoPoints(const QList<KelvixChartPoint>& points,
                                                 const AppLocalizations& l10n,
                                                 std::optional<double> todayKm,
                                                 const QDateTime& now, const QTimeZone& zone);

// The value of the last point dated today, none when no point is.
std::optional<double> todayKmFromPoints(const QList<KelvixChartPoint>& points, const QDateTime& now,
                                        const QTimeZone& zone);

// The period's figures: total and average with 2 decimals and " km", and the
// number of days.
struct KelvixActivityFigures {
    QString total;    // "12.40 km"
    QString average;  // "3.10 km"
    QString days;     // "4"
    bool operator==(const KelvixActivityFigures&) const = default;
};
// Empty texts for no points.
KelvixActivityFigures kelvixActivityFigures(const QList<KelvixChartPoint>& points);

// What the detail section's distance chart shows for one period.
struct KelvixActivityTrendChart {
    QList<KelvixChartPoint> points;
    QString title;  // "Distance (km)"
    QList<KelvixStatLine> statLines;
    QString dataButtonLabel;
    QString areaLabel;
    QString barLabel;
    QColor accent;
    KelvixTrendAxisUnit axisUnit = KelvixTrendAxisUnit::kilometers;
};
// None when the period has no activity (the caller shows its own empty text);
// the today walk is not merged in here.
std::optional<KelvixActivityTrendChart> buildActivityTrendChart(
    const QList<KelvixDailyActivity>& activities, const QColor& accent,
    const AppLocalizations& l10n, const QDateTime& now, const QTimeZone& zone);
