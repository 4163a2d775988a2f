// The weather page's art without a window: the scene's palettes, breathing
// sky, hill and landmarks; the particle field's counts, making, stepping,
// re-entry and wrap; the icon's loops, drops, flakes and lightning; the
// forecast sections' arithmetic and times. Pictures are painted into images
// and read back pixel by pixel.
#include "widgets/weather/weather_forecast_layout.h"
#include "widgets/weather/weather_icon_art.h"
#include "widgets/weather/weather_particles.h"
#include "widgets/weather/weather_scene.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using WC = WeatherCondition;

// Always the same value.
WeatherRandom artConstant(double value) {
    return [value] { return value; };
}
// The given values in turn, then again from the start.
WeatherRandom artSequence(QList<double> values) {
    // The position is shared by all copies of the function, so a copy handed to a field goes on
    // where the last call stopped. The list must not be empty, since its size is the divisor.
    auto index = std::make_shared<int>(0);
    return [values, index] { return values[(*index)++ % values.size()]; };
}

// The canvas starts opaque, so a pixel read back is the painted colour mixed with the fill and
// needs no account of alpha.
QImage artCanvas(const QSizeF& size, QRgb fill = 0xFF000000) {
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QImage artScene(const QSizeF& size, const QString& country, WC condition, bool isDay, double t) {
    QImage image = artCanvas(size);
    QPainter painter(&image);
    paintWeatherScene(painter, size, country, condition, isDay, t);
    return image;
}

::testing::AssertionResult artNear(QRgb actual, QRgb expected, int tolerance = 3) {
    // The largest difference of a single channel decides, so an error in one colour can't be
    // averaged away by the other two. Alpha is not compared.
    const int d = std::max({std::abs(qRed(actual) - qRed(expected)),
                            std::abs(qGreen(actual) - qGreen(expected)),
                            std::abs(qBlue(actual) - qBlue(expected))});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QColor(actual).name().toStdString() << " is not "
                                         << QColor(expected).name().toStdString();
}

int artBrightness(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c);
}

const QSizeF kArtScene(400, 800);

}  // namespace

TEST(WeatherScene, EachConditionPaintsItsPaletteFromTopToBottom) {
    struct Row {
        WC condition;
        bool isDay;
        QRgb top;
        QRgb second;
    };
    // Night has a palette of its own only for the clear and mainly clear sky. A partly cloudy sky
    // looks the same by day and night, and an unknown condition takes the clear day's colours even
    // at night.
    const Row rows[] = {
        {WC::clearSky, true, 0xFF2C5F8A, 0xFF4B8BB5},
        {WC::clearSky, false, 0xFF0F172A, 0xFF1E293B},
        {WC::mainlyClear, false, 0xFF0F172A, 0xFF1E293B},
        {WC::partlyCloudy, true, 0xFF3D5E80, 0xFF5C7D9E},
        {WC::partlyCloudy, false, 0xFF3D5E80, 0xFF5C7D9E},
        {WC::overcast, true, 0xFF4A5568, 0xFF697584},
        {WC::fog, true, 0xFF7F8C96, 0xFF99A5AF},
        {WC::drizzle, true, 0xFF2D3A48, 0xFF445361},
        {WC::rainShowers, true, 0xFF2D3A48, 0xFF445361},
        {WC::snow, true, 0xFF8495A5, 0xFFA5B4C2},
        {WC::thunderstorm, true, 0xFF1A1D3A, 0xFF2A3055},
        {WC::unknown, false, 0xFF2C5F8A, 0xFF4B8BB5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.condition) * 10 + row.isDay);
        // At t = 0.25 the second stop sits at 0.53 of the height.
        const QImage image = artScene(kArtScene, "XX", row.condition, row.isDay, 0.25);
        // Column 5 is far from the landmark in the middle, so the bare gradient is read.
        EXPECT_TRUE(artNear(image.pixel(5, 0), row.top));
        EXPECT_TRUE(artNear(image.pixel(5, int(0.53 * 800)), row.second));
    }
}

