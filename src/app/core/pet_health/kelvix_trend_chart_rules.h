#pragma once
// What the trend chart of the pet-health screens shows, worked out apart from
// any painting: the value range with the adult weight range and the normal
// band, which reference lines show, the axis labels and where they sit, the
// curve through the readings, what the pointer touches and the tooltip's text.
// The painter draws only what these functions return, so every rule here is
// tested without a window.
//
// Positions count readings in date order (0 is the oldest). Pixel figures are
// in the plot item's own coordinates.

#include "l10n/text_pair.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace KelvixTrendTexts {
inline const TextPair lowBaseline{"LOW", "ALACSONY"};
inline const TextPair areaChart{"Area chart", "Területdiagram"};
inline const TextPair barChart{"Bar chart", "Oszlopdiagram"};
}  // namespace KelvixTrendTexts

// One dated reading of the chart.
struct KelvixChartPoint {
    QDateTime date;
    double value = 0;      // in the caller's unit: grams, kilometres, per minute
    QString valueLabel;    // "3250 g", "1.23 km"
    QString dayLabel;      // the reading list's day text
    QString weatherLabel;  // an extra tooltip line; empty for none
    bool operator==(const KelvixChartPoint&) const = default;
};

// How the y-axis labels are written.
enum class KelvixTrendAxisUnit { automatic, grams, kilometers };

// The optional reference values: the normal band and the adult weight range.
struct KelvixTrendReferences {
    std::optional<double> safeZoneMin;
    std::optional<double> safeZoneMax;
    std::optional<double> baselineLower;  // grams
    std::optional<double> baselineUpper;  // grams
};

// A copy in date order, oldest first; the caller's list stays as it is.
QList<KelvixChartPoint> kelvixTrendSorted(const QList<KelvixChartPoint>& points);

// The value range and which reference lines show.
struct KelvixTrendScale {
    double dataMinY = 0;
    double dataMaxY = 1;
    bool hasSafeZone = false;
    bool showBaselineLower = false;
    bool showBaselineUpper = false;
    double minY = 0;
    double maxY = 1;
    double yInterval = 0.25;  // grid spacing, a quarter of the range
    bool operator==(const KelvixTrendScale&) const = default;
};
KelvixTrendScale kelvixTrendScale(const QList<KelvixChartPoint>& points,
                                  const KelvixTrendReferences& references);

// A y-axis label text: "3.2 kg", "2.5 km", or for `automatic` "1.5k", "157",
// "2.5", "0.25".
QString formatKelvixTrendAxisY(double value, KelvixTrendAxisUnit unit);

// The x-axis and tooltip date, "May 3" in US English in either language,
// read on the wall clock of `zone`.
QString formatKelvixTrendAxisX(const QDateTime& date);
QString formatKelvixTrendAxisX(const QDateTime& date, const QTimeZone& zone);

// One y-axis label. Labels close to a bound of the normal band are left out
// so they do not run into the band's own labels.
struct KelvixTrendYLabel {
    double value = 0;
    QString text;
    bool operator==(const KelvixTrendYLabel&) const = default;
};
// Labels at both ends and every interval between them, lowest first.
QList<KelvixTrendYLabel> kelvixTrendYLabels(const KelvixTrendScale& scale,
                                            const KelvixTrendReferences& references,
                                            KelvixTrendAxisUnit unit);

// Steps between x labels for `count` readings: 1, 2, 4, 8, then a sixth of
// the count rounded up.
int kelvixTrendXLabelInterval(int count);
// The labelled positions of the area chart: every interval-th and the last.
QList<int> kelvixTrendAreaXLabelPositions(int count);

// Dot radius of the area chart's readings: 3 up to 6 readings, 2 up to 12,
// 0 (no dots) beyond.
double kelvixTrendDotRadius(int count);
// Bar width in pixels: 10 up to 20 bars, 6 up to 40, 4 beyond.
double kelvixTrendBarWidth(int count);

