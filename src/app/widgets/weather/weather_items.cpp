/*
 * Puts the weather page's painted layers on the scene: background, falling particles, animated
 * icon and temperature chart. WeatherFrameClock turns a Qt animation into elapsed time and a
 * frame() signal; a layer given a clock reacts to that signal, and the background and icon take
 * their position from the clock's time instead of their own property. Setters ignore equal values,
 * otherwise store, signal and ask for a repaint. Painting then happens in paint(), which draws
 * nothing unless drawsNow() allows it. The chart has no clock and changes only with its points or
 * size.
 */
#include "widgets/weather/weather_items.h"

#include "widgets/weather/weather_forecast_layout.h"
#include "widgets/weather/weather_scene.h"

#include <QAbstractAnimation>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

// Runs for ever on the animation timer, which the scene graph drives with
// its frames; paused, its time stands still.
class WeatherFrameAnimation : public QAbstractAnimation {
public:
    // The clock owns this animation and must outlive it, as each time step is passed on through
    // the plain pointer.
    explicit WeatherFrameAnimation(WeatherFrameClock* clock) : m_clock(clock) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override { m_clock->onAnimationTime(currentTime); }

private:
    WeatherFrameClock* m_clock;
};

WeatherFrameClock::WeatherFrameClock(QObject* parent)
    : QObject(parent), m_animation(std::make_unique<WeatherFrameAnimation>(this)) {
    m_animation->start();
}

WeatherFrameClock::~WeatherFrameClock() {
    m_animation->stop();
}

// Pausing leaves the elapsed time as it is, so the layers carry on from the picture at which they
// stopped.
void WeatherFrameClock::setRunning(bool running) {
    if (m_running == running) return;
    m_running = running;
    if (running)
        m_animation->resume();
    else
        m_animation->pause();
    emit runningChanged();
}

void WeatherFrameClock::onAnimationTime(qint64 ms) {
    // The animation reports a running total, so the step is the difference: 1000 then 1016 adds 16
    // ms. A total that jumps back counts as 0, and elapsed time does not shrink.
    const qint64 step = std::max<qint64>(0, ms - m_lastAnimationMs);
    // Noted even while stopped, so that time reported in between is not added in one leap later.
    m_lastAnimationMs = ms;
    if (!m_running) return;
    advance(step);
}

// The time is updated before the signal, so a layer that reads it in response sees the new frame's
// time.
void WeatherFrameClock::advance(qint64 ms) {
    m_elapsedMs += ms;
    emit frame();
}

WeatherCondition weatherConditionFromIndex(int index) {
    // Relies on `unknown` having the highest value; a condition numbered after it would be turned
    // into `unknown` here.
    if (index < 0 || index > int(WeatherCondition::unknown)) return WeatherCondition::unknown;
    return WeatherCondition(index);
}

WeatherLayerItem::WeatherLayerItem(QQuickItem* parent) : ShownPaintedItem(parent) {
    setAntialiasing(true);
}

void WeatherLayerItem::setClock(WeatherFrameClock* clock) {
    if (m_clock == clock) return;
    // Without this the item would go on getting frames from its former clock. With a null clock no
    // new connection is made, and the layers fall back to the values set on them.
    disconnect(m_frames);
    m_clock = clock;
    if (clock) m_frames = connect(clock, &WeatherFrameClock::frame, this, [this] { onFrame(); });
    emit clockChanged();
    update();
}

void WeatherLayerItem::countPaint() {
    ++m_paintCount;
}

CartoonBackground::CartoonBackground(QQuickItem* parent) : WeatherLayerItem(parent) {
    // Opaque: the scene fills every pixel.
    setOpaquePainting(true);
}

void CartoonBackground::setCountryCode(const QString& code) {
    if (m_countryCode == code) return;
    m_countryCode = code;
    emit sceneChanged();
    update();
}

void CartoonBackground::setCondition(int condition) {
    const WeatherCondition c = weatherConditionFromIndex(condition);
    // Compared after the mapping, so going from one out-of-range index to another changes nothing
    // and sends no signal.
    if (m_condition == c) return;
    m_condition = c;
    emit sceneChanged();
    update();
}

void CartoonBackground::setIsDay(bool isDay) {
    if (m_isDay == isDay) return;
    m_isDay = isDay;
    emit sceneChanged();
    update();
}

