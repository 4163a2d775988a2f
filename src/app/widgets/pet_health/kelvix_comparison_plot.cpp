/*
 * Draws weight and activity as two smoothed curves over shared days, with axis labels, dates, ages
 * and a summary of the touched day. A new series is turned into day and height lists plus a scale;
 * painting blends these with the previously shown ones by the animation's progress and builds its
 * geometry from that blend. Both curves use the weight scale, since activity is mapped onto it
 * beforehand. Hover and mouse events pick a day, which updates the summary and the dashed markers.
 * Labels and pens are prepared outside painting, so code that changes their inputs must refresh
 * them.
 */
#include "widgets/pet_health/kelvix_comparison_plot.h"

#include "models/iso_time.h"

#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace {

const QColor kComparisonGridColor(0xEE, 0xEE, 0xEE);
const QColor kComparisonLabelColor(0x75, 0x75, 0x75);
const QColor kComparisonAgeColor(0x9E, 0x9E, 0x9E);
const QColor kComparisonIndicatorColor(0xBD, 0xBD, 0xBD);
constexpr double kComparisonWeightWidth = 2.5;
constexpr double kComparisonActivityWidth = 2;
constexpr double kComparisonDotRadius = 3.5;
constexpr double kComparisonDotOutline = 1.5;
constexpr double kComparisonLabelGap = 4;

// Scales the alpha the colour already has: 0.08 of an opaque colour gives 0.08, of a
// half-transparent one 0.04.
QColor comparisonWithAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QStaticText comparisonStaticText(const QString& text, const QFont& font) {
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    return laid;
}

}  // namespace

KelvixComparisonPlot::KelvixComparisonPlot(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    m_animation.setDuration(kAnimationMs);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    // Progress runs from 0 to 1 and is only stored here; the blending happens in stepFrame at the
    // next paint.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    connect(&m_animation, &QVariantAnimation::stateChanged, this,
            [this] { emit animatingChanged(); });
    m_smallFont.setPixelSize(10);
    m_ageFont.setPixelSize(9);
    m_dashPen = QPen(kComparisonIndicatorColor, 1);
    m_dashPen.setDashPattern({4, 4});
    m_gridPen = QPen(kComparisonGridColor, 1);
    m_labelPen = QPen(kComparisonLabelColor);
    m_agePen = QPen(kComparisonAgeColor);
    m_dotPen = QPen(Qt::white, kComparisonDotOutline);
    remakePens();
}

// Derives the pens and brushes that depend on the two series colours. Both colour setters must
// call it, or painting would go on with the old colour.
void KelvixComparisonPlot::remakePens() {
    m_activityTitlePen = QPen(m_activityColor);
    m_activityLabelPen = QPen(comparisonWithAlpha(m_activityColor, 0.85));
    m_activityPen = QPen(m_activityColor, kComparisonActivityWidth);
    m_activityPen.setCapStyle(Qt::RoundCap);
    m_activityPen.setJoinStyle(Qt::RoundJoin);
    m_weightPen = QPen(m_weightColor, kComparisonWeightWidth);
    m_weightPen.setCapStyle(Qt::RoundCap);
    m_weightPen.setJoinStyle(Qt::RoundJoin);
    m_weightBrush = QBrush(m_weightColor);
    m_areaBrush = QBrush(comparisonWithAlpha(m_activityColor, 0.08));
}

void KelvixComparisonPlot::setSeries(const QVariant& series) {
    // A value that cannot be converted to a comparison series becomes an empty one rather than
    // leaving the old data in place.
    setComparisonSeries(series.canConvert<WeightActivityComparisonSeries>()
                            ? series.value<WeightActivityComparisonSeries>()
                            : WeightActivityComparisonSeries{});
}

void KelvixComparisonPlot::setComparisonSeries(const WeightActivityComparisonSeries& series) {
    if (series == m_series) return;
    m_series = series;
    rebuild();
    emit seriesChanged();
}

// Accepts a date-time, a date (taken as midnight) or text to parse; a null value or an invalid
// result means no birth date. The comparison uses the parsed value, so the same moment given in
// another form redraws nothing.
void KelvixComparisonPlot::setBirthDate(const QVariant& birthDate) {
    m_birthDateIn = birthDate;
    std::optional<QDateTime> parsed;
    if (birthDate.metaType().id() == QMetaType::QDateTime)
        parsed = birthDate.toDateTime();
    else if (birthDate.metaType().id() == QMetaType::QDate)
        parsed = QDateTime(birthDate.toDate(), QTime(0, 0));
    else if (birthDate.isValid() && !birthDate.isNull())
        parsed = parseIsoDateTime(birthDate.toString());
    if (parsed && !parsed->isValid()) parsed.reset();
    if (parsed == m_birthDate) return;
    m_birthDate = parsed;
    relabel();
    updateSummary();
    update();
    emit seriesChanged();
}

