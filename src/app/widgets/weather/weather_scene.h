#pragma once
// The cartoon scene at the back of the weather page: a four-colour sky whose
// second stop breathes once every 30 s, one rolling hill and a flat
// silhouette of a landmark of the user's country, all tinted by the weather
// condition (and, for clear skies, by day or night). Geometry is relative to
// the painted size; everything here is plain painting, no blur.

#include "core/weather/weather_condition.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QRgb>
#include <QSizeF>
#include <QString>

#include <array>

class QPainter;

using WeatherPalette = std::array<QRgb, 4>;

// Top to bottom. Only clear and mainly clear skies look at `isDay`; an
// unknown condition takes the clear day palette by night too.
WeatherPalette weatherScenePalette(WeatherCondition condition, bool isDay);
// The sky gradient's stops for the drift value t (0 <= t < 1): the second
// one swings between 0.37 and 0.53.
std::array<double, 4> weatherSkyStops(double t);
// The hill's closed outline for a scene of `size`.
QPainterPath weatherHillPath(const QSizeF& size);

enum class WeatherLandmark {
    eiffel,
    bigBen,
    columns,
    colosseum,
    spires,
    fuji,
    liberty,
    taj,
    pyramid,
    shells,
    redeemer,
    gate,
    mill,
    domes,
    tower,
};

// By ISO country code in any case; the tower for codes outside the set.
WeatherLandmark weatherLandmarkFor(const QString& countryCode);

// A landmark as it is drawn: filled shapes and 2.5 px strokes, in the
// scene's pixels, standing on the base line at 0.675 of the height.
struct WeatherLandmarkShape {
    QPainterPath fill;
    QList<QLineF> lines;
};
WeatherLandmarkShape weatherLandmarkShape(WeatherLandmark landmark, const QSizeF& size);

// The whole scene: sky, hill, landmark.
void paintWeatherScene(QPainter& painter, const QSizeF& size, const QString& countryCode,
                       WeatherCondition condition, bool isDay, double t);
