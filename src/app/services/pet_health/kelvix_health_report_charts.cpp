/*
 * Turns the report's figures into PNG images: an area chart of one series, and a chart laying
 * weight and distance over the same days. Each painter refuses input too thin to draw, derives its
 * scales from the smallest and largest values, then paints back to front: card, title, grid with
 * axis texts, series, dates and footer. Both work through small helpers that leave their font, pen
 * and brush on the painter, so the order of calls decides how the next text or shape looks. The
 * coroutines copy their arguments into a worker thread and run the same painters there.
 */
#include "services/pet_health/kelvix_health_report_charts.h"

#include "core/pet_health/kelvix_health_data_common.h"
#include "services/pet_health/kelvix_report_fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

namespace {

// 72 dots per inch: a point of type is a pixel, as the report sizes its text.
constexpr int kChartDotsPerMeter = 2835;

// QColor takes these as QRgb values and ignores the top byte, so each colour is opaque.
const QColor kChartBorder(0xFFE5E7EB);
const QColor kChartTitleInk(0xFF1F2937);
const QColor kChartAxisInk(0xFF9CA3AF);
const QColor kChartLabelInk(0xFF6B7280);
const QColor kChartLegendInk(0xFF374151);
const QColor kChartWeightOrange(0xFFF97316);

// A new QImage holds uninitialised memory, so the fill is needed; it also leaves the corners
// outside the card's rounding transparent.
QImage chartCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(kChartDotsPerMeter);
    image.setDotsPerMeterY(kChartDotsPerMeter);
    image.fill(Qt::transparent);
    return image;
}

// None both when the PNG writer fails and when it leaves no bytes, so a value handed on is not
// empty.
std::optional<QByteArray> encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

// Text with its top edge at `top` and its left edge at `left`.
void drawTextTopLeft(QPainter& p, double left, double top, const QString& text) {
    // QPainter places text by its baseline, so the ascent is added to the top edge. Measuring
    // against the painter's device takes the image's resolution, not the screen's.
    p.drawText(QPointF(left, top + QFontMetricsF(p.font(), p.device()).ascent()), text);
}

// Measures in the painter's current font, so setFont must come before the measuring as well as
// before the drawing.
double textWidth(const QPainter& p, const QString& text) {
    return QFontMetricsF(p.font(), p.device()).horizontalAdvance(text);
}

void drawTextCentredAt(QPainter& p, double centreX, double top, const QString& text) {
    drawTextTopLeft(p, centreX - textWidth(p, text) / 2, top, text);
}

// Text is drawn in the pen's colour, which the grid lines and markers overwrite; call this again
// before the next text that follows them.
void setFont(QPainter& p, double size, bool bold, const QColor& color) {
    p.setFont(kelvixReportFont(size, bold));
    p.setPen(color);
}

// The outline is inset by half a unit so that a stroke one unit wide falls wholly inside the image
// instead of being cut at its edge.
void paintCardBackground(QPainter& p, int width, int height, double radius, double borderWidth) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0, 0, width, height), radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kChartBorder, borderWidth));
    p.drawRoundedRect(QRectF(0.5, 0.5, width - 1.0, height - 1.0), radius, radius);
}

// QString::number ignores the locale, so the decimal separator is a point in both report
// languages.
QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// A series: the area under its line down to `baseline` washed in its colour,
// then the line with round ends.
void paintAreaSeries(QPainter& p, const QPolygonF& line, double baseline, const QColor& color,
                     double fillOpacity, double lineWidth) {
    // The line must hold at least one point and run from left to right: the two added corners drop
    // from its last point to the baseline and go back under its first. The outline is stroked
    // after the wash so that it stays on top.
    QPolygonF area = line;
    area << QPointF(line.last().x(), baseline) << QPointF(line.first().x(), baseline);
    QColor fill = color;
    fill.setAlphaF(fillOpacity * color.alphaF());
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(area);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(line);
}

