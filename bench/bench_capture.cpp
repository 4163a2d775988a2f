// A 24-megapixel camera photo made upright: the whole decode, turn and encode
// on one thread, and the same through the worker pool while the window's
// thread keeps turning (its longest stall is what a user would feel).
#include "services/capture/capture_image_normalize.h"
#include "services/upload/upload_video_prepare.h"

#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

QString gBenchCapturePhoto;

// A landscape 6000 × 4000 picture with detail everywhere, so the encoder
// works as hard as on a real photo; held upright it must be turned.
QString makeCapturePhoto(const QString& folder) {
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 6000, 4000);
    sky.setColorAt(0, QColor(30, 90, 200));
    sky.setColorAt(1, QColor(240, 200, 120));
    painter.fillRect(photo.rect(), sky);
    for (int i = 0; i < 4000; ++i)
        painter.fillRect((i * 7919) % 6000, (i * 104729) % 4000, 40, 40,
                         QColor::fromHsv((i * 37) % 360, 160, 220));
    painter.end();
    const QString path = folder + QStringLiteral("/camera.jpg");
    photo.save(path, "JPEG", 92);
    return path;
}

void BM_NormalizeOnOneThread(benchmark::State& state) {
    for (auto _ : state) {
        const NormalizedPhoto done =
            normalizeCapturedPhotoNow(gBenchCapturePhoto, DeviceOrientation::portraitUp);
        benchmark::DoNotOptimize(done.path);
        QFile::remove(done.path);
    }
    state.counters["megapixels"] = 24;
}
BENCHMARK(BM_NormalizeOnOneThread)->Unit(benchmark::kMillisecond)->Iterations(3);

// The client's own call, awaited while a 4 ms timer stands in for the
// window's frames; the counter is the longest the event loop was away.
void BM_NormalizeWhileTheWindowTurns(benchmark::State& state) {
    double longestStallMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        double stall = 0;
        QTimer frames;
        frames.setTimerType(Qt::PreciseTimer);
        QObject::connect(&frames, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            stall = std::max(stall, (now - last) / 1e6);
            last = now;
        });
        frames.start(4);
        bool done = false;
        QString out;
        auto run = [&]() -> QCoro::Task<void> {
            out =
                co_await normalizeCapturedPhoto(gBenchCapturePhoto, DeviceOrientation::portraitUp);
            done = true;
        };
        auto task = run();
        waitUntil([&] { return done; }, 120000, 1);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        frames.stop();
        longestStallMs = std::max(longestStallMs, stall);
        QFile::remove(out);
    }
    state.counters["longest_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_NormalizeWhileTheWindowTurns)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    QGuiApplication app(argc, argv);
    setUploadTempFolder(folder.path());
    gBenchCapturePhoto = makeCapturePhoto(folder.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