void KelvixComparisonPlot::setWeightColor(const QColor& color) {
    if (color == m_weightColor) return;
    m_weightColor = color;
    remakePens();
    update();
    emit lookChanged();
}

void KelvixComparisonPlot::setActivityColor(const QColor& color) {
    if (color == m_activityColor) return;
    m_activityColor = color;
    remakePens();
    update();
    emit lookChanged();
}

void KelvixComparisonPlot::setWeightAxisTitle(const QString& title) {
    if (title == m_weightAxisTitle) return;
    m_weightAxisTitle = title;
    m_leftTitle = comparisonStaticText(title, m_smallFont);
    update();
    emit lookChanged();
}

void KelvixComparisonPlot::setActivityAxisTitle(const QString& title) {
    if (title == m_activityAxisTitle) return;
    m_activityAxisTitle = title;
    m_rightTitle = comparisonStaticText(title, m_smallFont);
    update();
    emit lookChanged();
}

void KelvixComparisonPlot::setAgeFormat(const QString& format) {
    if (format == m_ageFormat) return;
    m_ageFormat = format;
    updateSummary();
}

bool KelvixComparisonPlot::animating() const {
    return m_animation.state() == QAbstractAnimation::Running;
}

// Built from the target scale, not the blended one, so spots and hit tests refer to where the
// curves end up.
KelvixComparisonGeometry KelvixComparisonPlot::geometry() const {
    return KelvixComparisonGeometry(size(), m_scale, m_birthDate.has_value());
}

QPointF KelvixComparisonPlot::weightSpot(qsizetype index) const {
    const KelvixComparisonGeometry frame = geometry();
    return {frame.x(m_weightDays.value(index)), frame.y(m_weightYs.value(index))};
}

QPointF KelvixComparisonPlot::activitySpot(qsizetype index) const {
    const KelvixComparisonGeometry frame = geometry();
    return {frame.x(m_activityDays.value(index)), frame.y(m_activityYs.value(index))};
}

void KelvixComparisonPlot::finishAnimation() {
    if (m_animation.state() == QAbstractAnimation::Running) m_animation.stop();
    // Stopping leaves progress where it was, so it is set to the end explicitly.
    m_progress = 1;
    update();
}

void KelvixComparisonPlot::rebuild() {
    // What is on screen now is where an animation starts from.
    const bool hadSeries = !m_weightYs.isEmpty();
    // Must run while the lists and scale still hold the old series, as it computes the heights now
    // on screen. If a running animation is interrupted halfway, the new one starts from those
    // halfway heights rather than jumping.
    stepFrame();
    m_fromWeightYs = m_frameWeightYs;
    m_fromActivityYs = m_frameActivityYs;
    m_fromScale = m_frameScale;

    m_scale = kelvixComparisonScale(m_series);
    const QDateTime start(m_series.start, QTime(0, 0));
    m_weightDays.resize(0);
    m_weightYs.resize(0);
    for (const KelvixChartPoint& p : m_series.weightPoints) {
        m_weightDays.append(kelvixDateToChartX(p.date, start));
        m_weightYs.append(p.value);
    }
    m_activityDays.resize(0);
    m_activityYs.resize(0);
    for (const KelvixChartPoint& p : m_series.activityPoints) {
        m_activityDays.append(kelvixDateToChartX(p.date, start));
        // Activity is mapped onto the weight axis, which lets one geometry place both curves; this
        // needs the new m_scale, so the scale is computed first.
        m_activityYs.append(kelvixComparisonActivityY(m_scale, kelvixComparisonKm(p.value)));
    }
    relabel();
    // The touched day stays: its summary now reads the new series.
    updateSummary();

    m_animation.stop();
    // Animates only from one series to another on a visible plot; a first series, an empty one or
    // a hidden item goes straight to the end state.
    if (hadSeries && hasSeries() && isVisible()) {
        m_progress = 0;
        m_animation.start();
    } else {
        m_progress = 1;
    }
    update();
}

