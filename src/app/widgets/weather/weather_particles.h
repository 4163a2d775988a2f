#pragma once
// The particle field of the weather page's middle layer: rain streaks,
// snowflakes or drifting fog puffs whose number follows the intensity.
// Particles move a fixed 16 ms step per frame (tied to the frame rate, not to
// elapsed time), re-enter at the top when they fall out at the bottom and
// wrap 20 px beyond either side. The list is made anew only when the count
// or the size changes; otherwise the same records move in place.

#include "core/weather/weather_condition.h"
#include "widgets/weather/weather_random.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSizeF>

class QPainter;

struct WeatherParticle {
    double x = 0;
    double y = 0;
    double speed = 0;   // px/s downwards
    double drift = 0;   // px/s, negative is leftwards
    double length = 0;  // a rain streak's length
    double radius = 0;
    double opacity = 0;
    double tilt = 0;  // radians
};

enum class WeatherParticleKind { none, rain, snow, fog };

// Rain, showers, storms and drizzle fall as streaks.
WeatherParticleKind weatherParticleKind(WeatherCondition condition);
// round(100 n) for rain, showers and storms, 60 n snow, 50 n drizzle, 30 n
// fog (halves away from zero), 0 for the rest.
int weatherParticleCount(WeatherCondition condition, double intensity);
// A new particle anywhere on the field, with the speeds and sizes of its kind.
WeatherParticle weatherCreateParticle(WeatherCondition condition, const QSizeF& field,
                                      const WeatherRandom& random);

class WeatherParticleField {
public:
    static constexpr double kStepSeconds = 0.016;
    static constexpr double kWrapMargin = 20;

    explicit WeatherParticleField(WeatherRandom random = weatherSystemRandom());

    // Brings the list up to the condition's count at this size: a new field
    // when the count or the size changed, else nothing. True when rebuilt.
    bool sync(WeatherCondition condition, double intensity, const QSizeF& size);
    // One frame's movement over a field of `size`.
    void step(const QSizeF& size);
    void paint(QPainter& painter, WeatherCondition condition);

    const QList<WeatherParticle>& particles() const { return m_particles; }
    QList<WeatherParticle>& particles() { return m_particles; }
    QSizeF canvasSize() const { return m_canvasSize; }

private:
    const QImage& fogSprite(int radius);

    WeatherRandom m_random;
    QSizeF m_canvasSize{400, 800};
    QList<WeatherParticle> m_particles;
    // A blurred white disc per whole radius, made once.
    QHash<int, QImage> m_fogSprites;
};
