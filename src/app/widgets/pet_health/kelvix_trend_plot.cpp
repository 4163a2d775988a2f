/*
 * Draws a series of dated readings as a smoothed area or as bars, with axis labels, a normal band
 * and reference lines, and tracks the reading under the pointer. Setters store their input;
 * changed readings or limits go through rebuild, which derives the scale, values and laid-out
 * labels and may start an animation. The animation only moves m_progress and asks for a repaint;
 * paint then has stepFrame blend old and new values into per-frame buffers. Pointer events end in
 * setTouched, which repaints and notifies when the index changes. Hit testing and the touched spot
 * use the final scale and values, not the animated ones.
 */
#include "widgets/pet_health/kelvix_trend_plot.h"

#include "models/iso_time.h"

#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace {

const QColor kTrendGridColor(0xEE, 0xEE, 0xEE);
const QColor kTrendBandColor(0xEB, 0xF3, 0xEB);
const QColor kTrendBandLineColor(0xB8, 0xDD, 0xB5);
const QColor kTrendBaselineColor(0xDC, 0x26, 0x26);
const QColor kTrendLabelColor(0x75, 0x75, 0x75);
constexpr double kTrendLineWidth = 2.5;
constexpr double kTrendReferenceWidth = 0.75;
// Cast to int where the bars are cut into pixel rows but used as it is for the corner curve, so it
// should stay a whole number.
constexpr double kTrendBarRadius = 3;
constexpr double kTrendTouchedDotRadius = 4;
constexpr double kTrendXLabelGap = 4;

// Turns a loosely typed QML value into a number or nothing: "12.5" gives 12.5, while undefined,
// null, "abc", NaN and infinity give an empty result. Keeping non-finite numbers out matters
// because one of them would spread through the scale into every position.
std::optional<double> trendOptionalReal(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    const double real = value.toDouble(&ok);
    if (!ok || !std::isfinite(real)) return std::nullopt;
    return real;
}

// Text that does not parse comes back as an invalid QDateTime, which setPoints checks for and
// drops.
QDateTime trendDateOf(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime();
    return parseIsoDateTime(value.toString()).value_or(QDateTime());
}

// Plain text keeps a label with "<" or "&" from being read as markup. The layout is prepared for
// one font, so paint has to set that same font before drawing the text, or it is laid out again
// and the measured size no longer fits.
QStaticText trendStaticText(const QString& text, const QFont& font) {
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    return laid;
}

QColor trendWithAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

}  // namespace

KelvixTrendPlot::KelvixTrendPlot(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // A QQuickItem gets neither hover nor mouse events until it asks for them, so the handlers
    // below depend on these two calls.
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    m_animation.setDuration(kAnimationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    // Only the progress is stored here; the blended values are worked out in paint, so several
    // ticks before a frame cost a single blend.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    connect(&m_animation, &QVariantAnimation::stateChanged, this,
            [this] { emit animatingChanged(); });
    m_smallFont.setPixelSize(10);
    m_semiBoldFont.setPixelSize(10);
    m_semiBoldFont.setWeight(QFont::DemiBold);
    m_boldFont.setPixelSize(10);
    m_boldFont.setWeight(QFont::Bold);
}

// Keeps the list as given for reading back, and builds the drawn readings separately, so skipped
// entries remain in m_pointsIn but not in m_sorted. An entry that is not a map yields an empty one
// and is skipped for want of a date.
void KelvixTrendPlot::setPoints(const QVariantList& points) {
    m_pointsIn = points;
    QList<KelvixChartPoint> readings;
    readings.reserve(points.size());
    for (const QVariant& entry : points) {
        const QVariantMap map = entry.toMap();
        KelvixChartPoint p;
        p.date = trendDateOf(map.value(QStringLiteral("date")));
        const std::optional<double> value = trendOptionalReal(map.value(QStringLiteral("value")));
        // A reading without a date or a number cannot be placed; it is left
        // out rather than drawn at a made-up spot.
        if (!p.date.isValid() || !value) continue;
        p.value = *value;
        p.valueLabel = map.value(QStringLiteral("valueLabel")).toString();
        p.dayLabel = map.value(QStringLiteral("dayLabel")).toString();
        p.weatherLabel = map.value(QStringLiteral("weatherLabel")).toString();
        readings << p;
    }
    m_sorted = kelvixTrendSorted(readings);
    rebuild(true);
    emit pointsChanged();
}