// Sparse marking only starts at 11 points: 10 points asked for as sparse are all marked, while
// `none` holds at every count.
ReportMarkerMode effectiveMarkerMode(ReportMarkerMode mode, qsizetype count) {
    if (mode == ReportMarkerMode::none) return ReportMarkerMode::none;
    if (mode == ReportMarkerMode::all || count <= 10) return ReportMarkerMode::all;
    return ReportMarkerMode::sparse;
}

}  // namespace

// The decimals are chosen before rounding, so a value just under a limit keeps the longer form:
// 9.996 gives "10.00" and 99.96 gives "100.0". The sign does not affect the choice.
QString formatReportChartValue(double value) {
    const double magnitude = std::abs(value);
    return fixed(value, magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : 2);
}

// Uses the calendar day in the time's own zone, without converting it.
QString formatReportComparisonDate(const QDateTime& time) {
    const QDate day = time.date();
    return QStringLiteral("%1/%2").arg(day.month()).arg(day.day());
}

// The limit is tested before rounding, so 0.996 gives "1.00 km" while 1 gives "1.0 km".
QString formatReportDistanceKm(double km) {
    return fixed(km, km >= 1 ? 1 : 2) + QStringLiteral(" km");
}

// The set merges positions chosen twice. With 12 values, the smallest at 4 and the largest at 7,
// the ends give 0 and 11, the step of 2 gives 2, 4, 6, 8 and 10, and only 7 is added by the
// extremes. Empty input gives an empty set.
QSet<int> reportSparseMarkerIndices(const QList<double>& values) {
    QSet<int> indices;
    const int n = int(values.size());
    if (n == 0) return indices;
    indices << 0 << n - 1;
    indices << int(std::min_element(values.begin(), values.end()) - values.begin());
    indices << int(std::max_element(values.begin(), values.end()) - values.begin());
    const int step = std::max(1, n / 6);
    for (int i = step; i < n - 1; i += step) indices << i;
    return indices;
}

