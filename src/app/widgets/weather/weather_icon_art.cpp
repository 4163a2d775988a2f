/*
 * Draws one frame of the weather icon from vector shapes and a few cached blurred images. paint()
 * picks a scene by condition and hands it a centre and a radius derived from the icon's width;
 * rain, snow and storm scenes first draw a cloud, then the particles that the free functions
 * compute for the same size and loop value. The animation has no state of its own: positions
 * follow from t and the random source, and only the sprite cache outlives a frame. The helpers
 * change pen, brush and opacity freely, because paint() saves and restores the painter around
 * them.
 */
#include "widgets/weather/weather_icon_art.h"

#include "widgets/weather/weather_sprites.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kIconTwoPi = 2 * M_PI;
// The blur widths are constants that do not scale with the icon, so the sprite keys need to name
// only the shape and its size.
constexpr double kIconCloudShadowSigma = 6;
constexpr double kIconFogSigma = 10;
constexpr double kIconGlowSigma = 14;

QColor iconColour(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}

// The result is at least 0 even for negative input: -0.25 gives 0.75.
double iconFract(double v) {
    return v - std::floor(v);
}

QPointF iconCentre(const QSizeF& size) {
    return {size.width() / 2, size.height() / 2};
}

// The scenes' base length comes from the width alone: an icon 100 wide works with 38, whatever its
// height.
double iconUnit(const QSizeF& size) {
    return 0.38 * size.width();
}

// Leaves the painter without a pen and with this brush set; callers that draw outlines afterwards
// must set a pen again.
void iconDisc(QPainter& p, QPointF centre, double radius, const QBrush& brush) {
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawEllipse(centre, radius, radius);
}

}  // namespace

int weatherIconLoopMs(WeatherCondition condition) {
    switch (condition) {
        case WeatherCondition::clearSky:
        case WeatherCondition::mainlyClear:
            return 4000;
        case WeatherCondition::snow:
            return 5000;
        case WeatherCondition::thunderstorm:
            return 2000;
        default:
            return 3000;
    }
}

double weatherThunderFlash(double t) {
    // At a loop of 2000 ms one cycle lasts 800 ms and its flash 96 ms. The cycles begin at t = 0,
    // 0.4 and 0.8, and the last is cut off half way, long after its flash has faded. As an
    // example, t = 0.01 gives p = 0.025 and a strength of about 0.42.
    const double p = iconFract(2.5 * t);
    if (p < 0.06) return p / 0.06;
    if (p < 0.08) return 1;
    if (p < 0.12) return 1 - (p - 0.08) / 0.04;
    return 0;
}

QList<WeatherIconDrop> weatherIconRainDrops(const QSizeF& size, double t, bool drizzle,
                                            const WeatherRandom& random) {
    const QPointF c = iconCentre(size);
    const double r = iconUnit(size);
    const int n = drizzle ? 14 : 22;
    QList<WeatherIconDrop> drops;
    for (int i = 0; i < n; ++i) {
        // The index staggers the drops by 0.13 of a fall and the random factor changes their
        // speed. Drop 3 at t = 0 has fallen 0.39 of the way, or 0.546 r. The random number is
        // drawn before the visibility test, so hidden drops use one up too.
        const double fall = iconFract((0.7 + 0.6 * random()) * t + 0.13 * i) * 1.4 * r;
        const double y = c.y() + 0.1 * r + fall - 0.7 * r;
        // The fall starts 0.6 r above the centre, so a drop shows once it has covered a quarter of
        // its way. The comparison is written so that a NaN is skipped as well.
        if (!(y > c.y() - 0.25 * r)) continue;
        const double x =
            c.x() + (double(i) / (n - 1) - 0.5) * 1.6 * r + 0.08 * r * std::sin(i + 3 * t);
        // The line leans 2 px to the left at any icon size, while its length grows with r. Opacity
        // falls from about 0.6 where the drop appears to 0 at the end of its way, so its return to
        // the top is not seen.
        drops << WeatherIconDrop{{x, y}, {x - 2, y + 0.12 * r}, 0.8 * (1 - fall / (1.4 * r))};
    }
    return drops;
}