// Needs m_scale and the series to be current. Each text list is filled in the same order as its
// label list, because paintAxes pairs them by index; they must be rebuilt together.
void KelvixComparisonPlot::relabel() {
    m_leftLabels = kelvixComparisonWeightLabels(m_scale);
    m_rightLabels = kelvixComparisonActivityLabels(m_scale);
    m_xLabels = hasSeries() ? kelvixComparisonXLabels(m_series, m_scale, m_birthDate)
                            : QList<KelvixComparisonXLabel>{};
    m_leftTexts.clear();
    for (const KelvixTrendYLabel& label : m_leftLabels)
        m_leftTexts << comparisonStaticText(label.text, m_smallFont);
    m_rightTexts.clear();
    for (const KelvixTrendYLabel& label : m_rightLabels)
        m_rightTexts << comparisonStaticText(label.text, m_smallFont);
    m_dateTexts.clear();
    m_ageTexts.clear();
    for (const KelvixComparisonXLabel& label : m_xLabels) {
        m_dateTexts << comparisonStaticText(label.date, m_smallFont);
        m_ageTexts << comparisonStaticText(label.age, m_ageFont);
    }
}

// Fills the frame lists and scale that painting reads, blending from the kept heights to the new
// ones. At progress 0.25 a spot going from 4 to 8 stands at 5.
void KelvixComparisonPlot::stepFrame() {
    m_frameWeightYs.resize(m_weightYs.size());
    m_frameActivityYs.resize(m_activityYs.size());
    const double t = std::clamp(m_progress, 0.0, 1.0);
    // Finished, or nothing to blend from: the targets are copied as they are, into lists the
    // resizes above gave the right length.
    if (t >= 1 || m_fromWeightYs.isEmpty()) {
        std::copy(m_weightYs.begin(), m_weightYs.end(), m_frameWeightYs.begin());
        std::copy(m_activityYs.begin(), m_activityYs.end(), m_frameActivityYs.begin());
        m_frameScale = m_scale;
        return;
    }
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    // A spot that was not there before rises from the bottom.
    for (qsizetype i = 0; i < m_weightYs.size(); ++i)
        m_frameWeightYs[i] = lerp(m_fromWeightYs.value(i, m_fromScale.weightMinY), m_weightYs[i]);
    for (qsizetype i = 0; i < m_activityYs.size(); ++i)
        m_frameActivityYs[i] =
            lerp(m_fromActivityYs.value(i, m_fromScale.weightMinY), m_activityYs[i]);
    m_frameScale = m_scale;
    m_frameScale.weightMinY = lerp(m_fromScale.weightMinY, m_scale.weightMinY);
    m_frameScale.weightMaxY = lerp(m_fromScale.weightMaxY, m_scale.weightMaxY);
    // Four steps across the blended range: limits 4 and 6 give 0.5.
    m_frameScale.yInterval = (m_frameScale.weightMaxY - m_frameScale.weightMinY) / 4;
}

void KelvixComparisonPlot::paint(QPainter* painter) {
    if (!hasSeries() || width() <= 0 || height() <= 0) return;
    // Comes first because the geometry below is built from the blended scale it writes.
    stepFrame();
    const KelvixComparisonGeometry frame(size(), m_frameScale, m_birthDate.has_value());
    painter->setRenderHint(QPainter::Antialiasing);
    paintAxes(painter, frame);
    paintLines(painter, frame);
}