TEST(WeatherScene, TheSecondStopBreathesOnceEveryDrift) {
    // The three samples fit 0.45 + 0.08 * sin(2πt): the middle at 0, the lowest place on the page
    // at a quarter (0.53), the highest at three quarters (0.37).
    EXPECT_DOUBLE_EQ(weatherSkyStops(0)[1], 0.45);
    EXPECT_DOUBLE_EQ(weatherSkyStops(0.25)[1], 0.53);
    EXPECT_NEAR(weatherSkyStops(0.75)[1], 0.37, 1e-12);
    const QRgb second = weatherScenePalette(WC::overcast, true)[1];
    const QImage low = artScene(kArtScene, "XX", WC::overcast, true, 0.75);
    // At t = 0.75 the second colour sits near row 296, and the row near 424, where it was at t =
    // 0.25, must have another colour. This shows that the painter uses the moving stop.
    EXPECT_TRUE(artNear(low.pixel(5, int(0.37 * 800)), second));
    EXPECT_FALSE(artNear(low.pixel(5, int(0.53 * 800)), second));
}

TEST(WeatherScene, TheHillLightensTheGroundWhereItRises) {
    const QSizeF size(400, 800);
    const double g = 0.68 * 800;
    const QPainterPath hill = weatherHillPath(size);
    // The left end starts 8 px below G, the right end 4 px above it.
    EXPECT_FALSE(hill.contains(QPointF(2, g + 1)));
    EXPECT_TRUE(hill.contains(QPointF(398, g + 1)));
    EXPECT_TRUE(hill.contains(QPointF(200, 790)));
    const QImage image = artScene(size, "XX", WC::rain, true, 0);
    // Both pixels are in the same row, where the sky's gradient is equal, so the difference
    // between them comes from the hill alone. The 20 is a sum over three channels, about 7 for
    // each.
    const QRgb open = image.pixel(2, int(g + 1));
    const QRgb onHill = image.pixel(397, int(g + 1));
    EXPECT_GT(artBrightness(onHill), artBrightness(open) + 20);
}

TEST(WeatherScene, TheLandmarkFollowsTheCountryInAnyCase) {
    struct Row {
        const char* code;
        WeatherLandmark landmark;
    };
    // "FRA" falls back to the tower: the whole code must match, not its first two letters. An
    // empty code does the same.
    const Row rows[] = {{"FR", WeatherLandmark::eiffel},  {"fr", WeatherLandmark::eiffel},
                        {"Gb", WeatherLandmark::bigBen},  {"jp", WeatherLandmark::fuji},
                        {"US", WeatherLandmark::liberty}, {"NL", WeatherLandmark::mill},
                        {"XX", WeatherLandmark::tower},   {"HU", WeatherLandmark::tower},
                        {"", WeatherLandmark::tower},     {"FRA", WeatherLandmark::tower}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(weatherLandmarkFor(QString::fromUtf8(row.code)), row.landmark);
    }
    // Every landmark stands on the base line, centred, and leaves the sky
    // above it to its own height.
    for (int i = 0; i <= int(WeatherLandmark::tower); ++i) {
        SCOPED_TRACE(i);
        const QRectF box = weatherLandmarkShape(WeatherLandmark(i), kArtScene).fill.boundingRect();
        EXPECT_LE(box.bottom(), 0.675 * 800 + 0.5);
        // No landmark may be taller than 0.21 * 800 = 168 px, which keeps its top below y = 372.
        EXPECT_GT(box.top(), 0.675 * 800 - 0.21 * 800);
        EXPECT_LT(box.left(), 200);
        EXPECT_GT(box.right(), 200);
    }
}

TEST(WeatherScene, TheMountainAndTheTowerTintDifferentGround) {
    // Beside the tower's foot but inside the mountain's slope.
    const QPointF slope(200 + 0.4 * 0.18 * 800, 0.675 * 800 - 0.05 * 0.18 * 800);
    // With a mountain 0.18 * 800 = 144 px high the point is (257.6, 532.8), a little above the
    // base line and 57.6 px right of the middle.
    EXPECT_TRUE(weatherLandmarkShape(WeatherLandmark::fuji, kArtScene).fill.contains(slope));
    EXPECT_FALSE(weatherLandmarkShape(WeatherLandmark::tower, kArtScene).fill.contains(slope));
    const QImage fuji = artScene(kArtScene, "jp", WC::clearSky, true, 0);
    const QImage tower = artScene(kArtScene, "zz", WC::clearSky, true, 0);
    // Sky, time and condition are the same in both pictures, so a difference at this pixel can
    // only come from the landmark. The tint is light, hence the tighter tolerance of 2.
    EXPECT_FALSE(artNear(fuji.pixel(slope.toPoint()), tower.pixel(slope.toPoint()), 2));
    // The tower's body in the palette's second colour over the sky.
    const QPoint body(200, int(0.675 * 800 - 0.4 * 0.13 * 800));
    // The tower's body is compared with the open sky at the same height, taken from column 5 of
    // the other picture.
    EXPECT_FALSE(artNear(tower.pixel(body), fuji.pixel(QPoint(5, body.y())), 2));
}

