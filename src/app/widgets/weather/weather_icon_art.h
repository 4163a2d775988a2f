#pragma once
// The large animated icon of the current weather card: a sun with a turning
// crown, a crescent moon, bobbing clouds, rain, snow, fog bands or a storm
// cloud with lightning, drawn for a loop value t (0 <= t < 1) whose loop
// length depends on the condition. Falling drops and flakes take a fresh
// random number per frame, so they jitter a little as they fall.

#include "core/weather/weather_condition.h"
#include "widgets/weather/weather_random.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// 4 s clear, 5 s snow, 2 s storms, 3 s for the rest.
int weatherIconLoopMs(WeatherCondition condition);
// The lightning's strength at loop value t: three flashes per loop, each
// rising for 6 % of its 0.4 cycle, holding for 2 % and fading for 4 %.
double weatherThunderFlash(double t);

// A falling drop as drawn: a line and its opacity.
struct WeatherIconDrop {
    QPointF from;
    QPointF to;
    double opacity = 0;
};
struct WeatherIconFlake {
    QPointF centre;
    double radius = 0;
    double opacity = 0;
};

// The drops that show at t under the rain cloud (14 with `drizzle`, else
// 22 before those still inside the cloud are left out), in an icon of `size`.
QList<WeatherIconDrop> weatherIconRainDrops(const QSizeF& size, double t, bool drizzle,
                                            const WeatherRandom& random);
// The storm's sixteen drops, likewise.
QList<WeatherIconDrop> weatherIconStormDrops(const QSizeF& size, double t,
                                             const WeatherRandom& random);
// The eighteen flakes, likewise.
QList<WeatherIconFlake> weatherIconFlakes(const QSizeF& size, double t,
                                          const WeatherRandom& random);

// Paints the icon; keeps the blurred sprites it needs per size.
class WeatherIconArt {
public:
    explicit WeatherIconArt(WeatherRandom random = weatherSystemRandom());
    void paint(QPainter& painter, const QSizeF& size, WeatherCondition condition, bool isDay,
               double t);

private:
    void drawSun(QPainter& p, QPointF c, double s, double t);
    void drawMoon(QPainter& p, QPointF c, double s, double t);
    void drawCloud(QPainter& p, QPointF c, double s, double phase, double t);
    void drawRain(QPainter& p, const QSizeF& size, double t, bool drizzle);
    void drawSnow(QPainter& p, const QSizeF& size, double t);
    void drawFog(QPainter& p, const QSizeF& size, double t);
    void drawThunder(QPainter& p, const QSizeF& size, double t);
    const QImage& sprite(const QString& key, const std::function<QImage()>& make);

    WeatherRandom m_random;
    QHash<QString, QImage> m_sprites;
};