// Writes the same keys that setPoints reads, so a list can go through QML and back; a key renamed
// here has to change there too.
QVariantList kelvixChartPointMaps(const QList<KelvixChartPoint>& points) {
    QVariantList maps;
    maps.reserve(points.size());
    for (const KelvixChartPoint& p : points)
        maps << QVariantMap{{QStringLiteral("date"), p.date},
                            {QStringLiteral("value"), p.value},
                            {QStringLiteral("valueLabel"), p.valueLabel},
                            {QStringLiteral("dayLabel"), p.dayLabel},
                            {QStringLiteral("weatherLabel"), p.weatherLabel}};
    return maps;
}

// The typed way in. It clears m_pointsIn, so a list set earlier through setPoints is not reported
// beside other readings, and it does not filter: dates and values should already be valid.
void KelvixTrendPlot::setChartPoints(const QList<KelvixChartPoint>& points) {
    m_pointsIn.clear();
    m_sorted = kelvixTrendSorted(points);
    rebuild(true);
    emit pointsChanged();
}

void KelvixTrendPlot::setAxisTitle(const QString& title) {
    if (title == m_axisTitle) return;
    m_axisTitle = title;
    // The title is laid out here and not in recomputeLabels, since it depends on neither the scale
    // nor the mode.
    m_axisTitleText = trendStaticText(title, m_smallFont);
    update();
    emit lookChanged();
}

void KelvixTrendPlot::setAccent(const QColor& accent) {
    if (accent == m_accent) return;
    m_accent = accent;
    update();
    emit lookChanged();
}

// The two modes place and hit readings differently, so the touched one is let go. Labels are
// redone because the area picks some x positions while bars offer one per reading. The values stay
// the same, so nothing animates.
void KelvixTrendPlot::setArea(bool area) {
    if (area == m_area) return;
    m_area = area;
    setTouched(std::nullopt);
    recomputeLabels();
    update();
    emit areaChanged();
}

// The unit changes only the label texts; the scale is computed without it, so no rebuild is
// needed.
void KelvixTrendPlot::setAxisUnit(AxisUnit unit) {
    if (unit == m_unit) return;
    m_unit = unit;
    recomputeLabels();
    update();
    emit lookChanged();
}

// The raw value is stored and converted in rebuild, so undefined simply removes the limit. The
// four limit setters rebuild without animation: the range may jump, but the readings themselves
// have not changed.
void KelvixTrendPlot::setSafeZoneMin(const QVariant& value) {
    m_safeZoneMin = value;
    rebuild(false);
    emit referencesChanged();
}

void KelvixTrendPlot::setSafeZoneMax(const QVariant& value) {
    m_safeZoneMax = value;
    rebuild(false);
    emit referencesChanged();
}

void KelvixTrendPlot::setBaselineLower(const QVariant& value) {
    m_baselineLower = value;
    rebuild(false);
    emit referencesChanged();
}

void KelvixTrendPlot::setBaselineUpper(const QVariant& value) {
    m_baselineUpper = value;
    rebuild(false);
    emit referencesChanged();
}

void KelvixTrendPlot::setLowLabel(const QString& label) {
    if (label == m_lowLabel) return;
    m_lowLabel = label;
    recomputeLabels();
    update();
    emit referencesChanged();
}

// Walks m_sorted backwards, which relies on it running from oldest to newest.
QVariantList KelvixTrendPlot::readingsNewestFirst() const {
    QVariantList rows;
    rows.reserve(m_sorted.size());
    for (auto it = m_sorted.crbegin(); it != m_sorted.crend(); ++it)
        rows << QVariantMap{{QStringLiteral("valueLabel"), it->valueLabel},
                            {QStringLiteral("dayLabel"), it->dayLabel}};
    return rows;
}

