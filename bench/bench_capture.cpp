// A 24-megapixel camera photo made upright: the whole decode, turn and encode
// on one thread, and the same through the worker pool while the window's
// thread keeps turning (its longest stall is what a user would feel). Then
// the photo made upright and cropped as the crop editor does it: on one
// thread, and through the editor page (its first decode, a dragged corner,
// apply) while the window's thread keeps turning.
#include "core/base/prefs.h"
#include "core/base/providers.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "screens/capture/image_crop_editor.h"
#include "screens/capture/image_crop_editor_screen.h"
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

// Measures the event loop's longest absence while `work` runs to its end:
// a 4 ms timer stands in for the window's frames.
template <typename Start, typename Done>
double longestStallWhile(Start start, Done done, double* elapsedMs) {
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
    start();
    waitUntil(done, 120000, 1);
    *elapsedMs = clock.nsecsElapsed() / 1e6;
    frames.stop();
    return stall;
}

QCoro::Task<void> normalizeInto(QString* path, bool* done) {
    auto normalizing = normalizeCapturedPhoto(gBenchCapturePhoto, DeviceOrientation::portraitUp);
    *path = co_await std::move(normalizing);
    *done = true;
}

QCoro::Task<void> cropInto(AppNavigator* navigator, QString path, std::optional<QString>* cropped,
                           bool* closed) {
    auto opening = openImageCropEditor(navigator, path);
    *cropped = co_await std::move(opening);
    *closed = true;
}

void BM_NormalizeAndCropOnOneThread(benchmark::State& state) {
    for (auto _ : state) {
        const NormalizedPhoto upright =
            normalizeCapturedPhotoNow(gBenchCapturePhoto, DeviceOrientation::portraitUp);
        const QString out = uploadTempFilePath(QStringLiteral("crop"), QStringLiteral("jpg"));
        const crop_edit::EditOutcome cropped =
            crop_edit::cropFile(upright.path, {0.1, 0.1, 0.9, 0.8}, out);
        benchmark::DoNotOptimize(cropped.path);
        QFile::remove(upright.path);
        QFile::remove(out);
    }
    state.counters["megapixels"] = 24;
}
BENCHMARK(BM_NormalizeAndCropOnOneThread)->Unit(benchmark::kMillisecond)->Iterations(3);

// The photo made upright through the client's call, then cropped through the
// crop editor page as a user does it; the counters are the longest the event
// loop was away during each half.
void BM_NormalizeAndCropThroughTheEditor(benchmark::State& state) {
    ProviderContainer container;
    container.overrideWith(appLocalizationsProvider, std::make_unique<LocalizationsNotifier>("en"));
    AppNavigator& navigator = container.read(appNavigatorProvider);
    double normalizeStall = 0, cropStall = 0;
    for (auto _ : state) {
        QString upright;
        bool normalized = false;
        double normalizeMs = 0, cropMs = 0;
        std::optional<QCoro::Task<void>> running;
        normalizeStall = std::max(
            normalizeStall,
            longestStallWhile([&] { running.emplace(normalizeInto(&upright, &normalized)); },
                              [&] { return normalized; }, &normalizeMs));

        std::optional<QString> cropped;
        bool closed = false;
        std::optional<QCoro::Task<void>> editing;
        ImageCropEditorScreenModel* model = nullptr;
        cropStall = std::max(
            cropStall, longestStallWhile(
                           [&] {
                               editing.emplace(cropInto(&navigator, upright, &cropped, &closed));
                               model = qobject_cast<ImageCropEditorScreenModel*>(
                                   navigator.modelFor(navigator.top().id));
                               model->setAreaSize({1200, 900});
                           },
                           [&] {
                               if (model && model->ready() && !model->busy() && !closed) {
                                   const QRectF r = model->imageRect();
                                   model->panStart(r.left(), r.top());
                                   model->panUpdate(r.width() / 10, r.height() / 10);
                                   model->panEnd();
                                   model->apply();
                                   model = nullptr;
                               }
                               return closed;
                           },
                           &cropMs));
        state.SetIterationTime((normalizeMs + cropMs) / 1000);
        QFile::remove(upright);
        if (cropped) QFile::remove(*cropped);
    }
    state.counters["normalize_longest_stall_ms"] = normalizeStall;
    state.counters["crop_longest_stall_ms"] = cropStall;
}
BENCHMARK(BM_NormalizeAndCropThroughTheEditor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    QGuiApplication app(argc, argv);
    setUploadTempFolder(folder.path());
    Prefs::overridePath(folder.filePath(QStringLiteral("prefs.ini")));
    gBenchCapturePhoto = makeCapturePhoto(folder.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