void KelvixComparisonPlot::paintAxes(QPainter* painter, const KelvixComparisonGeometry& frame) {
    const QRectF plot = frame.plot();

    // Axis titles along the sides: weight on the left, distance on the right.
    painter->setPen(m_labelPen);
    painter->save();
    // Moves the origin to the middle of the left edge; after the turn x runs up the side and y
    // into the item, so the negative half width centres the title.
    painter->translate(0, plot.center().y());
    painter->rotate(-90);
    const QSizeF left = m_leftTitle.size();
    painter->drawStaticText(
        QPointF(-left.width() / 2, (kKelvixComparisonAxisTitleWidth - left.height()) / 2),
        m_leftTitle);
    painter->restore();
    painter->setPen(m_activityTitlePen);
    painter->save();
    painter->translate(width(), plot.center().y());
    painter->rotate(90);
    const QSizeF right = m_rightTitle.size();
    painter->drawStaticText(
        QPointF(-right.width() / 2, (kKelvixComparisonAxisTitleWidth - right.height()) / 2),
        m_rightTitle);
    painter->restore();

    // Grid: a line at every label of the side axes.
    painter->setPen(m_gridPen);
    for (const KelvixTrendYLabel& label : m_leftLabels) {
        // Rounding plus a half puts a line of width 1 on one pixel row at ratio 1 instead of
        // smearing it over two: 41.3 becomes 41.5.
        const double y = std::round(frame.y(label.value)) + 0.5;
        painter->drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    painter->setPen(m_labelPen);
    for (qsizetype k = 0; k < m_leftLabels.size(); ++k) {
        const QSizeF size = m_leftTexts[k].size();
        painter->drawStaticText(QPointF(plot.left() - 6 - size.width(),
                                        frame.y(m_leftLabels[k].value) - size.height() / 2),
                                m_leftTexts[k]);
    }
    painter->setPen(m_activityLabelPen);
    for (qsizetype k = 0; k < m_rightLabels.size(); ++k) {
        const QSizeF size = m_rightTexts[k].size();
        // Right-aligned against the axis title, so a wide label ("0.60 km")
        // never runs into it.
        painter->drawStaticText(
            QPointF(width() - kKelvixComparisonAxisTitleWidth - 2 - size.width(),
                    frame.y(m_rightLabels[k].value) - size.height() / 2),
            m_rightTexts[k]);
    }

    // Dates under the plot, the age under each; a label that would run into
    // the one before it or into the last one is left out.
    const qsizetype count = m_xLabels.size();
    // Centres a label on its day but keeps it inside the item: 40 wide at x 295 in a width of 300
    // would start at 275 and is moved to 260. The inner max keeps the clamp's upper limit from
    // dropping below 0 when a label is wider than the item.
    const auto labelLeft = [&](qsizetype k) {
        const double w = m_dateTexts[k].size().width();
        return std::clamp(frame.x(m_xLabels[k].day) - w / 2, 0.0, std::max(0.0, width() - w));
    };
    const double lastLeft = count > 0 ? labelLeft(count - 1) : 0;
    double drawnRight = -1e9;
    for (qsizetype k = 0; k < count; ++k) {
        const double at = labelLeft(k);
        const double end = at + m_dateTexts[k].size().width();
        const bool last = k == count - 1;
        // With a gap of 4 and a label drawn up to 100, one starting at 103 is skipped and one at
        // 104 can stay. The last label is exempt from both tests, so the end of the axis stays
        // dated.
        if (!last &&
            (at < drawnRight + kComparisonLabelGap || end + kComparisonLabelGap > lastLeft))
            continue;
        painter->setPen(m_labelPen);
        painter->drawStaticText(QPointF(at, plot.bottom() + 6), m_dateTexts[k]);
        if (!m_xLabels[k].age.isEmpty()) {
            const double ageWidth = m_ageTexts[k].size().width();
            const double ageLeft = std::clamp(frame.x(m_xLabels[k].day) - ageWidth / 2, 0.0,
                                              std::max(0.0, width() - ageWidth));
            painter->setPen(m_agePen);
            painter->drawStaticText(
                QPointF(ageLeft, plot.bottom() + 6 + m_dateTexts[k].size().height()),
                m_ageTexts[k]);
        }
        drawnRight = end;
    }
}

void KelvixComparisonPlot::paintLines(QPainter* painter, const KelvixComparisonGeometry& frame) {
    const QRectF plot = frame.plot();
    painter->save();
    // The margin leaves room for dots at the edge, which reach 3.5 plus half the 1.5 outline, 4.25
    // in all. The bottom gets none, so the curves cannot run into the dates.
    painter->setClipRect(plot.adjusted(-6, -6, 6, 0));

    // Distance below: the line and the light area under it.
    m_spots.resize(0);
    for (qsizetype i = 0; i < m_activityDays.size(); ++i)
        m_spots.append(QPointF(frame.x(m_activityDays[i]), frame.y(m_frameActivityYs[i])));
    kelvixSmoothCurve(m_spots, kKelvixComparisonActivitySmoothness, m_segments);
    m_path.clear();
    // Needs at least one activity spot, as first() and last() must not be called on an empty list;
    // the weight curve below has the same condition.
    m_path.moveTo(m_spots.first());
    for (const KelvixCurveSegment& s : m_segments) m_path.cubicTo(s.control1, s.control2, s.to);
    m_area.clear();
    m_area.addPath(m_path);
    m_area.lineTo(m_spots.last().x(), plot.bottom());
    m_area.lineTo(m_spots.first().x(), plot.bottom());
    m_area.closeSubpath();
    painter->fillPath(m_area, m_areaBrush);
    painter->strokePath(m_path, m_activityPen);
    // A path with a lone moveTo strokes nothing, so a single spot is drawn as a point, round and
    // as wide as the pen.
    if (m_spots.size() == 1) {
        painter->setPen(m_activityPen);
        painter->drawPoint(m_spots.first());
    }
    const std::optional<int> touched = m_touched;
    if (touched) {
        painter->setPen(m_dashPen);
        // Positions may be fractional, so they are rounded to whole days for the comparison: 2.6
        // counts as day 3.
        for (qsizetype i = 0; i < m_activityDays.size(); ++i)
            if (int(std::lround(m_activityDays[i])) == *touched)
                painter->drawLine(QPointF(m_spots[i].x(), plot.bottom()), m_spots[i]);
    }

    // Weight on top: the line and a dot on every weigh-in.
    m_spots.resize(0);
    for (qsizetype i = 0; i < m_weightDays.size(); ++i)
        m_spots.append(QPointF(frame.x(m_weightDays[i]), frame.y(m_frameWeightYs[i])));
    kelvixSmoothCurve(m_spots, kKelvixComparisonWeightSmoothness, m_segments);
    m_path.clear();
    m_path.moveTo(m_spots.first());
    for (const KelvixCurveSegment& s : m_segments) m_path.cubicTo(s.control1, s.control2, s.to);
    painter->strokePath(m_path, m_weightPen);
    if (touched) {
        // Drawn after the curve and before the dots, so the dots cover the ends of the dashes.
        painter->setPen(m_dashPen);
        for (qsizetype i = 0; i < m_weightDays.size(); ++i)
            if (int(std::lround(m_weightDays[i])) == *touched)
                painter->drawLine(QPointF(m_spots[i].x(), plot.bottom()), m_spots[i]);
    }
    painter->setPen(m_dotPen);
    painter->setBrush(m_weightBrush);
    for (const QPointF& spot : m_spots)
        painter->drawEllipse(spot, kComparisonDotRadius, kComparisonDotRadius);
    painter->restore();
}

void KelvixComparisonPlot::hoverEnterEvent(QHoverEvent* event) {
    touchAt(event->position());
}

void KelvixComparisonPlot::hoverMoveEvent(QHoverEvent* event) {
    touchAt(event->position());
}

void KelvixComparisonPlot::hoverLeaveEvent(QHoverEvent*) {
    setTouched(std::nullopt);
}

void KelvixComparisonPlot::mousePressEvent(QMouseEvent* event) {
    // Ignoring the press hands it on to whatever lies beneath an empty plot.
    if (!hasSeries()) {
        event->ignore();
        return;
    }
    m_pressAt = event->position();
    touchAt(event->position());
    event->accept();
}

void KelvixComparisonPlot::mouseMoveEvent(QMouseEvent* event) {
    // A sideways drag belongs to the plot; an upright one is left to a
    // scrolling page around it, which takes the grab past its threshold.
    const QPointF moved = event->position() - m_pressAt;
    // With a threshold of 10, a move of (12, 5) keeps the grab while (5, 12) does not; once set,
    // it holds until release or ungrab.
    if (std::abs(moved.x()) > std::abs(moved.y()) &&
        std::abs(moved.x()) >= QGuiApplication::styleHints()->startDragDistance())
        setKeepMouseGrab(true);
    touchAt(event->position());
}

void KelvixComparisonPlot::mouseReleaseEvent(QMouseEvent*) {
    setKeepMouseGrab(false);
    setTouched(std::nullopt);
}

// When another item takes the grab no release arrives, so the same cleanup is done here.
void KelvixComparisonPlot::mouseUngrabEvent() {
    setKeepMouseGrab(false);
    setTouched(std::nullopt);
}

void KelvixComparisonPlot::touchAt(const QPointF& position) {
    if (!hasSeries()) return;
    setTouched(geometry().hit(position, m_activityDays, m_weightDays));
}

void KelvixComparisonPlot::setTouched(std::optional<int> day) {
    // Moves within the same day stop here, without a new summary or repaint.
    if (day == m_touched) return;
    m_touched = day;
    updateSummary();
    update();
}

// Emits even when the touched day is unchanged, because the series, birth date or age format
// behind the summary may have changed.
void KelvixComparisonPlot::updateSummary() {
    m_summary = m_touched && hasSeries()
                    ? kelvixComparisonSummary(m_series, *m_touched, m_birthDate, m_ageFormat)
                    : KelvixComparisonSummary{};
    emit touchedChanged();
}