QString KelvixTrendPlot::tooltipText() const {
    // The index is checked again although rebuild drops one past the end, because m_sorted is
    // replaced before rebuild runs.
    if (!m_touched || *m_touched < 0 || *m_touched >= m_sorted.size()) return {};
    return kelvixTrendTooltipText(m_sorted[*m_touched]);
}

// Gives the point a tooltip can hang from: the curve's spot in area mode, the top edge of the bar
// otherwise. It is the resting place, so it does not follow a running animation. With nothing
// touched the result is (0, 0).
QPointF KelvixTrendPlot::touchedSpot() const {
    if (!m_touched || *m_touched < 0 || *m_touched >= m_values.size()) return {};
    const KelvixTrendGeometry frame = geometry();
    const int i = *m_touched;
    if (m_area) return frame.spot(i, m_values[i]);
    return QPointF(frame.x(i), frame.bar(i, m_values[i]).top());
}

bool KelvixTrendPlot::animating() const {
    return m_animation.state() == QAbstractAnimation::Running;
}

// Built from the final scale; paint makes its own geometry from m_frameScale, which differs while
// an animation runs.
KelvixTrendGeometry KelvixTrendPlot::geometry() const {
    return KelvixTrendGeometry(size(), m_scale, int(m_sorted.size()), m_area);
}

void KelvixTrendPlot::clearTouch() {
    setTouched(std::nullopt);
}

// Stopping leaves the progress where it was, say at 0.4, so it is set to 1 by hand to show the
// final values.
void KelvixTrendPlot::finishAnimation() {
    if (m_animation.state() == QAbstractAnimation::Running) m_animation.stop();
    m_progress = 1;
    update();
}

// Recomputes what follows from the readings and limits. The order matters: the current frame is
// saved first, then the scale, then the values, then the labels that read the scale.
void KelvixTrendPlot::rebuild(bool animate) {
    // What is on screen now is where an animation starts from.
    stepFrame();
    // Starting from the frame and not from the old target keeps an interrupted animation smooth: a
    // value halfway from 10 to 20 sets off for its new target from 15. The lists share data until
    // stepFrame next writes to m_frameValues, which then detaches.
    m_fromValues = m_frameValues;
    m_fromScale = m_frameScale;
    // Has to be read before m_values is refilled. A plot that was empty shows its first readings
    // at once, without growing them.
    const bool hadReadings = !m_values.isEmpty();

    m_references = KelvixTrendReferences{
        trendOptionalReal(m_safeZoneMin), trendOptionalReal(m_safeZoneMax),
        trendOptionalReal(m_baselineLower), trendOptionalReal(m_baselineUpper)};
    m_scale = kelvixTrendScale(m_sorted, m_references);
    m_values.resize(0);
    for (const KelvixChartPoint& p : m_sorted) m_values.append(p.value);
    // A touched index still in range is kept, even though another reading may now stand at that
    // position.
    if (m_touched && *m_touched >= m_values.size()) setTouched(std::nullopt);
    recomputeLabels();

    // Stopped before the progress is set, so a late tick of the old run cannot overwrite it.
    m_animation.stop();
    if (animate && hadReadings && isVisible()) {
        m_progress = 0;
        m_animation.start();
    } else {
        m_progress = 1;
    }
    update();
    // Sent even when the index is unchanged, because the reading behind it, its text and its spot
    // may all be different now.
    emit touchedChanged();
}

