/*
 * Paints the weather page's background from back to front: a four-colour sky gradient, a
 * translucent hill and a faint landmark silhouette. paintWeatherScene is where the parts meet: the
 * condition and day flag choose a palette, the country code chooses a landmark, and both shapes
 * are computed from the scene's size on each call. The palette links the layers, since its last
 * colour also tints the hill and its second the landmark. Of all this, the time value t moves just
 * one gradient stop. Nothing is kept between calls except constant lookup tables.
 */
#include "widgets/weather/weather_scene.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QtMath>

namespace {

// Each palette runs from the top of the sky to the bottom and gets lighter on the way. The leading
// FF is the alpha, which fromRgba keeps; without it the sky would be transparent.
constexpr WeatherPalette kSceneClearDay{0xFF2C5F8A, 0xFF4B8BB5, 0xFF7BB3D9, 0xFFB8D8ED};
constexpr WeatherPalette kSceneClearNight{0xFF0F172A, 0xFF1E293B, 0xFF334155, 0xFF475569};
constexpr WeatherPalette kScenePartlyCloudy{0xFF3D5E80, 0xFF5C7D9E, 0xFF8BA4BF, 0xFFBCC7D6};
constexpr WeatherPalette kSceneOvercast{0xFF4A5568, 0xFF697584, 0xFF909BA6, 0xFFBEC4CB};
constexpr WeatherPalette kSceneFog{0xFF7F8C96, 0xFF99A5AF, 0xFFB8C0C8, 0xFFD4D9DE};
constexpr WeatherPalette kSceneRain{0xFF2D3A48, 0xFF445361, 0xFF657180, 0xFF8E98A5};
constexpr WeatherPalette kSceneSnow{0xFF8495A5, 0xFFA5B4C2, 0xFFC8D3DD, 0xFFE4E9F0};
constexpr WeatherPalette kSceneStorm{0xFF1A1D3A, 0xFF2A3055, 0xFF3F4570, 0xFF515880};

constexpr double kSceneHillOpacity = 0.35;
constexpr double kSceneLandmarkOpacity = 0.22;
constexpr double kSceneLandmarkStroke = 2.5;

// Places a landmark's points: (a, b) is a·H right of the centre and b·H
// above the base line.
struct LandmarkFrame {
    double c;  // centre x
    double b;  // base line y
    double h;  // the landmark's unit
    // Screen y grows downwards, so heights are subtracted from the base line.
    QPointF at(double a, double up) const { return {c + a * h, b - up * h}; }
    // A point whose height is given in pixels.
    QPointF atPx(double a, double upPx) const { return {c + a * h, b - upPx}; }
    // The point (a, up) is the box's centre, not a corner. A box at height 0.46 that is 0.85 tall
    // reaches from 0.035 to 0.885 units above the base line.
    QRectF box(double a, double up, double w, double v) const {
        const QPointF centre = at(a, up);
        return {centre.x() - w * h / 2, centre.y() - v * h / 2, w * h, v * h};
    }
    // A box whose centre sits `upPx` above the base line, `w`·H wide and
    // `vPx` high.
    QRectF baseBox(double upPx, double w, double vPx) const {
        return {c - w * h / 2, b - upPx - vPx / 2, w * h, vPx};
    }
};

void landmarkPolygon(QPainterPath& path, std::initializer_list<QPointF> points) {
    QPolygonF polygon(points);
    // addPolygon leaves the outline open; closing it joins the last point to the first and ends
    // the subpath before the next part is added.
    path.addPolygon(polygon);
    path.closeSubpath();
}

void landmarkRounded(QPainterPath& path, const QRectF& rect, double radius) {
    // The radius is in pixels, so corners keep their size while the landmark grows with the scene.
    path.addRoundedRect(rect, radius, radius);
}

}  // namespace