std::optional<QByteArray> paintReportAreaChartPng(const QColor& color, ReportMarkerMode markerMode,
                                                  const QList<ReportChartPoint>& points,
                                                  bool showMarkers, const QString& title,
                                                  const QString& unit, const QString& axisCaption) {
    const int n = int(points.size());
    // Two points are the least that keep `n - 1` in the horizontal scale from being zero.
    if (n < 2) return std::nullopt;
    constexpr double kLeft = 52, kRight = 708, kTop = 34, kBottom = 148;
    constexpr double kPlotWidth = kRight - kLeft, kPlotHeight = kBottom - kTop;

    QImage image = chartCanvas(kReportAreaChartWidth, kReportAreaChartHeight);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintCardBackground(p, kReportAreaChartWidth, kReportAreaChartHeight, 10, 1);

    QList<double> values;
    for (const ReportChartPoint& point : points) values << point.value;
    const double minValue = *std::min_element(values.begin(), values.end());
    const double maxValue = *std::max_element(values.begin(), values.end());
    const double range = maxValue - minValue;
    // Values from 4 to 5 get 0.12 on either side, so the axis runs from 3.88 to 5.12. A flat
    // series has no range to take a share of; the fixed 0.1 keeps `span` above zero and puts the
    // line at mid-height.
    const double margin = std::abs(range) < 0.0001 ? 0.1 : range * 0.12;
    const double low = minValue - margin;
    const double span = (maxValue + margin) - low;

    setFont(p, 11, true, kChartTitleInk);
    drawTextTopLeft(p, 52, 8, title);

    if (!axisCaption.isEmpty()) {
        setFont(p, 7, false, kChartAxisInk);
        // The origin moves to the plot's vertical middle, (34 + 148) / 2 = 91, and the turn makes
        // the caption read upwards, centred there. Without the restore everything drawn later
        // would be turned too.
        p.save();
        p.translate(10, 91);
        p.rotate(-90);
        drawTextTopLeft(p, -textWidth(p, axisCaption) / 2, 0, axisCaption);
        p.restore();
    }

    // Points are spaced evenly by position, not by date, so a gap of days between two readings
    // does not show in their distance.
    const auto xAt = [&](int j) { return kLeft + double(j) / (n - 1) * kPlotWidth; };
    const auto yAt = [&](double v) { return kBottom - (v - low) / span * kPlotHeight; };
    const QString unitSuffix = unit.isEmpty() ? QString() : QStringLiteral(" ") + unit;

    // From the bottom line, labelled `low`, to the top one, labelled `low + span`. The label is
    // right-aligned 4 units left of the plot and raised by 4 to sit about level with its line.
    for (int k = 0; k <= 4; ++k) {
        const double y = kTop + (1 - k / 4.0) * kPlotHeight;
        p.setPen(QPen(kChartBorder, 1));
        p.drawLine(QPointF(kLeft, y), QPointF(kRight, y));
        setFont(p, 7, false, kChartAxisInk);
        const QString label = formatReportChartValue(low + k / 4.0 * span) + unitSuffix;
        drawTextTopLeft(p, 48 - textWidth(p, label), y - 4, label);
    }

    QPolygonF line;
    for (int j = 0; j < n; ++j) line << QPointF(xAt(j), yAt(values[j]));
    paintAreaSeries(p, line, kBottom, color, 0.28, 2.5);

    const ReportMarkerMode mode = effectiveMarkerMode(markerMode, n);
    // Stays empty for `none`, which leaves the chart without markers and value labels.
    QSet<int> labelled;
    if (mode == ReportMarkerMode::all)
        for (int j = 0; j < n; ++j) labelled << j;
    else if (mode == ReportMarkerMode::sparse)
        labelled = reportSparseMarkerIndices(values);
    int labelCount = 0;
    for (int j = 0; j < n; ++j) {
        const QPointF at = line[j];
        const bool isLabelled = labelled.contains(j);
        // Turning markers off leaves the value labels in place. The white disc goes first to hide
        // the line inside the ring.
        if (showMarkers && (mode == ReportMarkerMode::all || isLabelled)) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(at, 4, 4);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(color, 2));
            p.drawEllipse(at, 4, 4);
        }
        if (!isLabelled) continue;
        const double magnitude = std::abs(values[j]);
        const QString text = fixed(values[j], magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : 2);
        setFont(p, 7, true, color);
        // Labels alternate above and below their points so that neighbours collide less. The limit
        // of 38 keeps a high one out of the title: in the 4 to 5 example the top point lies near y
        // 45, and 45 - 14 = 31 is moved to 38.
        const double top = labelCount % 2 == 0 ? std::max(at.y() - 14, 38.0) : at.y() + 6;
        drawTextCentredAt(p, at.x(), top, text);
        ++labelCount;
    }

    // Ten points give a step of 3 and dates at 0, 3, 6 and 9; the first and last points are dated
    // whatever the step.
    const int step = std::max(1, int(std::ceil(n / 4.0)));
    setFont(p, 7, false, kChartLabelInk);
    for (int j = 0; j < n; ++j) {
        if (j != 0 && j != n - 1 && j % step != 0) continue;
        drawTextCentredAt(p, xAt(j), 172, points[j].label);
    }

    // Drawn in the font and pen set for the dates above.
    const QString footer =
        QStringLiteral("Latest ") + formatReportChartValue(values.last()) + unitSuffix +
        QStringLiteral(" · Min ") + formatReportChartValue(minValue) + QStringLiteral(" · Max ") +
        formatReportChartValue(maxValue) + QStringLiteral(" · %1 readings").arg(n);
    p.drawText(QRectF(52, 188, kPlotWidth, 100), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               footer);
    // Painting has to be finished before the image is encoded.
    p.end();
    return encodePng(image);
}