QList<WeatherIconDrop> weatherIconStormDrops(const QSizeF& size, double t,
                                             const WeatherRandom& random) {
    const QPointF c = iconCentre(size);
    const double r = iconUnit(size);
    QList<WeatherIconDrop> drops;
    for (int i = 0; i < 16; ++i) {
        // Same scheme as the rain, with a shorter way of 1.2 r that starts 0.45 r above the
        // centre. A drop again shows after a quarter of it, at an opacity of about 0.525.
        const double fall = iconFract((0.8 + 0.5 * random()) * t + 0.1 * i) * 1.2 * r;
        const double y = c.y() + 0.15 * r + fall - 0.6 * r;
        if (!(y > c.y() - 0.15 * r)) continue;
        const double x = c.x() + (i / 15.0 - 0.5) * 1.5 * r;
        drops << WeatherIconDrop{{x, y}, {x - 2, y + 0.1 * r}, 0.7 * (1 - fall / (1.2 * r))};
    }
    return drops;
}

QList<WeatherIconFlake> weatherIconFlakes(const QSizeF& size, double t,
                                          const WeatherRandom& random) {
    const QPointF c = iconCentre(size);
    const double r = iconUnit(size);
    QList<WeatherIconFlake> flakes;
    for (int i = 0; i < 18; ++i) {
        // The phase is the share of the fall done, from 0.65 r above the centre to 0.85 r below
        // it. Flakes show from a phase of 0.3, with an opacity of about 0.63 that runs out at the
        // bottom.
        const double phase = iconFract((0.4 + 0.4 * random()) * t + 0.09 * i);
        const double y = c.y() + 0.05 * r + phase * 1.5 * r - 0.7 * r;
        if (!(y > c.y() - 0.2 * r)) continue;
        const double x =
            c.x() + (i / 17.0 - 0.5) * 1.8 * r + 0.1 * r * std::sin(0.8 * i + 3 * M_PI * t);
        // Drawn only for flakes that show, so a frame takes between 18 and 36 random numbers. The
        // size is picked anew each frame and does not belong to a particular flake.
        const double radius = 2.5 + 2.5 * random();
        flakes << WeatherIconFlake{{x, y}, radius, std::clamp(0.9 * (1 - phase), 0.0, 0.9)};
    }
    return flakes;
}

WeatherIconArt::WeatherIconArt(WeatherRandom random) : m_random(std::move(random)) {}

// Runs `make` only when the key is missing and keeps the image for the life of this object. The
// key must therefore name everything that alters the picture. The reference points into the hash,
// so use it before the next call, which may insert and move the entries.
const QImage& WeatherIconArt::sprite(const QString& key, const std::function<QImage()>& make) {
    auto it = m_sprites.find(key);
    if (it == m_sprites.end()) it = m_sprites.insert(key, make());
    return *it;
}

