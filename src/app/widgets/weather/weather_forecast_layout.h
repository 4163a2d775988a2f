#pragma once
// The arithmetic of the weather page's forecast sections, apart from
// painting: the temperature line's layout and which hours it labels, the
// length of a day's low-to-high bar, the next-hour slots, and the times as
// the sections write them.

#include "core/weather/weather_ui_adapter.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

// Where the temperature line's dots go in a drawing area of w x h: the band
// runs from 25.75 px (room for the value labels) to 28 px above the bottom
// (room for the hour marks), 18 px in from either side.
struct ChartLayout {
    static constexpr double kTop = 25.75;
    static constexpr double kLeft = 18;
    static constexpr double kBottomInset = 28;

    QList<QPointF> dots;
    QList<QDateTime> times;
    double top = kTop;
    double bottom = 0;
    double left = kLeft;

    // None with fewer than two points or no room. All-equal temperatures sit
    // at the middle of the band (the range is widened by 2 at both ends).
    static std::optional<ChartLayout> compute(const QList<HourlyForecast>& points, double w,
                                              double h);
};

// Which of n points get an hour mark: all up to 4, else every ceil((n-1)/3)
// from the first, and always the last.
QList<int> labelIndices(int n);

// A day's bar in a slot of `slotWidth` px, from the two texts the row shows
// ("61°F" and "58°F"): full from a spread of 5 °F up, spread/5 of it below,
// never under 8 px. An unreadable high counts as 25, a low as 10.
double temperatureBarLength(const QString& highText, const QString& lowText, double slotWidth = 60);

// The next hour: the slots no older than a minute before `now`, earliest
// first, at most four.
QList<HourlyForecast> nextFourQuarterHourSlots(const QList<HourlyForecast>& candidates,
                                               const QDateTime& now);

// Times in the app's date locale ("en" or "hu"), in local time: "h:mm a"
// (2:15 PM), "EEE" (Mon), "ha" (3PM).
QString weatherSlotTime(const QDateTime& time, const QString& localeName);
QString weatherWeekday(const QDateTime& date, const QString& localeName);
QString weatherHourMark(const QDateTime& time, const QString& localeName);
// A temperature as the sections show it, rounded halves away from zero:
// "72°" or, with `unit`, "72°F".
QString weatherDegrees(double value, bool unit = false);