// Fills three pairs of lists that paint walks by a common index: positions with m_xTexts,
// m_yLabels with m_yTexts, m_lines with m_lineTexts. Each pair must be refilled together. It needs
// m_scale and m_references to be up to date.
void KelvixTrendPlot::recomputeLabels() {
    const auto unit = KelvixTrendAxisUnit(m_unit);
    m_yLabels = kelvixTrendYLabels(m_scale, m_references, unit);
    m_lines = kelvixTrendReferenceLines(m_scale, m_references, unit, m_lowLabel);
    const int n = int(m_sorted.size());
    m_xLabelPositions.clear();
    if (m_area) {
        m_xLabelPositions = kelvixTrendAreaXLabelPositions(n);
    } else {
        for (int i = 0; i < n; ++i) m_xLabelPositions << i;
    }
    m_xTexts.clear();
    for (int i : m_xLabelPositions)
        m_xTexts << trendStaticText(formatKelvixTrendAxisX(m_sorted[i].date), m_smallFont);
    m_yTexts.clear();
    for (const KelvixTrendYLabel& label : m_yLabels)
        m_yTexts << trendStaticText(label.text, m_smallFont);
    m_lineTexts.clear();
    for (const KelvixTrendReferenceLine& line : m_lines) {
        const bool band = line.kind == KelvixTrendReferenceLine::Kind::safeZoneMin ||
                          line.kind == KelvixTrendReferenceLine::Kind::safeZoneMax;
        // The font chosen here must match the one paint picks for the same kind of line.
        m_lineTexts << trendStaticText(line.label, band ? m_semiBoldFont : m_boldFont);
    }
}

// Fills m_frameValues and m_frameScale for the current progress. With progress 0.25, a value going
// from 4 to 6 is drawn at 4.5. Readings are paired by index, not by date, and old ones beyond the
// new count vanish at once.
void KelvixTrendPlot::stepFrame() {
    const qsizetype n = m_values.size();
    m_frameValues.resize(n);
    const double t = std::clamp(m_progress, 0.0, 1.0);
    // At rest, or with nothing to start from, the target is copied exactly, which avoids rounding
    // left over from the blend.
    if (t >= 1 || m_fromValues.isEmpty()) {
        std::copy(m_values.begin(), m_values.end(), m_frameValues.begin());
        m_frameScale = m_scale;
        return;
    }
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    for (qsizetype i = 0; i < n; ++i) {
        // A reading that was not there before grows from the bottom.
        const double from = i < m_fromValues.size() ? m_fromValues[i] : m_fromScale.minY;
        m_frameValues[i] = lerp(from, m_values[i]);
    }
    m_frameScale = m_scale;
    m_frameScale.minY = lerp(m_fromScale.minY, m_scale.minY);
    m_frameScale.maxY = lerp(m_fromScale.maxY, m_scale.maxY);
    // A quarter of the blended range, matching the five grid lines in paint: a range of 2 to 6
    // gives lines at 2, 3, 4, 5 and 6.
    m_frameScale.yInterval = (m_frameScale.maxY - m_frameScale.minY) / 4;
}