TEST(WeatherParticles, TheCountFollowsConditionAndIntensity) {
    struct Row {
        WC condition;
        double intensity;
        int count;
    };
    // The counts fit a full number times the intensity, rounded: 100 for rain, showers and
    // thunderstorms, 60 for snow, 50 for drizzle and 30 for fog. So 0.005 of rain is 0.5 and gives
    // one drop, while 0.004 is 0.4 and gives none. A negative intensity gives none either.
    const Row rows[] = {
        {WC::rain, 1, 100},         {WC::rain, 0.004, 0},        {WC::rain, 0.005, 1},
        {WC::rainShowers, 0.3, 30}, {WC::thunderstorm, 0.9, 90}, {WC::snow, 0.7, 42},
        {WC::snow, 1, 60},          {WC::drizzle, 0.4, 20},      {WC::drizzle, 0.01, 1},
        {WC::fog, 0.5, 15},         {WC::clearSky, 1, 0},        {WC::overcast, 1, 0},
        {WC::unknown, 1, 0},        {WC::rain, -1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.condition) * 1000 + row.intensity * 100);
        EXPECT_EQ(weatherParticleCount(row.condition, row.intensity), row.count);
    }
}

TEST(WeatherParticles, NewParticlesTakeTheirKindsSpeedsAndSizes) {
    const QSizeF field(400, 800);
    // With every draw at 0.5 the result doesn't depend on the order in which the fields are drawn,
    // so that order may change without breaking the test.
    const WeatherParticle rain = weatherCreateParticle(WC::rain, field, artConstant(0.5));
    EXPECT_DOUBLE_EQ(rain.x, 200);
    EXPECT_DOUBLE_EQ(rain.y, 400);
    EXPECT_DOUBLE_EQ(rain.speed, 800);
    EXPECT_DOUBLE_EQ(rain.drift, -50);
    EXPECT_DOUBLE_EQ(rain.length, 20);
    EXPECT_DOUBLE_EQ(rain.opacity, 0.5);
    EXPECT_DOUBLE_EQ(rain.tilt, 0.2);
    const WeatherParticle snow = weatherCreateParticle(WC::snow, field, artConstant(0.5));
    EXPECT_DOUBLE_EQ(snow.speed, 55);
    EXPECT_DOUBLE_EQ(snow.drift, 0);
    // Snow and fog are round and described by their radius; length and tilt belong to the streaks
    // of rain.
    EXPECT_DOUBLE_EQ(snow.length, 0);
    EXPECT_DOUBLE_EQ(snow.radius, 3.5);
    EXPECT_DOUBLE_EQ(snow.opacity, 0.75);
    const WeatherParticle fog = weatherCreateParticle(WC::fog, field, artConstant(0.5));
    EXPECT_DOUBLE_EQ(fog.speed, 12.5);
    EXPECT_DOUBLE_EQ(fog.radius, 30);
    EXPECT_DOUBLE_EQ(fog.opacity, 0.1);
    EXPECT_DOUBLE_EQ(weatherCreateParticle(WC::drizzle, field, artConstant(0)).length, 10);
}

