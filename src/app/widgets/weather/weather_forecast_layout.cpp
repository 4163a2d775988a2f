/*
 * Does the geometry and text of the forecast sections as free-standing functions that keep no
 * state between calls. A chart first asks ChartLayout::compute for its dots and then labelIndices
 * for which of them carry an hour; both count points from 0 in input order, so one index serves
 * both. The bar, slot and text helpers are independent of the chart.
 */
#include "widgets/weather/weather_forecast_layout.h"

#include "core/base/rounding.h"
#include "core/shell/formatting.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

std::optional<ChartLayout> ChartLayout::compute(const QList<HourlyForecast>& points, double w,
                                                double h) {
    const qsizetype n = points.size();
    if (n < 2) return std::nullopt;
    const double plotWidth = w - 2 * kLeft;
    if (!(plotWidth > 0)) return std::nullopt;
    if (!(h - 32 > 0)) return std::nullopt;
    const double bottom = h - kBottomInset;
    // This comes to h - 53.75, so a drawing area 53.75 px high or less gets no layout.
    const double plotHeight = bottom - kTop;
    if (!(plotHeight > 0)) return std::nullopt;

    double lo = points.first().temperatureF;
    double hi = lo;
    for (const HourlyForecast& p : points) {
        lo = std::min(lo, p.temperatureF);
        hi = std::max(hi, p.temperatureF);
    }
    // Readings of 60 to 70 become 59 to 71. A flat 60 to 60.5 becomes 58 to 62.5, which keeps half
    // a degree from filling the whole band.
    const double widen = hi - lo >= 1 ? 1 : 2;
    lo -= widen;
    hi += widen;
    const double span = std::max(1.0, hi - lo);

    ChartLayout layout;
    layout.bottom = bottom;
    for (qsizetype i = 0; i < n; ++i) {
        const double x = kLeft + double(i) / double(n - 1) * plotWidth;
        const double y = bottom - (points[i].temperatureF - lo) / span * plotHeight;
        layout.dots << QPointF(x, y);
        layout.times << points[i].time;
    }
    return layout;
}

QList<int> labelIndices(int n) {
    QList<int> out;
    if (n <= 0) return out;
    if (n <= 4) {
        for (int i = 0; i < n; ++i) out << i;
        return out;
    }
    // 24 points give a step of 8 and the marks 0, 8, 16 and then 23, which the loop misses and the
    // line after it adds.
    const int step = std::clamp(int(std::ceil((n - 1) / 3.0)), 1, n);
    for (int i = 0; i < n; i += step) out << i;
    if (out.last() != n - 1) out << n - 1;
    return out;
}

double temperatureBarLength(const QString& highText, const QString& lowText, double slotWidth) {
    static const QRegularExpression degrees(QStringLiteral("°F?"));
    const auto read = [](QString text, double fallback) {
        bool ok = false;
        const double v = text.remove(degrees).trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? v : fallback;
    };
    const double spread = read(highText, 25) - read(lowText, 10);
    // With a 60 px slot, a spread of 3 gives 60 * 3 / 5 = 36 px and a spread of 12 gives the full
    // 60. A spread of 40 would give 80 and is cut to 60; a negative one ends at 8. The slot must
    // be at least 8 px wide, as std::clamp needs ordered bounds.
    const double length = slotWidth * spread / std::clamp(spread, 5.0, 30.0);
    return std::clamp(length, 8.0, slotWidth);
}

QList<HourlyForecast> nextFourQuarterHourSlots(const QList<HourlyForecast>& candidates,
                                               const QDateTime& now) {
    const QDateTime from = now.addSecs(-60);
    QList<HourlyForecast> kept;
    for (const HourlyForecast& slot : candidates)
        if (slot.time.isValid() && slot.time >= from) kept << slot;
    // Slots with the same time are all kept, in the order they came in. Sorting has to precede the
    // cut to four, or later slots could displace earlier ones.
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const HourlyForecast& a, const HourlyForecast& b) { return a.time < b.time; });
    if (kept.size() > 4) kept.resize(4);
    return kept;
}

QString weatherSlotTime(const QDateTime& time, const QString& localeName) {
    return formatPattern(time, QStringLiteral("h:mm a"), localeName, QTimeZone::systemTimeZone());
}

QString weatherWeekday(const QDateTime& date, const QString& localeName) {
    return formatPattern(date, QStringLiteral("EEE"), localeName, QTimeZone::systemTimeZone());
}

QString weatherHourMark(const QDateTime& time, const QString& localeName) {
    return formatPattern(time, QStringLiteral("ha"), localeName, QTimeZone::systemTimeZone());
}

QString weatherDegrees(double value, bool unit) {
    const QString number = QString::number(roundHalfAwayFromZeroToInt(value));
    return number + (unit ? QStringLiteral("°F") : QStringLiteral("°"));
}
