/*
 * Works out what a trend chart shows, from dated readings and optional reference values down to
 * pixel positions and hit results. kelvixTrendScale comes first: its flags tell the label and line
 * functions which optional references they may dereference, so those functions must get the same
 * references the scale was built from. KelvixTrendGeometry then maps the scale's values and the
 * reading positions into the plot rectangle, and its hit test uses the same x and bar rules that
 * give the drawing positions. The velocity functions stand apart and need only the readings.
 */
#include "core/pet_health/kelvix_trend_chart_rules.h"

#include "core/base/calendar_days.h"
#include "core/base/rounding.h"
#include "core/pet_health/kelvix_health_data_common.h"
#include "core/shell/formatting.h"
#include "models/kelvix_health_report_payload.h"

#include <algorithm>
#include <cmath>

namespace {

// Chart dates read in US English whatever the app language.
const QString kTrendDateLocale = QStringLiteral("en_US");

// Labels closer than this share of the grid spacing to a band bound give way
// to the bound's own label.
constexpr double kTrendBandLabelClearance = 0.1;

bool trendNearBandBound(double value, const KelvixTrendScale& scale,
                        const KelvixTrendReferences& references) {
    // hasSafeZone is set only when both bounds exist, so this return is what makes the two
    // dereferences below valid.
    if (!scale.hasSafeZone) return false;
    const double clearance = kTrendBandLabelClearance * scale.yInterval;
    return std::abs(value - *references.safeZoneMin) < clearance ||
           std::abs(value - *references.safeZoneMax) < clearance;
}

}  // namespace

QList<KelvixChartPoint> kelvixTrendSorted(const QList<KelvixChartPoint>& points) {
    QList<KelvixChartPoint> sorted = points;
    // A stable sort keeps readings of the same instant in the caller's order. That order settles
    // which of them counts as first or last in the velocity functions.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const KelvixChartPoint& a, const KelvixChartPoint& b) { return a.date < b.date; });
    return sorted;
}

KelvixTrendScale kelvixTrendScale(const QList<KelvixChartPoint>& points,
                                  const KelvixTrendReferences& references) {
    KelvixTrendScale scale;
    const auto& safeMin = references.safeZoneMin;
    const auto& safeMax = references.safeZoneMax;
    // A band needs both bounds, the lower strictly below the upper. A lone bound draws no band but
    // still widens the range further down.
    scale.hasSafeZone = safeMin && safeMax && *safeMin < *safeMax;
    // Without readings the default range of 0 to 1 stays, and the iterators below would have
    // nothing to point at.
    if (points.isEmpty()) return scale;

    const auto [lowest, highest] = std::minmax_element(
        points.begin(), points.end(),
        [](const KelvixChartPoint& a, const KelvixChartPoint& b) { return a.value < b.value; });
    scale.dataMinY = lowest->value;
    scale.dataMaxY = highest->value;

    if (references.baselineLower)
        scale.showBaselineLower =
            kelvixWeightBaselineLowerVisible(*references.baselineLower, scale.dataMinY);
    if (references.baselineUpper) {
        // The upper baseline shows only up to 12% above the highest reading. With a highest
        // reading of 3000 the reach is 3360, so a baseline of 3300 shows while 4000 stays hidden
        // and does not stretch the range.
        const double reach = scale.dataMaxY > 0 ? 1.12 * scale.dataMaxY : 1;
        scale.showBaselineUpper = *references.baselineUpper <= reach;
    }

    double low = scale.dataMinY;
    if (safeMin && *safeMin < low) low = *safeMin;
    if (scale.showBaselineLower && *references.baselineLower < low) low = *references.baselineLower;
    // The lowest of readings, band and visible baseline gets 10% of room below, but never goes
    // under zero: readings from 2000 with a band from 1800 start the axis at 1620.
    scale.minY = std::max(0.0, low * 0.9);

    double high = scale.dataMaxY;
    if (safeMax && *safeMax > high) high = *safeMax;
    if (scale.showBaselineUpper && *references.baselineUpper > high)
        high = *references.baselineUpper;
    // The top gets 12% of room, so a highest value of 3000 ends the axis at 3360.
    scale.maxY = high > 0 ? high * 1.12 : 1;

    // All readings at zero with nothing above them would leave no range.
    if (scale.maxY <= scale.minY) scale.maxY = scale.minY + 1;
    // Four equal steps make five grid values: a range of 1620 to 3360 is spaced by 435.
    scale.yInterval = (scale.maxY - scale.minY) / 4;
    return scale;
}