TEST(WeatherParticles, ADropLeavingTheBottomReentersAboveTheTopAtANewColumn) {
    WeatherParticleField field(artConstant(0.25));
    const QSizeF size(400, 800);
    // One hundredth of rain's full 100 makes exactly one drop, which the test then replaces with
    // its own.
    field.sync(WC::rain, 0.01, size);
    ASSERT_EQ(field.particles().size(), 1);
    WeatherParticle& p = field.particles()[0];
    // The fields are x, y, speed, drift, length, radius, opacity and tilt. One step moves the drop
    // by 800 * 0.016 = 12.8 to 807.8, past the bottom. It comes back its own length above the top,
    // at -24, and its new column is 0.25 * 400 = 100.
    p = WeatherParticle{300, 795, 800, 0, 24, 0, 0.5, 0.2};
    field.step(size);
    EXPECT_DOUBLE_EQ(p.y, -24);
    EXPECT_DOUBLE_EQ(p.x, 100);
    // Inside the field it moves by one fixed 16 ms step.
    p = WeatherParticle{300, 100, 500, -50, 10, 0, 0.5, 0.2};
    // 500 * 0.016 = 8 px down and -50 * 0.016 = -0.8 px sideways. The step doesn't measure the
    // time that has passed.
    field.step(size);
    EXPECT_DOUBLE_EQ(p.y, 108);
    EXPECT_DOUBLE_EQ(p.x, 299.2);
}

TEST(WeatherParticles, ParticlesWrapTwentyPixelsBeyondEitherSide) {
    WeatherParticleField field(artConstant(0.5));
    const QSizeF size(400, 800);
    field.sync(WC::snow, 0.05, size);
    ASSERT_EQ(field.particles().size(), 3);
    // A drift of 20 adds 0.32 in one step: 419.9 becomes 420.22, past 400 + 20, and the flake
    // starts again at -20. The second one goes the other way, and the third has no drift and
    // stays, since being outside the width alone is no reason to wrap.
    field.particles()[0] = WeatherParticle{419.9, 10, 0, 20, 0, 3, 1, 0};
    field.particles()[1] = WeatherParticle{-19.9, 10, 0, -20, 0, 3, 1, 0};
    field.particles()[2] = WeatherParticle{419.9, 10, 0, 0, 0, 3, 1, 0};
    field.step(size);
    EXPECT_DOUBLE_EQ(field.particles()[0].x, -20);
    EXPECT_DOUBLE_EQ(field.particles()[1].x, 420);
    EXPECT_DOUBLE_EQ(field.particles()[2].x, 419.9);
}

TEST(WeatherParticles, TheFieldIsRemadeOnlyWhenCountOrSizeChanges) {
    // Varying values give the particles different places, so a field made anew would not pass for
    // the old one.
    WeatherParticleField field(artSequence({0.1, 0.9, 0.3, 0.7, 0.5}));
    // The size a field assumes before its first sync.
    EXPECT_EQ(field.canvasSize(), QSizeF(400, 800));
    EXPECT_TRUE(field.sync(WC::rain, 0.5, QSizeF(300, 600)));
    EXPECT_EQ(field.particles().size(), 50);
    field.step(QSizeF(300, 600));
    // A copy of the moved particles. The step before it matters: freshly made particles would not
    // have moved, so a hidden remake would show.
    const QList<WeatherParticle> moved = field.particles();
    EXPECT_FALSE(field.sync(WC::rain, 0.5, QSizeF(300, 600)));
    // Another condition with the same count keeps the old particles.
    EXPECT_FALSE(field.sync(WC::thunderstorm, 0.5, QSizeF(300, 600)));
    EXPECT_EQ(field.particles()[7].y, moved[7].y);
    // One pixel of width is enough to make the field anew, although the count stays at 50.
    EXPECT_TRUE(field.sync(WC::rain, 0.5, QSizeF(301, 600)));
    EXPECT_TRUE(field.sync(WC::rain, 0.6, QSizeF(301, 600)));
    EXPECT_EQ(field.particles().size(), 60);
    // A clear sky has a count of 0. Going from 60 to 0 is a change like any other, so sync returns
    // true and empties the field.
    EXPECT_TRUE(field.sync(WC::clearSky, 1, QSizeF(301, 600)));
    EXPECT_TRUE(field.particles().isEmpty());
}