qreal CartoonBackground::drift() const {
    // The remainder is taken in whole milliseconds before dividing, so the value stays in 0 to
    // just under 1 and keeps its precision however long the clock has run.
    if (clock()) return double(clock()->elapsedMs() % kDriftMs) / kDriftMs;
    return m_drift;
}

void CartoonBackground::setDrift(qreal drift) {
    if (m_drift == drift) return;
    m_drift = drift;
    emit sceneChanged();
    update();
}

void CartoonBackground::paint(QPainter* painter) {
    if (!drawsNow()) return;
    countPaint();
    paintWeatherScene(*painter, size(), m_countryCode, m_condition, m_isDay, drift());
}

WeatherEffectOverlay::WeatherEffectOverlay(QQuickItem* parent) : WeatherLayerItem(parent) {}

void WeatherEffectOverlay::setCondition(int condition) {
    const WeatherCondition c = weatherConditionFromIndex(condition);
    if (m_condition == c) return;
    m_condition = c;
    emit effectChanged();
    update();
}

void WeatherEffectOverlay::setIntensity(qreal intensity) {
    if (m_intensity == intensity) return;
    m_intensity = intensity;
    emit effectChanged();
    update();
}

void WeatherEffectOverlay::onFrame() {
    // Nothing falls: no frames are used at all.
    if (particleCount() == 0 || size().isEmpty()) return;
    // The field gets the current condition, intensity and size before it moves. Movement happens
    // only here, so extra repaints do not speed up the fall.
    m_field.sync(m_condition, m_intensity, size());
    m_field.step(size());
    update();
}

void WeatherEffectOverlay::paint(QPainter* painter) {
    if (!drawsNow() || particleCount() == 0 || size().isEmpty()) return;
    countPaint();
    // Handed over again because a property or the size may have changed since the last frame, or
    // no frame may have come yet.
    m_field.sync(m_condition, m_intensity, size());
    m_field.paint(*painter, m_condition);
}

AnimatedWeatherIcon::AnimatedWeatherIcon(QQuickItem* parent) : WeatherLayerItem(parent) {}

void AnimatedWeatherIcon::setCondition(int condition) {
    const WeatherCondition c = weatherConditionFromIndex(condition);
    if (m_condition == c) return;
    m_condition = c;
    emit iconChanged();
    update();
}

void AnimatedWeatherIcon::setIsDay(bool isDay) {
    if (m_isDay == isDay) return;
    m_isDay = isDay;
    emit iconChanged();
    update();
}

qreal AnimatedWeatherIcon::phase() const {
    // With a loop of 3000 ms, 7500 ms elapsed gives 1500 / 3000 = 0.5.
    if (clock()) return double(clock()->elapsedMs() % loopMs()) / loopMs();
    return m_phase;
}

void AnimatedWeatherIcon::setPhase(qreal phase) {
    if (m_phase == phase) return;
    m_phase = phase;
    emit iconChanged();
    update();
}

void AnimatedWeatherIcon::setArtSize(qreal size) {
    if (m_artSize == size) return;
    m_artSize = size;
    emit iconChanged();
    update();
}

void AnimatedWeatherIcon::paint(QPainter* painter) {
    if (!drawsNow()) return;
    countPaint();
    // An art size of 0 or less means the largest square that fits. A set size may exceed the item;
    // the offsets then turn negative and the art stays centred.
    const qreal side = m_artSize > 0 ? m_artSize : std::min(width(), height());
    painter->translate((width() - side) / 2, (height() - side) / 2);
    m_art.paint(*painter, QSizeF(side, side), m_condition, m_isDay, phase());
}

namespace {

struct ChartItemPoint {
    double temperature = 0;
    QString value;
    QString hour;
};

// Makes one entry per input point, in order, so indices match the layout's dots. A missing key
// reads as 0 or as an empty text.
QList<ChartItemPoint> chartItemPoints(const QVariantList& points) {
    QList<ChartItemPoint> out;
    for (const QVariant& v : points) {
        const QVariantMap m = v.toMap();
        out << ChartItemPoint{m.value(QStringLiteral("temperature")).toDouble(),
                              m.value(QStringLiteral("value")).toString(),
                              m.value(QStringLiteral("hour")).toString()};
    }
    return out;
}

std::optional<ChartLayout> chartItemLayout(const QList<ChartItemPoint>& points,
                                           const QSizeF& size) {
    QList<HourlyForecast> forecast;
    // The layout needs only temperatures here; the hours are drawn from their ready-made texts, so
    // the times stay unset.
    for (const ChartItemPoint& p : points) forecast << HourlyForecast{{}, p.temperature, 0, {}};
    return ChartLayout::compute(forecast, size.width(), size.height());
}

QColor chartColour(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacity);
    return c;
}

}  // namespace