WeatherPalette weatherScenePalette(WeatherCondition condition, bool isDay) {
    switch (condition) {
        case WeatherCondition::clearSky:
        case WeatherCondition::mainlyClear:
            // Day and night differ for these two conditions alone; the other palettes serve both.
            return isDay ? kSceneClearDay : kSceneClearNight;
        case WeatherCondition::partlyCloudy:
            return kScenePartlyCloudy;
        case WeatherCondition::overcast:
            return kSceneOvercast;
        case WeatherCondition::fog:
            return kSceneFog;
        case WeatherCondition::drizzle:
        case WeatherCondition::rain:
        case WeatherCondition::rainShowers:
            return kSceneRain;
        case WeatherCondition::snow:
            return kSceneSnow;
        case WeatherCondition::thunderstorm:
            return kSceneStorm;
        // Leaves the switch for the clear day palette below, whatever isDay says. With no default
        // label, a compiler that checks switches can point out a condition that was not listed.
        case WeatherCondition::unknown:
            break;
    }
    return kSceneClearDay;
}

std::array<double, 4> weatherSkyStops(double t) {
    // The second stop swings between 0.37 and 0.53: it is 0.45 at t = 0, 0.53 at 0.25 and 0.37 at
    // 0.75. It has the same place at t = 0 and t = 1, so a repeating drift shows no jump, and it
    // stays between its neighbours, which keeps the stops in rising order.
    return {0.0, 0.45 + 0.08 * std::sin(2 * M_PI * t), 0.85, 1.0};
}

QPainterPath weatherHillPath(const QSizeF& size) {
    const double w = size.width();
    const double h = size.height();
    // The mean ground line; the offsets around it are pixels and do not scale. In a scene 800 px
    // high it lies at 544, so the hill meets the left edge at 552 and the right edge at 540.
    const double g = 0.68 * h;
    QPainterPath path;
    path.moveTo(0, g + 8);
    path.quadTo(0.3 * w, g - 12, 0.5 * w, g + 4);
    // This control point mirrors the previous one about the joint at (0.5 w, g + 4): 0.2 w further
    // right and 16 px lower. That gives both curves the same slope there; moving one point alone
    // puts a kink in the hill.
    path.quadTo(0.7 * w, g + 20, w, g - 4);
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.closeSubpath();
    return path;
}

WeatherLandmark weatherLandmarkFor(const QString& countryCode) {
    // Lets "fr" find the same entry as "FR". Codes without an entry, the empty string included,
    // get the tower.
    const QString code = countryCode.toUpper();
    static const QHash<QString, WeatherLandmark> byCode{
        {QStringLiteral("FR"), WeatherLandmark::eiffel},
        {QStringLiteral("GB"), WeatherLandmark::bigBen},
        {QStringLiteral("GR"), WeatherLandmark::columns},
        {QStringLiteral("IT"), WeatherLandmark::colosseum},
        {QStringLiteral("ES"), WeatherLandmark::spires},
        {QStringLiteral("JP"), WeatherLandmark::fuji},
        {QStringLiteral("US"), WeatherLandmark::liberty},
        {QStringLiteral("IN"), WeatherLandmark::taj},
        {QStringLiteral("EG"), WeatherLandmark::pyramid},
        {QStringLiteral("AU"), WeatherLandmark::shells},
        {QStringLiteral("BR"), WeatherLandmark::redeemer},
        {QStringLiteral("DE"), WeatherLandmark::gate},
        {QStringLiteral("NL"), WeatherLandmark::mill},
        {QStringLiteral("RU"), WeatherLandmark::domes},
    };
    return byCode.value(code, WeatherLandmark::tower);
}