TEST(WeatherParticles, SnowAndFogPaintWhereTheParticlesAre) {
    const QSizeF size(200, 200);
    WeatherParticleField snow(artConstant(0.5));
    snow.sync(WC::snow, 0.02, size);
    ASSERT_EQ(snow.particles().size(), 1);
    snow.particles()[0] = WeatherParticle{50, 60, 0, 0, 0, 5, 1, 0};
    QImage image = artCanvas(size);
    {
        // The painter lives in a block of its own, so it has finished before the pixels are read.
        QPainter painter(&image);
        snow.paint(painter, WC::snow);
    }
    EXPECT_TRUE(artNear(image.pixel(50, 60), 0xFFFFFFFF));
    EXPECT_TRUE(artNear(image.pixel(150, 60), 0xFF000000));

    WeatherParticleField fog(artConstant(0.5));
    // 0.04 * 30 = 1.2, which rounds to the one particle the test needs.
    fog.sync(WC::fog, 0.04, size);
    ASSERT_EQ(fog.particles().size(), 1);
    fog.particles()[0] = WeatherParticle{100, 100, 0, 0, 0, 30, 1, 0};
    image = artCanvas(size);
    {
        QPainter painter(&image);
        fog.paint(painter, WC::fog);
    }
    // Soft: bright in the middle, fading through the edge, dark far away.
    EXPECT_GT(qRed(image.pixel(100, 100)), 200);
    // The particle has a radius of 30, and this pixel is 32 px from its centre: the soft edge
    // reaches past the radius. At 90 px nothing is left of it.
    EXPECT_GT(qRed(image.pixel(132, 100)), 20);
    EXPECT_LT(qRed(image.pixel(132, 100)), qRed(image.pixel(100, 100)));
    EXPECT_LT(qRed(image.pixel(190, 100)), 5);
    // A clear sky paints nothing even with particles left over.
    image = artCanvas(size);
    {
        QPainter painter(&image);
        // The fog particle is still in the field. The condition given to paint decides what is
        // drawn, not the one the field was synced with.
        fog.paint(painter, WC::clearSky);
    }
    EXPECT_TRUE(artNear(image.pixel(100, 100), 0xFF000000));
}

TEST(WeatherParticles, RainStreaksLeanRightAsTheyFall) {
    const QSizeF size(200, 200);
    WeatherParticleField rain(artConstant(0.5));
    rain.sync(WC::rain, 0.01, size);
    rain.particles()[0] = WeatherParticle{100, 50, 0, 0, 30, 0, 1, 0.25};
    QImage image = artCanvas(size);
    {
        QPainter painter(&image);
        rain.paint(painter, WC::rain);
    }
    // The tilt is in radians from the vertical: sin(0.25) * 30 = 7.4 and cos(0.25) * 30 = 29.1, so
    // the streak ends near (107, 79). The check stays one pixel above that tip.
    const QPoint end(int(100 + std::sin(0.25) * 30), int(50 + std::cos(0.25) * 30) - 1);
    EXPECT_GT(qRed(image.pixel(end)), 100);
    // The mirrored place on the left stays dark, which a streak leaning the wrong way would light
    // up.
    EXPECT_LT(qRed(image.pixel(100 - 6, 78)), 10);
}

TEST(WeatherIcon, LoopLengthsFollowTheCondition) {
    EXPECT_EQ(weatherIconLoopMs(WC::clearSky), 4000);
    EXPECT_EQ(weatherIconLoopMs(WC::mainlyClear), 4000);
    EXPECT_EQ(weatherIconLoopMs(WC::snow), 5000);
    EXPECT_EQ(weatherIconLoopMs(WC::thunderstorm), 2000);
    for (WC c : {WC::partlyCloudy, WC::overcast, WC::fog, WC::drizzle, WC::rain, WC::rainShowers,
                 WC::unknown})
        EXPECT_EQ(weatherIconLoopMs(c), 3000);
}