void WeatherIconArt::paint(QPainter& painter, const QSizeF& size, WeatherCondition condition,
                           bool isDay, double t) {
    // An empty size would make the radius 0, and the particle functions divide by it.
    if (size.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = iconCentre(size);
    const double r = iconUnit(size);
    switch (condition) {
        // An unknown condition is drawn as clear weather, by day or night.
        case WeatherCondition::clearSky:
        case WeatherCondition::mainlyClear:
        case WeatherCondition::unknown:
            if (isDay)
                drawSun(painter, c, r, t);
            else
                drawMoon(painter, c, r, t);
            break;
        // The sun or moon goes to the upper right at about half size. The cloud is painted second,
        // lower left, so that it covers part of it.
        case WeatherCondition::partlyCloudy:
            if (isDay)
                drawSun(painter, c + QPointF(0.3 * r, -0.2 * r), 0.55 * r, t);
            else
                drawMoon(painter, c + QPointF(0.3 * r, -0.2 * r), 0.55 * r, t);
            drawCloud(painter, c + QPointF(-0.15 * r, 0.2 * r), 0.7 * r, 0, t);
            break;
        case WeatherCondition::overcast:
            // The clouds step from upper left to lower right, with scales of 0.55, 0.60 and 0.65
            // r, and each later one overlaps the one before. The index inside the sine keeps them
            // from swaying in step.
            for (int i = 0; i < 3; ++i) {
                const QPointF at(
                    c.x() + (i - 1) * 0.6 * r + 0.08 * r * std::sin(2 * i + kIconTwoPi * t),
                    c.y() + (i - 1) * 0.3 * r);
                drawCloud(painter, at, (0.55 + 0.05 * i) * r, 0.15 * i, t);
            }
            break;
        case WeatherCondition::fog:
            drawFog(painter, size, t);
            break;
        case WeatherCondition::drizzle:
            drawRain(painter, size, t, true);
            break;
        case WeatherCondition::rain:
        case WeatherCondition::rainShowers:
            drawRain(painter, size, t, false);
            break;
        case WeatherCondition::snow:
            drawSnow(painter, size, t);
            break;
        case WeatherCondition::thunderstorm:
            drawThunder(painter, size, t);
            break;
    }
    painter.restore();
}

// Painted from back to front: glow, disc, rays, highlight. `s` is the disc's radius; the glow
// breathes between 1.36 and 1.84 times that.
void WeatherIconArt::drawSun(QPainter& p, QPointF c, double s, double t) {
    const double pulse = 1 + 0.15 * std::sin(kIconTwoPi * t);
    QRadialGradient glow(c, 1.6 * s * pulse);
    glow.setColorAt(0, iconColour(0xFFFFD54F, 0.4));
    // The outer stop has no opacity, so the glow fades out without a visible rim.
    glow.setColorAt(1, iconColour(0xFFFF8F00, 0));
    iconDisc(p, c, 1.6 * s * pulse, glow);

    QRadialGradient disc(c, s);
    disc.setColorAt(0, QColor::fromRgba(0xFFFFF9C4));
    disc.setColorAt(0.35, QColor::fromRgba(0xFFFFEB3B));
    disc.setColorAt(0.7, QColor::fromRgba(0xFFFFC107));
    disc.setColorAt(1, QColor::fromRgba(0xFFFF8F00));
    iconDisc(p, c, s, disc);

    QPainterPath rays;
    for (int i = 0; i < 12; ++i) {
        // The crown makes one full turn per loop, so its position at t = 1 meets the one at t = 0.
        const double theta = kIconTwoPi * i / 12 + kIconTwoPi * t;
        const double base = 1.05 * s;
        // The tips move between 1.3 and 1.5 s, twice per loop, with the index shifting each ray's
        // beat. The base at 1.05 s leaves a small gap around the disc.
        const double tip = base + 0.35 * s + 0.1 * s * std::sin(i + 4 * M_PI * t);
        const auto polar = [&](double angle, double dist) {
            return c + QPointF(std::cos(angle) * dist, std::sin(angle) * dist);
        };
        QPolygonF ray{polar(theta - 0.06, base), polar(theta, tip), polar(theta + 0.06, base)};
        rays.addPolygon(ray);
        rays.closeSubpath();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(iconColour(0xFFFFB300, 0.35));
    p.drawPath(rays);

    QRadialGradient highlight(c, 0.35 * s);
    highlight.setColorAt(0, iconColour(0xFFFFFFFF, 0.6));
    highlight.setColorAt(1, iconColour(0xFFFFFFFF, 0));
    iconDisc(p, c, 0.35 * s, highlight);
}

// Works like the sun with a calmer pulse of 4 %, and gets its crescent by darkening part of a full
// disc.
void WeatherIconArt::drawMoon(QPainter& p, QPointF c, double s, double t) {
    const double pulse = 1 + 0.04 * std::sin(kIconTwoPi * t);
    QRadialGradient glow(c, 1.5 * s * pulse);
    glow.setColorAt(0, iconColour(0xFFE8EAF6, 0.35));
    glow.setColorAt(1, iconColour(0xFF7986CB, 0));
    // The glow is cut at 90 % of its gradient's radius, where its opacity is still about 0.035.
    iconDisc(p, c, 1.35 * s * pulse, glow);

    QRadialGradient disc(c, s);
    disc.setColorAt(0, QColor::fromRgba(0xFFF5F5F5));
    disc.setColorAt(0.55, QColor::fromRgba(0xFFE0E0E0));
    disc.setColorAt(1, QColor::fromRgba(0xFFB0BEC5));
    iconDisc(p, c, s, disc);
    // The crescent's shadow stays on the disc: beyond it, it would darken
    // the sky into a blue blob.
    QPainterPath face;
    face.addEllipse(c, s, s);
    // The clip is combined with the one the caller may have set, and the inner save and restore
    // lift it again before anything else is drawn.
    p.save();
    p.setClipPath(face, Qt::IntersectClip);
    // This disc reaches about 1.25 s from the moon's centre, so the clip is what trims it. Its
    // left edge lies 0.4 s left of the centre, which leaves the bright crescent on that side.
    iconDisc(p, c + QPointF(0.42 * s, -0.08 * s), 0.82 * s, iconColour(0xFF1A237E, 0.55));
    iconDisc(p, c + QPointF(-0.25 * s, 0.1 * s), 0.12 * s, iconColour(0xFF90A4AE, 0.25));
    iconDisc(p, c + QPointF(-0.05 * s, -0.2 * s), 0.08 * s, iconColour(0xFF90A4AE, 0.25));
    p.restore();
}

// `s` scales the whole cloud and `phase` offsets its sideways sway of 0.1 s. The opacity is set
// outright and left at 1, so a caller that wants another opacity must set it after this call.
void WeatherIconArt::drawCloud(QPainter& p, QPointF c, double s, double phase, double t) {
    const double x = c.x() + 0.1 * s * std::sin(kIconTwoPi * t + phase);
    const double y = c.y();
    struct Puff {
        double dx, dy, radius;
    };
    const Puff shadows[] = {{0.3, 0.15, 0.5}, {-0.2, 0.1, 0.45}, {0, -0.05, 0.5}};
    for (const Puff& puff : shadows) {
        const double radius = puff.radius * s;
        // Radii are keyed in quarter pixels: 13.3 px becomes 53. Close sizes share an image, and
        // so do the two puffs of equal radius here.
        const QString key = QStringLiteral("shadow:%1").arg(int(std::lround(radius * 4)));
        const QImage& image = sprite(key, [radius] {
            return weatherBlurredDisc(radius, QColor::fromRgba(0xFF455A64), kIconCloudShadowSigma);
        });
        p.setOpacity(0.15);
        // Centring by the image's own size puts the disc in place however much margin the blur
        // needs.
        p.drawImage(
            QPointF(x + puff.dx * s - image.width() / 2.0, y + puff.dy * s - image.height() / 2.0),
            image);
    }
    p.setOpacity(1);

    const Puff body[] = {{0.3, 0.1, 0.5},
                         {-0.2, 0.05, 0.42},
                         {0, -0.1, 0.48},
                         {0.05, 0.05, 0.52},
                         {-0.05, -0.15, 0.4}};
    QPainterPath puffs;
    // The puffs overlap; the default odd-even rule would leave holes where two of them meet. As a
    // single path they are also filled once, so the translucent fill does not build up in the
    // overlaps.
    puffs.setFillRule(Qt::WindingFill);
    for (const Puff& puff : body)
        puffs.addEllipse(QPointF(x + puff.dx * s, y + puff.dy * s), puff.radius * s,
                         puff.radius * s);
    // The gradient is centred on the resting place, not on the swaying x, so the shading stays
    // still while the outline moves through it.
    QRadialGradient fill(c, s);
    fill.setColorAt(0, iconColour(0xFFFFFFFF, 0.95));
    fill.setColorAt(1, iconColour(0xFFB0BEC5, 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(puffs);
    iconDisc(p, QPointF(x - 0.05 * s, y - 0.15 * s), 0.25 * s, iconColour(0xFFFFFFFF, 0.5));
}

void WeatherIconArt::drawRain(QPainter& p, const QSizeF& size, double t, bool drizzle) {
    const QPointF c = iconCentre(size);
    const double r = iconUnit(size);
    // The cloud comes first, so drops that overlap its lower edge are drawn over it.
    drawCloud(p, c + QPointF(0, -0.35 * r), 0.7 * r, 0, t);
    QPen pen(QColor::fromRgba(0xFF42A5F5), 2, Qt::SolidLine, Qt::RoundCap);
    for (const WeatherIconDrop& drop : weatherIconRainDrops(size, t, drizzle, m_random)) {
        pen.setColor(iconColour(0xFF42A5F5, drop.opacity));
        p.setPen(pen);
        p.drawLine(drop.from, drop.to);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(iconColour(0xFF64B5F6, 0.3));
    // Six spots in a row half a radius below the centre, swaying and swelling out of step. Their
    // radius stays between 0.5 and 3.5 px and so never turns negative.
    for (int i = 0; i < 6; ++i) {
        const QPointF at(c.x() - 0.6 * r + (i / 5.0) * 1.2 * r + 0.15 * r * std::sin(5 * t + i),
                         c.y() + 0.5 * r);
        const double radius = 2 + 1.5 * std::sin(i + 8 * t);
        p.drawEllipse(at, radius, radius);
    }
}

// Flakes are drawn over the cloud, as bare white discs whose opacity alone tells how far they have
// fallen.
void WeatherIconArt::drawSnow(QPainter& p, const QSizeF& size, double t) {
    const QPointF c = iconCentre(size);
    const double r = iconUnit(size);
    drawCloud(p, c + QPointF(0, -0.3 * r), 0.7 * r, 0, t);
    p.setPen(Qt::NoPen);
    for (const WeatherIconFlake& flake : weatherIconFlakes(size, t, m_random)) {
        p.setBrush(iconColour(0xFFFFFFFF, flake.opacity));
        p.drawEllipse(flake.centre, flake.radius, flake.radius);
    }
}

void WeatherIconArt::drawFog(QPainter& p, const QSizeF& size, double t) {
    const QPointF c = iconCentre(size);
    const double r = iconUnit(size);
    const QSizeF band(2 * r, 0.25 * r);
    // Both sides go into the key in quarter pixels: an icon 100 wide has a band of 76 by 9.5 and
    // the key fog:304x38.
    const QString key = QStringLiteral("fog:%1x%2")
                            .arg(int(std::lround(band.width() * 4)))
                            .arg(int(std::lround(band.height() * 4)));
    const QImage& image = sprite(
        key, [band] { return weatherBlurredRoundedRect(band, 20, Qt::white, kIconFogSigma); });
    // One image serves all five bands. They lie 0.28 r apart around the centre, and the index in
    // both sines makes them drift and fade separately, with opacities from 0.15 to 0.45.
    for (int i = 0; i < 5; ++i) {
        const QPointF at(c.x() + 0.35 * r * std::sin(1.7 * i + kIconTwoPi * t),
                         c.y() + (i - 2) * 0.28 * r);
        p.setOpacity(std::clamp(0.3 + 0.15 * std::sin(i + kIconTwoPi * t), 0.0, 1.0));
        p.drawImage(QPointF(at.x() - image.width() / 2.0, at.y() - image.height() / 2.0), image);
    }
    p.setOpacity(1);
}

// The order is cloud, glow, bolt, rain, so the lightning appears in front of the cloud and the
// drops in front of the lightning.
void WeatherIconArt::drawThunder(QPainter& p, const QSizeF& size, double t) {
    const QPointF c = iconCentre(size);
    const double r = iconUnit(size);
    drawCloud(p, c + QPointF(0, -0.3 * r), 0.75 * r, 0, t);
    const double f = weatherThunderFlash(t);
    // Most of a loop is dark and skips all of this; the glow image is not made until the first
    // flash that is painted.
    if (f > 0.01) {
        const double radius = 0.5 * r;
        const QString key = QStringLiteral("glow:%1").arg(int(std::lround(radius * 4)));
        const QImage& glow = sprite(key, [radius] {
            return weatherBlurredDisc(radius, QColor::fromRgba(0xFFFFD600), kIconGlowSigma);
        });
        const QPointF at = c + QPointF(0, 0.05 * r);
        p.setOpacity(0.5 * f);
        p.drawImage(QPointF(at.x() - glow.width() / 2.0, at.y() - glow.height() / 2.0), glow);
        p.setOpacity(1);
        // Gives the bolt's corners as fractions of r from the icon's centre, so the shape scales
        // with the icon.
        const auto pt = [&](double a, double b) { return c + QPointF(a * r, b * r); };
        const QPolygonF bolt{pt(-0.1, -0.15), pt(0.05, 0.02), pt(-0.03, 0.02),
                             pt(0.15, 0.5),   pt(0.02, 0.1),  pt(0.1, 0.1)};
        p.setPen(Qt::NoPen);
        p.setBrush(iconColour(0xFFFFD600, f));
        p.drawPolygon(bolt);
        p.setBrush(Qt::NoBrush);
        // The fill and this outline fade with the same flash strength, the outline at 80 % of it.
        p.setPen(
            QPen(iconColour(0xFFFFFFFF, 0.8 * f), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(bolt);
    }
    QPen pen(QColor::fromRgba(0xFF64B5F6), 2, Qt::SolidLine, Qt::RoundCap);
    for (const WeatherIconDrop& drop : weatherIconStormDrops(size, t, m_random)) {
        pen.setColor(iconColour(0xFF64B5F6, drop.opacity));
        p.setPen(pen);
        p.drawLine(drop.from, drop.to);
    }
}