QString formatKelvixTrendAxisY(double value, KelvixTrendAxisUnit unit) {
    switch (unit) {
        case KelvixTrendAxisUnit::kilometers:
            return formatKelvixAxisKm(value);
        case KelvixTrendAxisUnit::grams:
            return formatKelvixAxisKgFromGrams(value);
        case KelvixTrendAxisUnit::automatic:
            break;
    }
    // The thresholds test the value before rounding. 1500 gives "1.5k" and 12345 gives "12k",
    // while 999.6 still takes the branch without a "k".
    if (value >= 1000)
        return formatFixedHalfAwayFromZero(value / 1000, value < 10000 ? 1 : 0) + QLatin1Char('k');
    if (value >= 10) return formatFixedHalfAwayFromZero(value, 0);
    if (value >= 1) return formatFixedHalfAwayFromZero(value, 1);
    return formatFixedHalfAwayFromZero(value, 2);
}

QString formatKelvixTrendAxisX(const QDateTime& date) {
    return formatKelvixTrendAxisX(date, QTimeZone::systemTimeZone());
}

QString formatKelvixTrendAxisX(const QDateTime& date, const QTimeZone& zone) {
    return formatSkeleton(wallTimeIn(date, zone), QStringLiteral("MMMd"), kTrendDateLocale, zone);
}

QList<KelvixTrendYLabel> kelvixTrendYLabels(const KelvixTrendScale& scale,
                                            const KelvixTrendReferences& references,
                                            KelvixTrendAxisUnit unit) {
    QList<KelvixTrendYLabel> labels;
    for (int step = 0; step <= 4; ++step) {
        // The top end exactly, not four summed steps that may miss it.
        const double value = step == 4 ? scale.maxY : scale.minY + step * scale.yInterval;
        // With a range of 0 to 100 the clearance is 2.5, so a band from 26 to 74 drops the labels
        // at 25 and 75 and leaves 0, 50 and 100.
        if (trendNearBandBound(value, scale, references)) continue;
        labels << KelvixTrendYLabel{value, formatKelvixTrendAxisY(value, unit)};
    }
    return labels;
}

int kelvixTrendXLabelInterval(int count) {
    if (count <= 4) return 1;
    if (count <= 10) return 2;
    if (count <= 24) return 4;
    if (count <= 60) return 8;
    // Adding 5 before the integer division rounds up: 61 readings give 66 / 6 = 11, which labels
    // positions 0, 11, 22, 33, 44 and 55.
    return (count + 5) / 6;
}

QList<int> kelvixTrendAreaXLabelPositions(int count) {
    QList<int> positions;
    if (count <= 0) return positions;
    const int interval = kelvixTrendXLabelInterval(count);
    for (int p = 0; p < count; p += interval) positions << p;
    // Ten readings step by 2 to position 8, then 9 is added, so the last gap can be shorter than
    // the others. The check avoids labelling the last reading twice.
    if (positions.last() != count - 1) positions << count - 1;
    return positions;
}

double kelvixTrendDotRadius(int count) {
    if (count <= 6) return 3;
    if (count <= 12) return 2;
    return 0;
}

double kelvixTrendBarWidth(int count) {
    if (count <= 20) return 10;
    if (count <= 40) return 6;
    return 4;
}