// Paints from back to front: title, grid, band, labels, series, reference lines. A later step
// covers an earlier one, so the order is part of the look.
void KelvixTrendPlot::paint(QPainter* painter) {
    const int n = int(m_sorted.size());
    // The area branch takes the first and last spot without checking, so it counts on at least one
    // reading here.
    if (n == 0 || width() <= 0 || height() <= 0) return;
    stepFrame();
    const KelvixTrendGeometry frame(size(), m_frameScale, n, m_area);
    const QRectF plot = frame.plot();
    painter->setRenderHint(QPainter::Antialiasing);

    // Axis title, turned along the y axis.
    painter->setFont(m_smallFont);
    painter->setPen(kTrendLabelColor);
    painter->save();
    painter->translate(0, plot.center().y());
    // After the turn, x runs up the item and y runs to the right, so the offsets below centre the
    // title along the axis by its width and across its column by its height.
    painter->rotate(-90);
    const QSizeF titleSize = m_axisTitleText.size();
    painter->drawStaticText(
        QPointF(-titleSize.width() / 2, (kKelvixTrendAxisTitleWidth - titleSize.height()) / 2),
        m_axisTitleText);
    painter->restore();

    // Grid: one line every step of the range.
    painter->setPen(QPen(kTrendGridColor, 1));
    for (int step = 0; step <= 4; ++step) {
        // The half pixel puts a line one pixel wide onto a single pixel row: 37.4 becomes 37.5,
        // which fills row 37 instead of blurring over two.
        const double y =
            std::round(frame.y(m_frameScale.minY + step * m_frameScale.yInterval)) + 0.5;
        painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    // The normal band behind the series.
    if (m_scale.hasSafeZone) {
        const double top =
            std::clamp(frame.y(*m_references.safeZoneMax), plot.top(), plot.bottom());
        const double bottom =
            std::clamp(frame.y(*m_references.safeZoneMin), plot.top(), plot.bottom());
        painter->fillRect(QRectF(plot.left(), top, plot.width(), bottom - top), kTrendBandColor);
    }

    // Y labels (the animation's range moves them with the plot).
    painter->setPen(kTrendLabelColor);
    const double labelLeft = kKelvixTrendAxisTitleWidth;
    for (qsizetype k = 0; k < m_yLabels.size(); ++k) {
        const double y = frame.y(m_yLabels[k].value);
        const QSizeF size = m_yTexts[k].size();
        // Right-aligned, ending 6 pixels before the label column does.
        painter->drawStaticText(
            QPointF(labelLeft + kKelvixTrendYLabelWidth - 6 - size.width(), y - size.height() / 2),
            m_yTexts[k]);
    }

    // X labels, kept inside the item. The last reading's label always shows;
    // a label that would run into the one before it or into the last one is
    // left out (bars label every reading, which at a year's width would
    // otherwise be a smear).
    const qsizetype xCount = m_xLabelPositions.size();
    // Centres a label on its reading and pushes it inside the item: a label 30 wide at x = 5 would
    // start at -10 and is moved to 0. The inner max keeps the clamp's upper bound from falling
    // below 0 when the label is wider than the item.
    const auto xLabelLeft = [&](qsizetype k) {
        const double w = m_xTexts[k].size().width();
        return std::clamp(frame.x(m_xLabelPositions[k]) - w / 2, 0.0, std::max(0.0, width() - w));
    };
    const double lastLeft = xCount > 0 ? xLabelLeft(xCount - 1) : 0;
    // Far enough left that the first label passes the gap test.
    double drawnRight = -1e9;
    for (qsizetype k = 0; k < xCount; ++k) {
        const double left = xLabelLeft(k);
        const double right = left + m_xTexts[k].size().width();
        const bool last = k == xCount - 1;
        // With the previous label ending at 40, the next has to start at 44 or later, and also end
        // at least 4 before the last one. Skipped labels do not move drawnRight.
        if (!last && (left < drawnRight + kTrendXLabelGap || right + kTrendXLabelGap > lastLeft))
            continue;
        painter->drawStaticText(QPointF(left, plot.bottom() + 6), m_xTexts[k]);
        drawnRight = right;
    }

    painter->save();
    // Six pixels of room at the left, right and top let edge dots show whole: the touched one
    // reaches 5, its radius of 4 plus half its 2-wide outline. The bottom has none, so a curve
    // that swings below the axis is cut there.
    painter->setClipRect(plot.adjusted(-6, -6, 6, 0));
    if (m_area) {
        m_spots.resize(0);
        for (int i = 0; i < n; ++i) m_spots.append(frame.spot(i, m_frameValues[i]));
        kelvixSmoothCurve(m_spots, kKelvixTrendSmoothness, m_segments);
        m_line.clear();
        m_line.moveTo(m_spots.first());
        for (const KelvixCurveSegment& s : m_segments) m_line.cubicTo(s.control1, s.control2, s.to);
        m_fill.clear();
        // The fill repeats the line and then runs down to the axis and back under the first spot,
        // so both share exactly the same upper edge.
        m_fill.addPath(m_line);
        m_fill.lineTo(m_spots.last().x(), plot.bottom());
        m_fill.lineTo(m_spots.first().x(), plot.bottom());
        m_fill.closeSubpath();
        m_gradient.setStart(0, plot.top());
        m_gradient.setFinalStop(0, plot.bottom());
        // Setting a colour at a position that already has a stop replaces it, so the gradient
        // reused between frames stays at two stops.
        m_gradient.setColorAt(0, trendWithAlpha(m_accent, 0.35));
        m_gradient.setColorAt(1, trendWithAlpha(m_accent, 0.04));
        painter->fillPath(m_fill, m_gradient);
        QPen line(m_accent, kTrendLineWidth);
        line.setCapStyle(Qt::RoundCap);
        line.setJoinStyle(Qt::RoundJoin);
        painter->strokePath(m_line, line);
        if (n == 1) painter->drawPoint(m_spots.first());

        const double radius = kelvixTrendDotRadius(n);
        // A radius of 0 means no dots.
        if (radius > 0) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_accent);
            for (const QPointF& spot : m_spots) painter->drawEllipse(spot, radius, radius);
        }
        // Drawn after the ordinary dots so that its white centre covers the one beneath.
        if (m_touched && *m_touched < n) {
            painter->setPen(QPen(m_accent, 2));
            painter->setBrush(Qt::white);
            painter->drawEllipse(m_spots[*m_touched], kTrendTouchedDotRadius,
                                 kTrendTouchedDotRadius);
        }
    } else {
        painter->setPen(Qt::NoPen);
        // Bars are whole-pixel boxes filled straight into the target, with
        // the rounded top stamped from a small image made once per width and
        // colour: a path fill per bar costs the raster engine far more, which
        // at a year of bars was most of the frame.
        const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QColor calm = trendWithAlpha(m_accent, 0.75);
        // Smoothing is off because the boxes already sit on whole pixels; it is turned back on
        // after the loop.
        painter->setRenderHint(QPainter::Antialiasing, false);
        const int radius = int(kTrendBarRadius);
        for (int i = 0; i < n; ++i) {
            const QRectF exact = frame.bar(i, m_frameValues[i]);
            if (exact.height() <= 0) continue;
            const int left = int(std::lround(exact.left()));
            // Rounding could leave a narrow bar with no width: edges at 10.2 and 10.4 both round
            // to 10, so the right one becomes 11 and the bar stays one pixel wide.
            const int right = std::max(left + 1, int(std::lround(exact.right())));
            const int top = int(std::lround(exact.top()));
            const int bottom = int(std::lround(exact.bottom()));
            if (bottom <= top) continue;
            const bool touched = m_touched == i;
            const QColor& colour = touched ? m_accent : calm;
            const int w = right - left;
            // A bar no taller than the cap has no room for rounding and is drawn as a plain box,
            // which also keeps the body's height below positive. A bar of 20 pixels gets 3 rows of
            // cap and 17 of body.
            if (bottom - top <= radius) {
                painter->fillRect(QRect(left, top, w, bottom - top), colour);
                continue;
            }
            painter->fillRect(QRect(left, top + radius, w, bottom - top - radius), colour);
            // The touched bar has a cache of its own; with one for both colours, the stamp would
            // be remade twice in each frame that shows a touched bar.
            painter->drawImage(QPoint(left, top),
                               barCap(touched ? m_touchedCap : m_calmCap, w, colour, ratio));
        }
        painter->setRenderHint(QPainter::Antialiasing, true);
    }
    // Also lifts the clip, so the reference lines and their labels below are not cut by it.
    painter->restore();

    // Reference lines on top of the series, each labelled above its left end.
    for (qsizetype k = 0; k < m_lines.size(); ++k) {
        const KelvixTrendReferenceLine& line = m_lines[k];
        const double y = frame.y(line.value);
        // With no clip in force, lines outside the plot are skipped by hand; half a pixel of
        // tolerance keeps one that lies right on the edge.
        if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5) continue;
        const bool band = line.kind == KelvixTrendReferenceLine::Kind::safeZoneMin ||
                          line.kind == KelvixTrendReferenceLine::Kind::safeZoneMax;
        const QColor color = band ? kTrendBandLineColor : kTrendBaselineColor;
        painter->setPen(QPen(color, kTrendReferenceWidth));
        painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (line.label.isEmpty()) continue;
        painter->setFont(band ? m_semiBoldFont : m_boldFont);
        // The text ends one pixel above the line: at y = 100 a label 13 high starts at 86.
        painter->drawStaticText(QPointF(plot.left() + 4, y - 1 - m_lineTexts[k].size().height()),
                                m_lineTexts[k]);
    }
}

