#pragma once
// The weather page's painted layers as Qt Quick items: the cartoon scene,
// the particle overlay, the animated icon and the temperature line. One
// WeatherFrameClock drives them all: it ticks with the scene graph's
// animation frames and stops every layer at once when the page may not
// animate (covered by another page, app in the background); stopped, it
// keeps its time, so the layers continue where they stood.
//
//   WeatherFrameClock { id: frames; running: model.animationsAllowed }
//   CartoonBackground { clock: frames; countryCode: "FR"; condition: 0; isDay: true }

#include "widgets/common/brand_icon_items.h"
#include "widgets/weather/weather_icon_art.h"
#include "widgets/weather/weather_particles.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <memory>

class WeatherFrameAnimation;

class WeatherFrameClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    explicit WeatherFrameClock(QObject* parent = nullptr);
    ~WeatherFrameClock() override;

    bool running() const { return m_running; }
    void setRunning(bool running);
    // Milliseconds of running time so far (paused time does not count).
    qint64 elapsedMs() const { return m_elapsedMs; }
    // Tests step the clock by hand.
    void advance(qint64 ms);

signals:
    void runningChanged();
    void frame();

private:
    friend class WeatherFrameAnimation;
    void onAnimationTime(qint64 ms);

    bool m_running = true;
    qint64 m_elapsedMs = 0;
    qint64 m_lastAnimationMs = 0;
    std::unique_ptr<WeatherFrameAnimation> m_animation;
};

// What the three layers share: the clock they follow and the paints counted.
class WeatherLayerItem : public ShownPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(WeatherFrameClock* clock READ clock WRITE setClock NOTIFY clockChanged)
    // Paints so far (tests count them); painting may run on the render
    // thread, so nothing is signalled.
    Q_PROPERTY(int paintCount READ paintCount)

public:
    explicit WeatherLayerItem(QQuickItem* parent = nullptr);
    WeatherFrameClock* clock() const { return m_clock; }
    void setClock(WeatherFrameClock* clock);
    int paintCount() const { return m_paintCount.load(); }

signals:
    void clockChanged();

protected:
    virtual void onFrame() { update(); }
    void countPaint();

private:
    QPointer<WeatherFrameClock> m_clock;
    QMetaObject::Connection m_frames;
    std::atomic<int> m_paintCount = 0;
};

class CartoonBackground : public WeatherLayerItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString countryCode READ countryCode WRITE setCountryCode NOTIFY sceneChanged)
    Q_PROPERTY(int condition READ condition WRITE setCondition NOTIFY sceneChanged)
    Q_PROPERTY(bool isDay READ isDay WRITE setIsDay NOTIFY sceneChanged)
    // Without a clock: the drift value to paint (0 to 1).
    Q_PROPERTY(qreal drift READ drift WRITE setDrift NOTIFY sceneChanged)

public:
    static constexpr int kDriftMs = 30000;
    explicit CartoonBackground(QQuickItem* parent = nullptr);
    QString countryCode() const { return m_countryCode; }
    void setCountryCode(const QString& code);
    int condition() const { return int(m_condition); }
    void setCondition(int condition);
    bool isDay() const { return m_isDay; }
    void setIsDay(bool isDay);
    qreal drift() const;
    void setDrift(qreal drift);
    void paint(QPainter* painter) override;

signals:
    void sceneChanged();

private:
    QString m_countryCode = QStringLiteral("XX");
    WeatherCondition m_condition = WeatherCondition::clearSky;
    bool m_isDay = true;
    qreal m_drift = 0;
};

class WeatherEffectOverlay : public WeatherLayerItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int condition READ condition WRITE setCondition NOTIFY effectChanged)
    Q_PROPERTY(qreal intensity READ intensity WRITE setIntensity NOTIFY effectChanged)
    Q_PROPERTY(int particleCount READ particleCount NOTIFY effectChanged)

public:
    explicit WeatherEffectOverlay(QQuickItem* parent = nullptr);
    int condition() const { return int(m_condition); }
    void setCondition(int condition);
    qreal intensity() const { return m_intensity; }
    void setIntensity(qreal intensity);
    int particleCount() const { return weatherParticleCount(m_condition, m_intensity); }
    WeatherParticleField& field() { return m_field; }
    void paint(QPainter* painter) override;

signals:
    void effectChanged();

protected:
    void onFrame() override;

private:
    WeatherCondition m_condition = WeatherCondition::clearSky;
    qreal m_intensity = 0;
    WeatherParticleField m_field;
};

class AnimatedWeatherIcon : public WeatherLayerItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int condition READ condition WRITE setCondition NOTIFY iconChanged)
    Q_PROPERTY(bool isDay READ isDay WRITE setIsDay NOTIFY iconChanged)
    // Without a clock: the loop value to paint (0 to 1).
    Q_PROPERTY(qreal phase READ phase WRITE setPhase NOTIFY iconChanged)
    Q_PROPERTY(int loopMs READ loopMs NOTIFY iconChanged)
    // The icon's square, centred in the item; the item is made larger so
    // that the sun's glow is not cut. 0: the item's own size.
    Q_PROPERTY(qreal artSize READ artSize WRITE setArtSize NOTIFY iconChanged)

public:
    explicit AnimatedWeatherIcon(QQuickItem* parent = nullptr);
    int condition() const { return int(m_condition); }
    void setCondition(int condition);
    bool isDay() const { return m_isDay; }
    void setIsDay(bool isDay);
    qreal phase() const;
    void setPhase(qreal phase);
    int loopMs() const { return weatherIconLoopMs(m_condition); }
    qreal artSize() const { return m_artSize; }
    void setArtSize(qreal size);
    void paint(QPainter* painter) override;

signals:
    void iconChanged();

private:
    WeatherCondition m_condition = WeatherCondition::clearSky;
    bool m_isDay = true;
    qreal m_phase = 0;
    qreal m_artSize = 0;
    WeatherIconArt m_art;
};

// The rest of today as a line with dots, the value above each dot and the
// hour marks below the band. `points`: a list of {temperature, value, hour}.
class TemperatureLineChartItem : public ShownPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList points READ points WRITE setPoints NOTIFY pointsChanged)
    Q_PROPERTY(bool hasLayout READ hasLayout NOTIFY pointsChanged)

public:
    explicit TemperatureLineChartItem(QQuickItem* parent = nullptr);
    QVariantList points() const { return m_points; }
    void setPoints(const QVariantList& points);
    bool hasLayout() const;
    void paint(QPainter* painter) override;

signals:
    void pointsChanged();

private:
    QVariantList m_points;
};

WeatherCondition weatherConditionFromIndex(int index);
// The chart as the item paints it, on any painter (tests, benchmarks).
void paintTemperatureChart(QPainter& painter, const QSizeF& size, const QVariantList& points);
