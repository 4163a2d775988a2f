/*
 * Turns a weather condition and an intensity into a list of falling particles, then moves and
 * draws them. The field's sync comes first: it compares the wanted count and the size with what it
 * holds and, on a difference, draws fresh records from the random source. Then step shifts those
 * records once per frame and paint draws them. The records do not store their kind, so paint takes
 * the condition again and picks the drawing from it.
 */
#include "widgets/weather/weather_particles.h"

#include "core/base/rounding.h"
#include "widgets/weather/weather_sprites.h"

#include <QPainter>
#include <QPen>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kFogBlurSigma = 15;
constexpr double kRainStreakWidth = 1.2;
}  // namespace

WeatherRandom weatherSystemRandom() {
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

// Must agree with weatherParticleCount: a condition given a count there but no kind here would
// fill the list with particles that paint skips.
WeatherParticleKind weatherParticleKind(WeatherCondition condition) {
    switch (condition) {
        case WeatherCondition::rain:
        case WeatherCondition::rainShowers:
        case WeatherCondition::thunderstorm:
        case WeatherCondition::drizzle:
            return WeatherParticleKind::rain;
        case WeatherCondition::snow:
            return WeatherParticleKind::snow;
        case WeatherCondition::fog:
            return WeatherParticleKind::fog;
        default:
            return WeatherParticleKind::none;
    }
}

int weatherParticleCount(WeatherCondition condition, double intensity) {
    // Particles at intensity 1. Drizzle at 0.25 gives 50 * 0.25 = 12.5, which rounds to 13.
    // Intensity has no upper limit here, so rain at 2 makes 200.
    double per = 0;
    switch (condition) {
        case WeatherCondition::rain:
        case WeatherCondition::rainShowers:
        case WeatherCondition::thunderstorm:
            per = 100;
            break;
        case WeatherCondition::snow:
            per = 60;
            break;
        case WeatherCondition::drizzle:
            per = 50;
            break;
        case WeatherCondition::fog:
            per = 30;
            break;
        default:
            return 0;
    }
    // A negative intensity makes no particles rather than a negative count.
    return int(std::max<qint64>(0, roundHalfAwayFromZeroToInt(per * intensity)));
}

WeatherParticle weatherCreateParticle(WeatherCondition condition, const QSizeF& field,
                                      const WeatherRandom& random) {
    // The order of the random calls matters to a source with a fixed sequence: x, y, speed and
    // drift come first, then the kind's own values. Rain takes seven numbers, snow and fog six.
    WeatherParticle p;
    p.x = random() * field.width();
    p.y = random() * field.height();
    switch (weatherParticleKind(condition)) {
        case WeatherParticleKind::rain:
            p.speed = 600 + 400 * random();
            p.drift = -60 + 20 * random();
            p.length = 10 + 20 * random();
            p.opacity = 0.3 + 0.4 * random();
            p.tilt = 0.15 + 0.1 * random();
            break;
        case WeatherParticleKind::snow:
            p.speed = 30 + 50 * random();
            p.drift = -20 + 40 * random();
            p.radius = 2 + 3 * random();
            p.opacity = 0.5 + 0.5 * random();
            break;
        case WeatherParticleKind::fog:
            p.speed = 5 + 15 * random();
            p.drift = -10 + 20 * random();
            p.radius = 15 + 30 * random();
            p.opacity = 0.05 + 0.1 * random();
            break;
        case WeatherParticleKind::none:
            break;
    }
    return p;
}

WeatherParticleField::WeatherParticleField(WeatherRandom random) : m_random(std::move(random)) {}

bool WeatherParticleField::sync(WeatherCondition condition, double intensity, const QSizeF& size) {
    const int count = weatherParticleCount(condition, intensity);
    // Rain, showers and thunderstorm share one count, so a change between them at the same
    // intensity keeps the drops where they are. A new size rebuilds and returns true even when the
    // count is 0.
    if (m_particles.size() == count && size == m_canvasSize) return false;
    m_canvasSize = size;
    m_particles.clear();
    m_particles.reserve(count);
    for (int i = 0; i < count; ++i)
        m_particles << weatherCreateParticle(condition, m_canvasSize, m_random);
    return true;
}

void WeatherParticleField::step(const QSizeF& size) {
    const double w = size.width();
    const double h = size.height();
    for (WeatherParticle& p : m_particles) {
        // A drop at 600 px/s falls 600 * 0.016 = 9.6 px per call.
        p.y += p.speed * kStepSeconds;
        p.x += p.drift * kStepSeconds;
        if (p.y > h) {
            // The point (x, y) is a streak's upper end, so starting one length above the edge lets
            // it slide into view. Snow and fog have length 0 and restart on the edge itself.
            p.y = -p.length;
            p.x = m_random() * w;
        }
        if (p.x > w + kWrapMargin) p.x = -kWrapMargin;
        // The strict comparison keeps this line from undoing the one before: a particle just put
        // at -20 is not below -20.
        if (p.x < -kWrapMargin) p.x = w + kWrapMargin;
    }
}

// The blur is the same for each disc, so the radius alone can be the key. The reference points
// into the hash and may dangle after the next insert, so use it before asking for another radius.
const QImage& WeatherParticleField::fogSprite(int radius) {
    auto it = m_fogSprites.find(radius);
    if (it == m_fogSprites.end())
        it = m_fogSprites.insert(radius, weatherBlurredDisc(radius, Qt::white, kFogBlurSigma));
    return *it;
}

void WeatherParticleField::paint(QPainter& painter, WeatherCondition condition) {
    const WeatherParticleKind kind = weatherParticleKind(condition);
    if (kind == WeatherParticleKind::none || m_particles.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (kind) {
        case WeatherParticleKind::rain: {
            QPen pen(Qt::white, kRainStreakWidth, Qt::SolidLine, Qt::RoundCap);
            for (const WeatherParticle& p : m_particles) {
                QColor colour(Qt::white);
                colour.setAlphaF(std::clamp(p.opacity, 0.0, 1.0));
                pen.setColor(colour);
                painter.setPen(pen);
                // The tilt is measured from the vertical: length 20 at 0.2 radians ends about 4 px
                // to the right and 19.6 px down.
                painter.drawLine(QPointF(p.x, p.y), QPointF(p.x + std::sin(p.tilt) * p.length,
                                                            p.y + std::cos(p.tilt) * p.length));
            }
            break;
        }
        case WeatherParticleKind::snow:
            painter.setPen(Qt::NoPen);
            for (const WeatherParticle& p : m_particles) {
                QColor colour(Qt::white);
                colour.setAlphaF(std::clamp(p.opacity, 0.0, 1.0));
                painter.setBrush(colour);
                painter.drawEllipse(QPointF(p.x, p.y), p.radius, p.radius);
            }
            break;
        case WeatherParticleKind::fog:
            for (const WeatherParticle& p : m_particles) {
                const QImage& sprite = fogSprite(std::max(1, int(std::lround(p.radius))));
                // The cached sprite is plain white, so each puff's strength comes from the
                // painter. This replaces the previous puff's opacity rather than multiplying it.
                painter.setOpacity(std::clamp(p.opacity, 0.0, 1.0));
                // Centred by the image's own size, which need not equal twice the radius.
                painter.drawImage(QPointF(p.x - sprite.width() / 2.0, p.y - sprite.height() / 2.0),
                                  sprite);
            }
            break;
        case WeatherParticleKind::none:
            break;
    }
    painter.restore();
}