QList<KelvixTrendReferenceLine> kelvixTrendReferenceLines(const KelvixTrendScale& scale,
                                                          const KelvixTrendReferences& references,
                                                          KelvixTrendAxisUnit unit,
                                                          const QString& lowLabel) {
    using Kind = KelvixTrendReferenceLine::Kind;
    QList<KelvixTrendReferenceLine> lines;
    if (scale.hasSafeZone) {
        lines << KelvixTrendReferenceLine{Kind::safeZoneMin, *references.safeZoneMin,
                                          formatKelvixTrendAxisY(*references.safeZoneMin, unit)};
        lines << KelvixTrendReferenceLine{Kind::safeZoneMax, *references.safeZoneMax,
                                          formatKelvixTrendAxisY(*references.safeZoneMax, unit)};
    }
    if (scale.showBaselineLower)
        lines << KelvixTrendReferenceLine{Kind::baselineLower, *references.baselineLower, lowLabel};
    if (scale.showBaselineUpper)
        lines << KelvixTrendReferenceLine{Kind::baselineUpper, *references.baselineUpper, {}};
    return lines;
}

KelvixTrendGeometry::KelvixTrendGeometry(const QSizeF& size, const KelvixTrendScale& scale,
                                         int count, bool area)
    : m_scale(scale), m_count(count), m_area(area) {
    // The left margin is 18 + 42 = 60, so an item of 300 by 200 leaves a plot of 232 by 164. The
    // size is held at zero when the item is smaller than its margins.
    const double left = kKelvixTrendAxisTitleWidth + kKelvixTrendYLabelWidth;
    m_plot =
        QRectF(left, kKelvixTrendTopGap, std::max(0.0, size.width() - left - kKelvixTrendRightGap),
               std::max(0.0, size.height() - kKelvixTrendTopGap - kKelvixTrendXLabelHeight));
}

double KelvixTrendGeometry::x(int position) const {
    if (m_count <= 0) return m_plot.center().x();
    if (m_area) {
        // A single reading needs its own case, since the formula below would divide by zero. With
        // five readings over 200 pixels, position 1 lies 50 pixels from the left edge.
        if (m_count == 1) return m_plot.center().x();
        return m_plot.left() + m_plot.width() * position / (m_count - 1);
    }
    // The half step centres each bar in its share: four bars over 200 pixels have their middles at
    // 25, 75, 125 and 175.
    return m_plot.left() + m_plot.width() * (position + 0.5) / m_count;
}

double KelvixTrendGeometry::y(double value) const {
    // Pixels grow downwards, so minY lands on the bottom edge and maxY on the top. Values outside
    // the range land outside the plot; bar() clips them itself.
    const double span = m_scale.maxY - m_scale.minY;
    if (span <= 0) return m_plot.bottom();
    return m_plot.bottom() - (value - m_scale.minY) / span * m_plot.height();
}

QRectF KelvixTrendGeometry::bar(int position, double value) const {
    const double width = kelvixTrendBarWidth(m_count);
    const double top = std::clamp(y(value), m_plot.top(), m_plot.bottom());
    // The axis may start above zero, which puts y(0) below the plot. Clamping ends the bar at the
    // plot's bottom edge instead.
    const double bottom = std::clamp(y(0), m_plot.top(), m_plot.bottom());
    return QRectF(x(position) - width / 2, std::min(top, bottom), width, std::abs(bottom - top));
}

std::optional<int> KelvixTrendGeometry::hit(const QPointF& pointer,
                                            const QList<double>& values) const {
    // The smaller count keeps values[i] in range when the list is shorter than the number of
    // readings the geometry was built for.
    const int count = std::min<int>(m_count, values.size());
    if (count <= 0) return std::nullopt;
    if (m_area) {
        std::optional<int> nearest;
        // Starting at the radius lets a reading exactly that far away still count. Only the
        // horizontal distance matters here, not the pointer's height.
        double nearestDistance = kKelvixTrendAreaTouchRadius;
        for (int i = 0; i < count; ++i) {
            const double distance = std::abs(pointer.x() - x(i));
            if (distance <= nearestDistance) {
                // The first of equally near readings wins.
                if (nearest && distance == nearestDistance) continue;
                nearest = i;
                nearestDistance = distance;
            }
        }
        return nearest;
    }
    for (int i = 0; i < count; ++i) {
        // The slack also makes a bar of zero height touchable. Where the widened areas of
        // neighbours overlap, the lower position wins.
        const QRectF area = bar(i, values[i])
                                .adjusted(-kKelvixTrendBarTouchSlack, -kKelvixTrendBarTouchSlack,
                                          kKelvixTrendBarTouchSlack, kKelvixTrendBarTouchSlack);
        if (area.contains(pointer)) return i;
    }
    return std::nullopt;
}