// Returns the rounded top for bars of this width, remaking it when width, colour or pixel ratio
// differ from the last call. Each cap holds one image, so the returned reference shows the new
// stamp after the next such change.
const QImage& KelvixTrendPlot::barCap(BarCap& cap, int width, const QColor& colour, double ratio) {
    if (cap.image.isNull() || cap.width != width || cap.colour != colour || cap.ratio != ratio) {
        const int radius = int(kTrendBarRadius);
        // The image is sized in device pixels and rounded up: 5 by 3 at a ratio of 1.5 gives 8 by
        // 5. Setting the ratio on it lets the painter below go on working in item units.
        cap.image = QImage(QSize(int(std::ceil(width * ratio)), int(std::ceil(radius * ratio))),
                           QImage::Format_ARGB32_Premultiplied);
        cap.image.setDevicePixelRatio(ratio);
        cap.image.fill(Qt::transparent);
        QPainter stamp(&cap.image);
        stamp.setRenderHint(QPainter::Antialiasing);
        stamp.setPen(Qt::NoPen);
        stamp.setBrush(colour);
        // A rounded box twice as tall, of which the top half is kept.
        stamp.drawRoundedRect(QRectF(0, 0, width, 2 * radius), kTrendBarRadius, kTrendBarRadius);
        cap.width = width;
        cap.colour = colour;
        cap.ratio = ratio;
    }
    return cap.image;
}

