// The weather page's three painted layers at 1920x1080, as every frame
// paints them: the cartoon scene, the particle overlay (full rain: 100
// streaks; fog: 15 blurred puffs) and the 130 px animated icon. Reports the
// time of one frame of each layer and of the three together.

#include "widgets/weather/weather_icon_art.h"
#include "widgets/weather/weather_particles.h"
#include "widgets/weather/weather_scene.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

const QSize kBenchScreen(1920, 1080);
const QSizeF kBenchIcon(130, 130);

// One case to paint. Only the particle field uses the intensity; the scene and the icon take just
// the condition, so the value in the icon cases changes nothing.
struct BenchWeather {
    WeatherCondition condition;
    double intensity;
};

// The scene, the overlay and the icon of one frame into `target`.
void benchFrame(QImage& target, WeatherParticleField& field, WeatherIconArt& icon,
                const BenchWeather& weather, double t) {
    QPainter painter(&target);
    // The scene goes first because the particles and then the icon are painted over it.
    paintWeatherScene(painter, kBenchScreen, QStringLiteral("FR"), weather.condition, true, t);
    field.sync(weather.condition, weather.intensity, kBenchScreen);
    field.step(kBenchScreen);
    field.paint(painter, weather.condition);
    // Moves only the icon, as the other layers are already painted. 895 is (1920 - 130) / 2, which
    // centres it across the screen.
    painter.translate(895, 120);
    icon.paint(painter, kBenchIcon, weather.condition, true, t);
}

void BM_WeatherSceneLayer(benchmark::State& state) {
    QImage target(kBenchScreen, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        QPainter painter(&target);
        paintWeatherScene(painter, kBenchScreen, QStringLiteral("FR"), WeatherCondition::rain, true,
                          t);
        // The phase stays in 0 to 1 and goes round in about 2,000 frames, so the timing averages
        // over many moments of the animation.
        t = std::fmod(t + 0.0005, 1);
    }
}

void BM_WeatherOverlayLayer(benchmark::State& state, BenchWeather weather) {
    QImage target(kBenchScreen, QImage::Format_ARGB32_Premultiplied);
    // Filled once only; later frames paint over earlier ones, which keeps clearing out of the
    // measured time.
    target.fill(Qt::black);
    WeatherParticleField field;
    // Synced once before the loop, so the particle count can be read and the loop times just
    // stepping and painting. The whole-frame benchmark syncs on every frame instead.
    field.sync(weather.condition, weather.intensity, kBenchScreen);
    state.counters["particles"] = double(field.particles().size());
    for (auto _ : state) {
        QPainter painter(&target);
        field.step(kBenchScreen);
        field.paint(painter, weather.condition);
    }
}

void BM_WeatherIconLayer(benchmark::State& state, BenchWeather weather) {
    QImage target(kBenchIcon.toSize(), QImage::Format_ARGB32_Premultiplied);
    WeatherIconArt icon;
    double t = 0;
    for (auto _ : state) {
        // Without this, translucent parts of earlier frames would build up in the image. The
        // clearing is part of the measured time.
        target.fill(Qt::transparent);
        QPainter painter(&target);
        icon.paint(painter, kBenchIcon, weather.condition, true, t);
        t = std::fmod(t + 0.008, 1);
    }
}

// The field and the icon outlive the loop, so whatever state they keep carries from frame to
// frame. The phase step of 0.008 goes round in about 125 frames.
void BM_WeatherWholeFrame(benchmark::State& state, BenchWeather weather) {
    QImage target(kBenchScreen, QImage::Format_ARGB32_Premultiplied);
    WeatherParticleField field;
    WeatherIconArt icon;
    double t = 0;
    for (auto _ : state) {
        benchFrame(target, field, icon, weather, t);
        t = std::fmod(t + 0.008, 1);
    }
}

}  // namespace

BENCHMARK(BM_WeatherSceneLayer)->Unit(benchmark::kMillisecond);
// The second argument names the case in the report, as in BM_WeatherOverlayLayer/full_rain, and
// the third is passed on as `weather`.
BENCHMARK_CAPTURE(BM_WeatherOverlayLayer, full_rain, BenchWeather{WeatherCondition::rain, 1.0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeatherOverlayLayer, fog, BenchWeather{WeatherCondition::fog, 0.5})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeatherIconLayer, rain, BenchWeather{WeatherCondition::rain, 1.0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeatherIconLayer, fog, BenchWeather{WeatherCondition::fog, 0.5})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeatherIconLayer, storm, BenchWeather{WeatherCondition::thunderstorm, 0.9})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeatherWholeFrame, full_rain, BenchWeather{WeatherCondition::rain, 1.0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WeatherWholeFrame, fog, BenchWeather{WeatherCondition::fog, 0.5})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Must be set before the application object is made, which is when Qt picks its platform
    // plugin. It replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