void kelvixSmoothCurve(const QList<QPointF>& spots, double smoothness,
                       QList<KelvixCurveSegment>& segments) {
    segments.resize(0);
    const qsizetype count = spots.size();
    if (count < 2) return;
    // Both segments that meet at a spot use its one tangent, so the curve has no corner there. For
    // spots (0,0), (10,20), (20,0) and smoothness 0.22 the first segment has its controls at
    // (1.1,2.2) and (7.8,20).
    const auto tangent = [&](qsizetype i) {
        const QPointF& before = spots[std::max<qsizetype>(0, i - 1)];
        const QPointF& after = spots[std::min(count - 1, i + 1)];
        return (after - before) / 2 * smoothness;
    };
    for (qsizetype i = 1; i < count; ++i)
        segments.append(
            KelvixCurveSegment{spots[i - 1] + tangent(i - 1), spots[i] - tangent(i), spots[i]});
}

QString kelvixTrendTooltipText(const KelvixChartPoint& point) {
    return kelvixTrendTooltipText(point, QTimeZone::systemTimeZone());
}

QString kelvixTrendTooltipText(const KelvixChartPoint& point, const QTimeZone& zone) {
    QString text = formatKelvixTrendAxisX(point.date, zone) + QLatin1Char('\n') + point.valueLabel;
    if (!point.weatherLabel.isEmpty()) text += QLatin1Char('\n') + point.weatherLabel;
    return text;
}

std::optional<double> kelvixVelocityPerDay(const QList<KelvixChartPoint>& points) {
    if (points.size() < 2) return std::nullopt;
    const QList<KelvixChartPoint> sorted = kelvixTrendSorted(points);
    const qint64 days = wallClockDaysBetween(sorted.first().date, sorted.last().date);
    // Readings of a single day have no rate, and this also guards the division. A rise from 3000
    // to 3140 over seven days gives 20 per day.
    if (days < 1) return std::nullopt;
    return (sorted.last().value - sorted.first().value) / double(days);
}

std::optional<double> kelvixRecentVelocity(const QList<KelvixChartPoint>& points) {
    if (points.size() < 2) return std::nullopt;
    const QList<KelvixChartPoint> sorted = kelvixTrendSorted(points);
    // Thirty days back on the newest reading's wall clock.
    const auto wall = [](const QDateTime& at) {
        // Stamping the date and time as UTC without converting them compares clock readings only,
        // so a change of offset cannot move a reading across the cutoff.
        return QDateTime(at.date(), at.time(), QTimeZone::utc());
    };
    const QDateTime cutoff = wall(sorted.last().date).addDays(-30);
    QList<KelvixChartPoint> window;
    for (const KelvixChartPoint& p : sorted)
        if (wall(p.date) >= cutoff) window << p;
    // Two readings in the window settle the answer, even if they share a day and so give none. The
    // fallback to all readings depends on the count alone.
    if (window.size() >= 2) return kelvixVelocityPerDay(window);
    return kelvixVelocityPerDay(sorted);
}

QColor kelvixKittenAccent(const std::optional<QString>& sex) {
    return QColor::fromRgba(kelvixKittenAccentArgb(sex));
}

KelvixStatLine kelvixStatLine(const QString& label, const QString& value, const QColor& color) {
    return {label, value, color};
}