WeatherLandmarkShape weatherLandmarkShape(WeatherLandmark landmark, const QSizeF& size) {
    // Each landmark's unit as a share of the scene's height, indexed by the enum's value without a
    // range check. A new landmark needs its entry at the matching position and a larger array. An
    // entry of 0.18 in a scene 800 px high makes the unit 144 px.
    static const std::array<double, 15> unitOf{0.18, 0.17, 0.14, 0.15, 0.16, 0.18, 0.16, 0.15,
                                               0.17, 0.14, 0.15, 0.12, 0.15, 0.14, 0.13};
    const LandmarkFrame f{0.5 * size.width(), 0.675 * size.height(),
                          unitOf[size_t(landmark)] * size.height()};
    WeatherLandmarkShape shape;
    QPainterPath& p = shape.fill;
    // Parts of one landmark may overlap, as the two boxes of bigBen do. The default odd-even rule
    // would cut a hole where they cross; this rule merges them, and filling them as one path keeps
    // the translucent ink even.
    p.setFillRule(Qt::WindingFill);
    switch (landmark) {
        case WeatherLandmark::eiffel: {
            // Scales the widths but not the heights: the feet stand 1.5 * 0.28 = 0.42 units either
            // side of the centre.
            const double q = 0.28;
            landmarkPolygon(
                p, {f.at(-1.5 * q, 0), f.at(-0.4 * q, 0.42), f.at(-0.18 * q, 0.72), f.at(0, 1),
                    f.at(0.18 * q, 0.72), f.at(0.4 * q, 0.42), f.at(1.5 * q, 0)});
            break;
        }
        case WeatherLandmark::bigBen:
            landmarkRounded(p, f.box(0, 0.46, 0.18, 0.85), 3);
            landmarkRounded(p, f.box(0, 0.78, 0.16, 0.2), 2);
            break;
        case WeatherLandmark::columns: {
            // Lower edge of the gable, which juts out 6 px beyond 0.35 units on both sides. The
            // five columns below are centred from -0.28 to 0.28, 0.14 apart.
            const double y = f.b - 0.65 * f.h;
            landmarkPolygon(p, {QPointF(f.c - 0.35 * f.h - 6, y), QPointF(f.c + 0.35 * f.h + 6, y),
                                f.at(0, 1)});
            for (int i = 0; i < 5; ++i)
                landmarkRounded(p, f.box(-0.35 + (i + 0.5) * 0.14, 0.3, 0.042, 0.55), 1);
            break;
        }
        case WeatherLandmark::colosseum:
            landmarkRounded(p, f.box(0, 0.45, 0.6, 0.8), 5);
            // Open strokes have no area to fill, so they are kept apart from the path and drawn
            // with a pen.
            shape.lines << QLineF(f.at(-0.2, 0.85), f.at(0.1, 0.78));
            break;
        case WeatherLandmark::spires: {
            landmarkRounded(p, f.box(0, 0.25, 0.55, 0.4), 2);
            // Measured from the top of the block at 0.45, so the middle spire ends at 1.3 units.
            // The unit is a scale, not an upper limit.
            const double heights[] = {0.55, 0.7, 0.85, 0.7, 0.55};
            for (int i = 0; i < 5; ++i) {
                const double a = (i - 2) * 0.12;
                landmarkPolygon(
                    p, {f.at(a - 0.045, 0.45), f.at(a + 0.045, 0.45), f.at(a, 0.45 + heights[i])});
            }
            break;
        }
        case WeatherLandmark::fuji:
            landmarkPolygon(p, {f.at(-0.65, 0), f.at(0, 1), f.at(0.65, 0)});
            break;
        case WeatherLandmark::liberty:
            // The plinth covers 0 to 16 px above the base line, and the figure starts at exactly
            // 16 px through atPx. Both use pixels so that they touch at any scene size; change
            // them together. The redeemer does the same with 12 px.
            landmarkRounded(p, f.baseBox(8, 0.22, 16), 2);
            landmarkPolygon(
                p, {f.atPx(-0.04, 16), f.at(-0.05, 0.75), f.at(0.05, 0.75), f.atPx(0.04, 16)});
            shape.lines << QLineF(f.at(0, 0.55), f.at(0.12, 0.62));
            break;
        case WeatherLandmark::taj: {
            landmarkRounded(p, f.baseBox(8, 0.8, 14), 2);
            const double r = 0.18 * f.h;
            p.addEllipse(f.at(0, 0.35), r, r);
            landmarkRounded(p, f.box(0, 0.5, 0.32, 0.4), 2);
            break;
        }
        case WeatherLandmark::pyramid:
            landmarkPolygon(p, {f.at(-0.45, 0), f.at(0, 1), f.at(0.45, 0)});
            break;
        case WeatherLandmark::shells:
            landmarkRounded(p, f.baseBox(8, 0.7, 16), 2);
            for (int i = 0; i < 3; ++i) {
                // Centres at -0.14, 0 and 0.14 with half a width of 0.07 make neighbouring shells
                // meet at their feet. The uneven control points make each one lean.
                const double a = (i - 1) * 0.14;
                QPainterPath shell;
                shell.moveTo(f.atPx(a - 0.07, 16));
                shell.cubicTo(f.at(a - 0.09, 0.35), f.at(a, 0.65), f.atPx(a + 0.07, 16));
                shell.closeSubpath();
                p.addPath(shell);
            }
            break;
        case WeatherLandmark::redeemer:
            landmarkRounded(p, f.baseBox(6, 0.18, 12), 2);
            landmarkPolygon(
                p, {f.atPx(-0.04, 12), f.at(-0.05, 0.6), f.at(0.05, 0.6), f.atPx(0.04, 12)});
            shape.lines << QLineF(f.at(0, 0.52), f.at(-0.14, 0.45))
                        << QLineF(f.at(0, 0.52), f.at(0.14, 0.45));
            break;
        case WeatherLandmark::gate: {
            for (int i = 0; i < 5; ++i)
                landmarkRounded(p, f.box(-0.55 + 0.27 * (i + 0.5), 0.5, 0.06, 0.8), 1);
            const QPointF top = f.at(0, 1);
            // The beam is 8 px thick at every size, while its length follows the unit.
            landmarkRounded(p, QRectF(top.x() - 0.6 * f.h, top.y() - 4, 1.2 * f.h, 8), 2);
            break;
        }
        case WeatherLandmark::mill:
            landmarkPolygon(p,
                            {f.at(-0.08, 0), f.at(-0.04, 0.78), f.at(0.04, 0.78), f.at(0.08, 0)});
            landmarkPolygon(p, {f.at(-0.05, 0.78), f.at(0.05, 0.78), f.at(0, 0.92)});
            break;
        case WeatherLandmark::domes:
            p.addEllipse(f.at(0, 0.6), 0.14 * f.h, 0.14 * f.h);
            p.addEllipse(f.at(-0.18, 0.5), 0.1 * f.h, 0.1 * f.h);
            p.addEllipse(f.at(0.18, 0.5), 0.1 * f.h, 0.1 * f.h);
            landmarkRounded(p, f.box(0, 0.2, 0.4, 0.3), 2);
            break;
        case WeatherLandmark::tower:
            landmarkRounded(p, f.box(0, 0.4, 0.22, 0.65), 2);
            // The three blocks reach from 0.68 to 0.76 units and the shaft ends at 0.725, so they
            // sink into it and stand out by 0.035.
            for (int i = 0; i < 3; ++i)
                landmarkRounded(p, f.box((i - 1) * 0.07, 0.72, 0.05, 0.08), 1);
            break;
    }
    return shape;
}