void paintTemperatureChart(QPainter& painter, const QSizeF& size, const QVariantList& points) {
    const QList<ChartItemPoint> items = chartItemPoints(points);
    const auto layout = chartItemLayout(items, size);
    // Leaves before the painter is saved, so save and restore stay paired. Past this point there
    // are at least two dots, which first(), last() and the line rely on.
    if (!layout) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QList<QPointF>& dots = layout->dots;

    QPainterPath line;
    line.moveTo(dots.first());
    for (qsizetype i = 1; i < dots.size(); ++i) line.lineTo(dots[i]);

    // The filled area is the line itself closed along the bottom of the band, so its upper edge
    // follows the line exactly.
    QPainterPath area = line;
    area.lineTo(dots.last().x(), layout->bottom);
    area.lineTo(dots.first().x(), layout->bottom);
    area.closeSubpath();
    // The gradient spans the whole band rather than the area, so a high point reaches further into
    // the warm colour than a low one.
    QLinearGradient areaFill(QPointF(layout->left, layout->top),
                             QPointF(layout->left, layout->bottom));
    areaFill.setColorAt(0, chartColour(0xFFFFAB40, 0.28));
    areaFill.setColorAt(1, chartColour(0xFF40C4FF, 0.05));
    painter.fillPath(area, areaFill);

    QLinearGradient stroke(dots.first(), dots.last());
    stroke.setColorAt(0, chartColour(0xFF40C4FF, 0.85));
    stroke.setColorAt(1, chartColour(0xFFFFAB40, 0.95));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(stroke), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);

    // Drawn after the line so that the white discs cover it where it passes through, then ringed.
    for (const QPointF& dot : dots) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(chartColour(0xFFFFFFFF, 0.95));
        painter.drawEllipse(dot, 4, 4);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(chartColour(0xFFFFAB40, 0.9), 1.5));
        painter.drawEllipse(dot, 4, 4);
    }

    QFont valueFont;
    valueFont.setPixelSize(12);
    valueFont.setWeight(QFont::DemiBold);
    painter.setFont(valueFont);
    painter.setPen(chartColour(0xFFFFFFFF, 0.92));
    for (qsizetype i = 0; i < dots.size(); ++i) {
        // The box runs from 21.75 to 9.75 px above the dot, clear of its ring. Dots are never
        // above 25.75, so the text keeps 4 px from the top edge, and half the width equals the
        // side margin of 18.
        const QRectF box(dots[i].x() - 18, dots[i].y() - 19.75 - 2, 36, 12);
        painter.drawText(box, Qt::AlignCenter, items[i].value);
    }

    QFont hourFont;
    hourFont.setPixelSize(13);
    hourFont.setWeight(QFont::Medium);
    painter.setFont(hourFont);
    painter.setPen(chartColour(0xFFFFFFFF, 0.6));
    // All dots show their value, but hours are thinned out to keep the wider marks apart.
    for (int i : labelIndices(int(dots.size()))) {
        // The box covers 5 to 23 px below the band and so fits in the 28 px kept free there.
        const QRectF box(dots[i].x() - 28, layout->bottom + 14 - 9, 56, 18);
        painter.drawText(box, Qt::AlignCenter, items[i].hour);
    }
    painter.restore();
}

TemperatureLineChartItem::TemperatureLineChartItem(QQuickItem* parent) : ShownPaintedItem(parent) {
    setAntialiasing(true);
}

void TemperatureLineChartItem::setPoints(const QVariantList& points) {
    if (m_points == points) return;
    m_points = points;
    emit pointsChanged();
    update();
}

// Judges by the number of points alone; in an area that is too small the chart still paints
// nothing.
bool TemperatureLineChartItem::hasLayout() const {
    return m_points.size() >= 2;
}

void TemperatureLineChartItem::paint(QPainter* painter) {
    if (!drawsNow()) return;
    paintTemperatureChart(*painter, size(), m_points);
}