TEST(WeatherIcon, TheFlashRisesHoldsAndFadesThreeTimesALoop) {
    struct Row {
        double t;
        double level;
    };
    // One flash takes 0.05 of the loop: half way up at 0.012, full by 0.028, held until 0.03, half
    // way down at 0.04. The same shape starts again at 0.4 and 0.8, so 0.028, 0.428 and 0.828 are
    // all at full level. In the thunderstorm's loop of 2000 ms a flash lasts 100 ms.
    const Row rows[] = {{0, 0},   {0.012, 0.5}, {0.028, 1}, {0.03, 1},  {0.04, 0.5}, {0.05, 0},
                        {0.2, 0}, {0.4, 0},     {0.428, 1}, {0.828, 1}, {0.999, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        EXPECT_NEAR(weatherThunderFlash(row.t), row.level, 1e-9);
    }
}

TEST(WeatherIcon, DropsAndFlakesShowOnlyBelowTheCloud) {
    const QSizeF size(130, 130);
    // The icon's measures are shares of this radius, here 49.4 px, around the centre at (65, 65).
    const double r = 0.38 * 130;
    // At t = 0 drop i has fallen (0.13 i mod 1) of its way.
    const auto rain = weatherIconRainDrops(size, 0, false, artConstant(0));
    const auto drizzle = weatherIconRainDrops(size, 0, true, artConstant(0));
    EXPECT_EQ(rain.size(), 16);
    EXPECT_EQ(drizzle.size(), 10);
    for (const auto& drop : rain) {
        EXPECT_GT(drop.from.y(), 65 - 0.25 * r);
        // Here the streak runs 2 px to the left as it falls, whatever its length.
        EXPECT_DOUBLE_EQ(drop.to.x(), drop.from.x() - 2);
        EXPECT_NEAR(drop.to.y() - drop.from.y(), 0.12 * r, 1e-9);
        EXPECT_GT(drop.opacity, 0);
        EXPECT_LE(drop.opacity, 0.8);
    }
    const auto flakes = weatherIconFlakes(size, 0, artConstant(0));
    EXPECT_EQ(flakes.size(), 11);
    for (const auto& flake : flakes) {
        EXPECT_DOUBLE_EQ(flake.radius, 2.5);
        // Flakes may start a little lower than drops: 0.2 r is 9.88 px above the centre, 0.25 r is
        // 12.35 px.
        EXPECT_GT(flake.centre.y(), 65 - 0.2 * r);
        EXPECT_LE(flake.opacity, 0.9);
    }
    // The draw spreads the radius over 2.5 to 5 px; with 0, as above, it is the smallest.
    EXPECT_DOUBLE_EQ(weatherIconFlakes(size, 0, artConstant(0.999))[0].radius, 2.5 + 2.5 * 0.999);
    EXPECT_EQ(weatherIconStormDrops(size, 0, artConstant(0)).size(), 10);
}

namespace {
QImage artIcon(WC condition, bool isDay, double t) {
    QImage image = artCanvas(QSizeF(130, 130));
    QPainter painter(&image);
    // A fixed random value puts drops and flakes in the same places in every run, so single pixels
    // can be checked.
    WeatherIconArt art(artConstant(0.5));
    art.paint(painter, QSizeF(130, 130), condition, isDay, t);
    return image;
}
bool artYellow(QRgb c) {
    return qRed(c) > 180 && qGreen(c) > 140 && qBlue(c) < 120;
}
// Also takes in white: the pixel has to be bright enough, and red may differ from green and blue
// by less than 40.
bool artGrey(QRgb c) {
    return qRed(c) > 120 && std::abs(qRed(c) - qBlue(c)) < 40 && std::abs(qRed(c) - qGreen(c)) < 40;
}
}  // namespace

TEST(WeatherIcon, SunByDayMoonByNightAlsoForUnknown) {
    // In the icon an unknown condition follows day and night, unlike in the scene, whose palette
    // for it is the clear day's at night too.
    for (WC c : {WC::clearSky, WC::unknown}) {
        SCOPED_TRACE(int(c));
        EXPECT_TRUE(artYellow(artIcon(c, true, 0).pixel(50, 80)));
        const QImage night = artIcon(c, false, 0);
        // The lit side of the crescent is grey-white, its shadow side dark blue.
        EXPECT_TRUE(artGrey(night.pixel(30, 65)));
        EXPECT_GT(qBlue(night.pixel(90, 60)), qRed(night.pixel(90, 60)));
        EXPECT_FALSE(artYellow(night.pixel(55, 75)));
    }
}

TEST(WeatherIcon, TheBoltShowsOnlyWhileTheFlashIsUp) {
    // A point inside the bolt's upper, wider part.
    const QPoint bolt(66, 68);
    // 0.028 is full flash; at 0 and 0.2 its level is 0. The same pixel is read each time, so only
    // the flash can make the difference.
    EXPECT_TRUE(artYellow(artIcon(WC::thunderstorm, true, 0.028).pixel(bolt)));
    EXPECT_FALSE(artYellow(artIcon(WC::thunderstorm, true, 0).pixel(bolt)));
    EXPECT_FALSE(artYellow(artIcon(WC::thunderstorm, true, 0.2).pixel(bolt)));
}

TEST(WeatherIcon, RainDrawsBlueDropsUnderAWhiteCloud) {
    const QImage image = artIcon(WC::rain, true, 0.3);
    EXPECT_GT(qRed(image.pixel(65, 65 - int(0.35 * 0.38 * 130))), 200);
    // The places of the drops depend on the time and the random value, so blue pixels are counted
    // over the area below the cloud instead of being looked up one by one.
    int blue = 0;
    for (int y = 70; y < 120; ++y)
        for (int x = 0; x < 130; ++x) {
            const QRgb c = image.pixel(x, y);
            // The cloud is white to grey, with red and blue close together; a lead of more than 30
            // for blue leaves it out.
            if (qBlue(c) > 60 && qBlue(c) > qRed(c) + 30) ++blue;
        }
    EXPECT_GT(blue, 30);
}

TEST(WeatherChartLayout, NoLayoutWithoutTwoPointsOrRoom) {
    const QDateTime at(QDate(2025, 3, 7), QTime(14, 0));
    const QList<HourlyForecast> two{{at, 60, 0, {}}, {at.addSecs(3600), 62, 0, {}}};
    EXPECT_FALSE(ChartLayout::compute({}, 300, 150));
    EXPECT_FALSE(ChartLayout::compute(two.mid(0, 1), 300, 150));
    // The margins are 18 px on either side, so a width of 36 leaves nothing for the curve. In
    // height 25.75 above and 28 below make 53.75, which is just as empty. Both limits are
    // themselves refused, and 36.5 by 54 is enough.
    EXPECT_FALSE(ChartLayout::compute(two, 36, 150));
    EXPECT_FALSE(ChartLayout::compute(two, 300, 32));
    EXPECT_FALSE(ChartLayout::compute(two, 300, 53.75));
    EXPECT_TRUE(ChartLayout::compute(two, 36.5, 54));
}

TEST(WeatherChartLayout, DotsSpreadOverTheBandByTemperature) {
    const QDateTime at(QDate(2025, 3, 7), QTime(14, 0));
    struct Row {
        QList<double> temps;
        QList<double> ys;
    };
    // w 236, h 150: x from 18 to 218, the band from 25.75 to 122 (96.25 high).
    const Row rows[] = {
        // Range 2, widened by 1: 59 .. 63.
        {{60, 62}, {122 - 0.25 * 96.25, 122 - 0.75 * 96.25}},
        // All equal: widened by 2, every dot at the middle.
        {{50, 50, 50}, {122 - 0.5 * 96.25, 122 - 0.5 * 96.25, 122 - 0.5 * 96.25}},
        // A range below 1 is widened by 2: 48 .. 52.5.
        {{50, 50.5}, {122 - 2 / 4.5 * 96.25, 122 - 2.5 / 4.5 * 96.25}},
    };
    for (const Row& row : rows) {
        QList<HourlyForecast> points;
        for (int i = 0; i < row.temps.size(); ++i)
            points << HourlyForecast{at.addSecs(3600 * i), row.temps[i], 0, {}};
        const auto layout = ChartLayout::compute(points, 236, 150);
        ASSERT_TRUE(layout);
        EXPECT_DOUBLE_EQ(layout->bottom, 122);
        EXPECT_DOUBLE_EQ(layout->top, 25.75);
        EXPECT_DOUBLE_EQ(layout->left, 18);
        ASSERT_EQ(layout->dots.size(), row.temps.size());
        EXPECT_DOUBLE_EQ(layout->dots.first().x(), 18);
        EXPECT_DOUBLE_EQ(layout->dots.last().x(), 218);
        for (int i = 0; i < row.ys.size(); ++i) EXPECT_NEAR(layout->dots[i].y(), row.ys[i], 1e-9);
        // The times keep the order of the points, so a dot and its time share an index.
        EXPECT_EQ(layout->times.first(), at);
    }
}

TEST(WeatherChartLayout, HourMarksPickEveryThirdOrSoAndTheLast) {
    // The place in this list is the number of points. The step fits (n - 1) / 3 rounded up: 8
    // points give 3, so 0, 3, 6, and the last index 7 is added. With 7 points the step is 2 and 6
    // is already the last, so it isn't added twice. There are never more than four marks here.
    const QList<QList<int>> expected{{},           {0},          {0, 1},       {0, 1, 2},
                                     {0, 1, 2, 3}, {0, 2, 4},    {0, 2, 4, 5}, {0, 2, 4, 6},
                                     {0, 3, 6, 7}, {0, 3, 6, 8}, {0, 3, 6, 9}, {0, 4, 8, 10},
                                     {0, 4, 8, 11}};
    for (int n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(labelIndices(n), expected[n]);
    }
}

TEST(WeatherForecastRows, TheBarFollowsTheSpreadReadBackFromTheTexts) {
    struct Row {
        const char* high;
        const char* low;
        double length;
    };
    // The length fits 12 px for each degree, kept between 8 and 60: 61 - 58 = 3 gives 36, and 30
    // degrees stop at 60. A low above the high gives the minimum. A text without a number counts
    // as 0, so "abc" against 58 gives 8 and 72 against "?" gives 60. The minus sign is read too:
    // -1 and -3 are 2 degrees apart, so 24.
    const Row rows[] = {
        {"61°F", "58°F", 36}, {"80°F", "50°F", 60}, {"65°F", "60°F", 60},
        {"60°F", "60°F", 8},  {"58°F", "61°F", 8},  {"61°", "58°", 36},
        {"abc", "58°F", 8},   {"72°F", "?", 60},    {"-1°F", "-3°F", 24},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.high);
        EXPECT_DOUBLE_EQ(
            temperatureBarLength(QString::fromUtf8(row.high), QString::fromUtf8(row.low)),
            row.length);
    }
}