void paintWeatherScene(QPainter& painter, const QSizeF& size, const QString& countryCode,
                       WeatherCondition condition, bool isDay, double t) {
    // Covers a width or height of zero or less, and leaves before save so that save and restore
    // stay paired.
    if (size.isEmpty()) return;
    const WeatherPalette palette = weatherScenePalette(condition, isDay);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    QLinearGradient sky(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, size.height()));
    const auto stops = weatherSkyStops(t);
    // Stop i takes colour i, so the palette and the stops must have the same length.
    for (size_t i = 0; i < stops.size(); ++i)
        sky.setColorAt(stops[i], QColor::fromRgba(palette[i]));
    painter.fillRect(QRectF(QPointF(0, 0), size), sky);

    // The same colour as the sky's lowest stop, so the hill melts into the sky at the bottom edge
    // and shows most along its crest.
    QColor hill = QColor::fromRgba(palette[3]);
    hill.setAlphaF(kSceneHillOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hill);
    painter.drawPath(weatherHillPath(size));

    QColor ink = QColor::fromRgba(palette[1]);
    ink.setAlphaF(kSceneLandmarkOpacity);
    const WeatherLandmarkShape landmark =
        weatherLandmarkShape(weatherLandmarkFor(countryCode), size);
    // The pen is still off from the hill, so the silhouette is filled without an outline.
    painter.setBrush(ink);
    painter.drawPath(landmark.fill);
    if (!landmark.lines.isEmpty()) {
        painter.setBrush(Qt::NoBrush);
        // The stroke stays 2.5 px wide at any size. It is laid over the filled shape in the same
        // translucent ink, so a line that crosses the fill looks darker there.
        painter.setPen(QPen(ink, kSceneLandmarkStroke, Qt::SolidLine, Qt::RoundCap));
        painter.drawLines(landmark.lines);
    }
    painter.restore();
}