void KelvixTrendPlot::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The touched index survives a resize, but its spot depends on the item's size and has to be
    // read again.
    if (m_touched) emit touchedChanged();
}

void KelvixTrendPlot::hoverEnterEvent(QHoverEvent* event) {
    m_hoverAt = event->position();
    touchAt(event->position());
}

void KelvixTrendPlot::hoverMoveEvent(QHoverEvent* event) {
    // The window repeats the hover at the resting pointer whenever the scene
    // changes; a mode switch that let go of the reading would otherwise take
    // it again at once. Only a pointer that moved touches.
    if (m_hoverAt == event->position()) return;
    m_hoverAt = event->position();
    touchAt(event->position());
}

void KelvixTrendPlot::hoverLeaveEvent(QHoverEvent*) {
    // Forgetting the position lets the next hover count as moved, even at the very same point.
    m_hoverAt.reset();
    setTouched(std::nullopt);
}

void KelvixTrendPlot::mousePressEvent(QMouseEvent* event) {
    if (m_sorted.isEmpty()) {
        // An empty plot passes the press on, so whatever lies beneath can take it.
        event->ignore();
        return;
    }
    m_pressAt = event->position();
    touchAt(event->position());
    event->accept();
}

void KelvixTrendPlot::mouseMoveEvent(QMouseEvent* event) {
    // A sideways drag belongs to the chart; an upright one is left to a
    // scrolling page around it, which takes the grab past its threshold.
    const QPointF moved = event->position() - m_pressAt;
    // With a drag distance of 10, a move of (12, 5) keeps the grab while (5, 12) does not. Once
    // kept, it stays so until release or ungrab, even if the drag then turns upright.
    if (std::abs(moved.x()) > std::abs(moved.y()) &&
        std::abs(moved.x()) >= QGuiApplication::styleHints()->startDragDistance())
        setKeepMouseGrab(true);
    touchAt(event->position());
}

void KelvixTrendPlot::mouseReleaseEvent(QMouseEvent*) {
    setKeepMouseGrab(false);
    setTouched(std::nullopt);
}

// When a surrounding item takes the grab, no release arrives here, so the same clean-up is done.
void KelvixTrendPlot::mouseUngrabEvent() {
    setKeepMouseGrab(false);
    setTouched(std::nullopt);
}

void KelvixTrendPlot::touchAt(const QPointF& position) {
    if (m_sorted.isEmpty()) return;
    // Hits are tested against the final values, so during an animation the bars or spots count at
    // the place they are moving to.
    setTouched(geometry().hit(position, m_values));
}

// The one place that changes m_touched. Returning early on an equal index means a pointer moving
// within one reading causes neither repaints nor signals.
void KelvixTrendPlot::setTouched(std::optional<int> index) {
    if (index == m_touched) return;
    m_touched = index;
    update();
    emit touchedChanged();
}