TEST(WeatherForecastRows, TheNextHourKeepsFourSlotsFromAMinuteAgo) {
    const QDateTime now(QDate(2025, 3, 7), QTime(14, 0), Qt::LocalTime);
    const auto slot = [&](int seconds) { return HourlyForecast{now.addSecs(seconds), 50, 0, {}}; };
    // The slots are out of order on purpose: the result has to be sorted before it is cut to four,
    // or 3600 would take the place of an earlier slot. -120 is too old, and 2700 and 3600 fall off
    // the end.
    const QList<HourlyForecast> offered{slot(3600), slot(900),  slot(-120), slot(-30),
                                        slot(2700), slot(1800), slot(-60)};
    const auto next = nextFourQuarterHourSlots(offered, now);
    ASSERT_EQ(next.size(), 4);
    EXPECT_EQ(next[0].time, now.addSecs(-60));
    EXPECT_EQ(next[1].time, now.addSecs(-30));
    EXPECT_EQ(next[2].time, now.addSecs(900));
    EXPECT_EQ(next[3].time, now.addSecs(1800));
    // The limit is exact: -60 was kept above, -61 is not. With nothing left the list is empty, not
    // filled up with old slots.
    EXPECT_TRUE(nextFourQuarterHourSlots({slot(-61), slot(-3600)}, now).isEmpty());
}

TEST(WeatherForecastRows, TimesAndDegreesAsTheSectionsWriteThem) {
    const QDateTime at(QDate(2025, 3, 10), QTime(15, 15), Qt::LocalTime);
    EXPECT_EQ(weatherSlotTime(at, "en"), "3:15 PM");
    // The hour mark drops the minutes, so 15:15 and 15:00 would read the same.
    EXPECT_EQ(weatherHourMark(at, "en"), "3PM");
    EXPECT_EQ(weatherWeekday(at, "en"), "Mon");
    // Only the difference is checked, because the Hungarian short name comes from the locale data.
    EXPECT_NE(weatherWeekday(at, "hu"), "Mon");
    EXPECT_EQ(weatherDegrees(72.5), "73°");
    EXPECT_EQ(weatherDegrees(-0.6), "-1°");
    // -0.4 rounds to zero and must not be written as "-0"; halves such as 72.5 and 71.5 go up.
    EXPECT_EQ(weatherDegrees(-0.4, true), "0°F");
    EXPECT_EQ(weatherDegrees(71.5, true), "72°F");
}