std::optional<QByteArray> paintReportComparisonChartPng(
    const QColor& activityColor, int height, const ReportWeightActivityComparison& comparison,
    const QString& title) {
    // The plot lies between 34 units above and 36 below, so a height of 70 would leave it none.
    if (comparison.weightPoints.isEmpty() || comparison.activityPoints.isEmpty() || height <= 70)
        return std::nullopt;
    constexpr double kLeft = 42, kPlotWidth = 636, kRight = kLeft + kPlotWidth;
    const double plotHeight = height - 70.0;
    const double bottom = height - 36.0;
    const int width = kReportComparisonChartWidth;

    const qint64 wholeDays = comparison.windowStart.secsTo(comparison.windowEnd) / (24 * 60 * 60);
    // At least one day, since both horizontal scales divide by it; a window that starts and ends
    // on the same day would give 0.
    const int days = int(std::max<qint64>(1, wholeDays));

    QList<double> weights;
    for (const ReportComparisonDayPoint& point : comparison.weightPoints)
        weights << double(point.weightGrams.value_or(0));
    QList<double> distances;
    for (const ReportComparisonDayPoint& point : comparison.activityPoints)
        distances << point.distanceKm.value_or(0);
    // Weights of 4000 and 4500 g give an axis from 3680 to 4860 g. The span is 0 when every weight
    // is 0, and 1 then stands in as the divisor. A point without a weight counts as 0 here and
    // again when it is plotted.
    const double wLow = *std::min_element(weights.begin(), weights.end()) * 0.92;
    double wSpan = *std::max_element(weights.begin(), weights.end()) * 1.08 - wLow;
    if (wSpan == 0) wSpan = 1;
    const double aLow = *std::min_element(distances.begin(), distances.end());
    // The floor of 0.1 km keeps the span above zero when every distance is 0. Distances from 1 to
    // 3 km give an axis from 1 to 3.36 km.
    const double aTop = std::max(*std::max_element(distances.begin(), distances.end()) * 1.12, 0.1);
    const double aSpan = aTop - aLow;

    QImage image = chartCanvas(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintCardBackground(p, width, height, 6, 0.6);

    setFont(p, 11, true, kChartTitleInk);
    drawTextTopLeft(p, 8, 6, title);

    // The legend reads the same in both report languages.
    setFont(p, 7, false, kChartLegendInk);
    const QString activityText = QStringLiteral("Activity");
    const QString weightText = QStringLiteral("Weight");
    // Laid out from the right edge inwards, because the text widths are known only once measured;
    // the 18 units between the texts hold the activity dot.
    const double activityLeft = 710 - textWidth(p, activityText);
    const double weightLeft = (710 - textWidth(p, activityText)) - 18 - textWidth(p, weightText);
    drawTextTopLeft(p, activityLeft, 16, activityText);
    drawTextTopLeft(p, weightLeft, 16, weightText);
    p.setPen(Qt::NoPen);
    p.setBrush(activityColor);
    p.drawEllipse(QPointF(activityLeft - 6, 20), 3.5, 3.5);
    p.setBrush(kChartWeightOrange);
    p.drawEllipse(QPointF(weightLeft - 6, 20), 3.5, 3.5);
    p.setBrush(Qt::NoBrush);

    // One set of lines serves both scales: each is labelled in kilograms on the left and, at the
    // same fraction of its own span, in kilometres on the right.
    for (int i = 0; i <= 4; ++i) {
        const double y = bottom - i / 4.0 * plotHeight;
        p.setPen(QPen(kChartBorder, 1));
        p.drawLine(QPointF(kLeft, y), QPointF(kRight, y));
        setFont(p, 7, false, kChartAxisInk);
        const QString left = formatKelvixAxisKgFromGrams(wLow + i / 4.0 * wSpan);
        drawTextTopLeft(p, 38 - textWidth(p, left), y - 4, left);
        setFont(p, 7, false, activityColor);
        drawTextTopLeft(p, 682, y - 4, formatReportDistanceKm(aLow + i / 4.0 * aSpan));
    }

    const auto xAt = [&](int dayOffset) { return kLeft + double(dayOffset) / days * kPlotWidth; };

    // The wash needs its points from left to right. The weight points are not sorted here, so they
    // must arrive in day order or their line doubles back.
    QList<ReportComparisonDayPoint> activity = comparison.activityPoints;
    std::stable_sort(activity.begin(), activity.end(),
                     [](const auto& a, const auto& b) { return a.dayOffset < b.dayOffset; });
    // A single active day draws nothing, though the footer still counts it.
    if (activity.size() >= 2) {
        QPolygonF line;
        for (const ReportComparisonDayPoint& point : activity)
            line << QPointF(xAt(point.dayOffset),
                            bottom - (point.distanceKm.value_or(0) - aLow) / aSpan * plotHeight);
        paintAreaSeries(p, line, bottom, activityColor, 0.1, 2);
    }

    QPolygonF weightLine;
    for (const ReportComparisonDayPoint& point : comparison.weightPoints)
        weightLine << QPointF(
            xAt(point.dayOffset),
            bottom - (double(point.weightGrams.value_or(0)) - wLow) / wSpan * plotHeight);
    if (weightLine.size() >= 2) {
        p.setPen(QPen(kChartWeightOrange, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(weightLine);
    }
    // Drawn even for a lone weigh-in, which has no line.
    for (const QPointF& at : weightLine) {
        p.setPen(Qt::NoPen);
        p.setBrush(kChartWeightOrange);
        p.drawEllipse(at, 4, 4);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1.5));
        p.drawEllipse(at, 4, 4);
    }

    // A window of 150 days gives a step of 25 and seven dates, the last at the right edge; when
    // the step does not divide the days evenly, the last date falls short of it.
    const int step = int(std::ceil(days / 6.0));
    setFont(p, 6.5, false, kChartLabelInk);
    for (int g = 0; g <= days; g += std::max(1, step)) {
        const QDateTime at = comparison.windowStart.addSecs(qint64(g) * 24 * 60 * 60);
        drawTextCentredAt(p, kLeft + double(g) / days * kPlotWidth, height - 22.0,
                          formatReportComparisonDate(at));
    }

    // English in both report languages.
    setFont(p, 7, false, kChartLabelInk);
    const QString footer = QStringLiteral("%1 weigh-ins · %2 active days")
                               .arg(comparison.weightPoints.size())
                               .arg(comparison.activityPoints.size());
    p.drawText(QRectF(kLeft, height - 10.0, kPlotWidth, 100),
               Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, footer);
    p.end();
    return encodePng(image);
}

QCoro::Task<std::optional<QByteArray>> renderReportAreaChartPng(QColor color,
                                                                ReportMarkerMode markerMode,
                                                                QList<ReportChartPoint> points,
                                                                bool showMarkers, QString title,
                                                                QString unit, QString axisCaption) {
    // Called for its effect on the calling thread, before the worker asks for its fonts.
    kelvixReportFontFamily();
    // Captured by value, so the worker keeps its own arguments even if the coroutine goes away
    // before the painting ends.
    auto painting = QtConcurrent::run([=] {
        return paintReportAreaChartPng(color, markerMode, points, showMarkers, title, unit,
                                       axisCaption);
    });
    std::optional<QByteArray> png = co_await std::move(painting);
    co_return png;
}

QCoro::Task<std::optional<QByteArray>> renderReportComparisonChartPng(
    QColor activityColor, int height, ReportWeightActivityComparison comparison, QString title) {
    kelvixReportFontFamily();
    auto painting = QtConcurrent::run(
        [=] { return paintReportComparisonChartPng(activityColor, height, comparison, title); });
    std::optional<QByteArray> png = co_await std::move(painting);
    co_return png;
}