// A line drawn across the plot on top of the series.
struct KelvixTrendReferenceLine {
    enum class Kind { safeZoneMin, safeZoneMax, baselineLower, baselineUpper };
    Kind kind = Kind::safeZoneMin;
    double value = 0;
    QString label;  // written just above the line's left end; empty for none
    bool operator==(const KelvixTrendReferenceLine&) const = default;
};
// The band's bounds first, then the baselines, each only where it shows. The
// lower baseline carries `lowLabel` (KelvixTrendTexts::lowBaseline).
QList<KelvixTrendReferenceLine> kelvixTrendReferenceLines(const KelvixTrendScale& scale,
                                                          const KelvixTrendReferences& references,
                                                          KelvixTrendAxisUnit unit,
                                                          const QString& lowLabel);

// Room kept around the plot for the labels.
inline constexpr double kKelvixTrendYLabelWidth = 42;
inline constexpr double kKelvixTrendAxisTitleWidth = 18;
inline constexpr double kKelvixTrendXLabelHeight = 28;
inline constexpr double kKelvixTrendTopGap = 8;
inline constexpr double kKelvixTrendRightGap = 8;
// The area chart's curve.
inline constexpr double kKelvixTrendSmoothness = 0.22;
// How far the pointer may be from a reading or a bar and still touch it.
inline constexpr double kKelvixTrendAreaTouchRadius = 10;
inline constexpr double kKelvixTrendBarTouchSlack = 4;
// The tooltip bubble sits this far above the reading.
inline constexpr double kKelvixTrendTooltipGap = 16;

// Where values and positions land inside an item of `size`.
class KelvixTrendGeometry {
public:
    KelvixTrendGeometry() = default;
    KelvixTrendGeometry(const QSizeF& size, const KelvixTrendScale& scale, int count, bool area);

    QRectF plot() const { return m_plot; }
    // The x of a reading: the area chart spans the plot from the first to
    // the last reading (a single one in the middle); the bar chart spreads
    // its bars evenly, each in the middle of its share of the width.
    double x(int position) const;
    double y(double value) const;
    QPointF spot(int position, double value) const { return {x(position), y(value)}; }

    // The bar of `position`, from the value down to zero, clipped to the plot.
    QRectF bar(int position, double value) const;

    // The reading under the pointer: in the area chart the reading nearest
    // horizontally within the touch radius; in the bar chart the bar the
    // pointer is on, or within the slack of.
    std::optional<int> hit(const QPointF& pointer, const QList<double>& values) const;

private:
    QRectF m_plot;
    KelvixTrendScale m_scale;
    int m_count = 0;
    bool m_area = true;
};

// One cubic piece of the area chart's curve, ending at `to`.
struct KelvixCurveSegment {
    QPointF control1;
    QPointF control2;
    QPointF to;
    bool operator==(const KelvixCurveSegment&) const = default;
};
// The smooth curve through `spots`, starting at the first spot: each spot's
// tangent is the slope between its neighbours times `smoothness` (the ends
// use themselves as the missing neighbour). Writes into `segments`, which
// keeps its capacity so a redraw allocates nothing.
void kelvixSmoothCurve(const QList<QPointF>& spots, double smoothness,
                       QList<KelvixCurveSegment>& segments);

// "May 3\n1.23 km\n55–72°F": date, value and, when there is one, the weather.
QString kelvixTrendTooltipText(const KelvixChartPoint& point);
QString kelvixTrendTooltipText(const KelvixChartPoint& point, const QTimeZone& zone);

// Change of value per day from the first reading to the last, by whole days
// on the wall clock (a daylight-saving change does not cost a day); none with
// fewer than two readings or under a day between them.
std::optional<double> kelvixVelocityPerDay(const QList<KelvixChartPoint>& points);
// The same over the 30 days up to the newest reading (a reading exactly 30
// days back included), or over all readings when fewer than two fall there.
std::optional<double> kelvixRecentVelocity(const QList<KelvixChartPoint>& points);

// A kitten's colour: pink when the upper-cased sex contains "FEMALE", else
// blue, also without a sex.
QColor kelvixKittenAccent(const std::optional<QString>& sex);

// One labelled figure above a chart: the label as written ("Total distance: ")
// in dark grey, then the value in the colour.
struct KelvixStatLine {
    QString label;
    QString value;
    QColor color;
    bool operator==(const KelvixStatLine&) const = default;
};
KelvixStatLine kelvixStatLine(const QString& label, const QString& value, const QColor& color);
