// The storage page's measurement where users feel it: a support folder
// holding 5,000 cached files, walked on the worker pool while the window keeps
// drawing, against the same walk on the window's own thread.
#include "services/storage/storage_service.h"

#include "bench_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

// Together 5,000 files of 4,096 bytes hold 20,480,000 bytes, spread over many entries so that the
// walk itself, not the reading of data, is the load.
constexpr int kCachedFiles = 5000;
constexpr int kFileBytes = 4096;

// The client's folders inside `home`, the media cache holding kCachedFiles.
void fillSupportFolder() {
    // The folder and database paths come from the same call the measurements use, so what is
    // written here is what they walk.
    const StoragePlaces places = StoragePlaces::current();
    const QDir media(QDir(places.support).filePath(QStringLiteral("quillo_media")));
    media.mkpath(QStringLiteral("."));
    const QByteArray bytes(kFileBytes, 'm');
    for (int i = 0; i < kCachedFiles; ++i) {
        // The index is written in hex and padded with zeros to 64 digits, so every name is
        // distinct and equally long: 255 becomes 62 zeros followed by "ff".
        QFile f(media.filePath(QStringLiteral("%1.jpg").arg(i, 64, 16, QLatin1Char('0'))));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QFile db(places.databaseFile);
    db.open(QIODevice::WriteOnly);
    // 8 << 20 is 8,388,608 bytes, so the database is one large file beside the many small ones.
    db.write(QByteArray(8 << 20, 'd'));
}

void BM_MeasureBlocking(benchmark::State& state) {
    const StoragePlaces places = StoragePlaces::current();
    for (auto _ : state) {
        const StorageBreakdown b = StorageService::measureBlocking(places);
        benchmark::DoNotOptimize(b.totalBytes);
    }
    state.counters["files"] = kCachedFiles;
}
BENCHMARK(BM_MeasureBlocking)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Frames the window draws while a measurement runs, with an animation
// asking for every frame; the longest gap between two frames.
struct FrameRun {
    double measureMs = 0;
    int frames = 0;
    double longestGapMs = 0;
};

// Builds a fresh window for each run, lets it settle, then measures on the worker or on this
// thread while the frameSwapped handler updates the local counters by reference.
FrameRun drawWhile(bool onWorker) {
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(400, 300);
    QQmlComponent component(view.engine());
    component.setData(R"(
import QtQuick
Rectangle {
    color: "white"
    Rectangle {
        width: 40; height: 40; color: "#7C6FF0"
        NumberAnimation on x { from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
    }
})",
                      QUrl());
    auto* page = qobject_cast<QQuickItem*>(component.create());
    // The page is never the view's own root object, so SizeRootObjectToView does not reach it and
    // its parent and size are set by hand.
    page->setParentItem(view.contentItem());
    page->setSize(QSizeF(400, 300));
    QElapsedTimer clock;
    clock.start();
    int frames = 0;
    // -1 means no frame has been seen yet, so the first swap only sets the starting point and
    // records no gap.
    qint64 lastNs = -1;
    double longest = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastNs >= 0) longest = std::max(longest, (now - lastNs) / 1e6);
        lastNs = now;
        ++frames;
    });
    view.show();
    waitUntil([&] { return frames > 5; }, 20000);

    FrameRun run;
    // The start-up frames are dropped here, and lastNs moves to now so that the first gap counts
    // from the start of the measurement.
    frames = 0;
    longest = 0;
    lastNs = clock.nsecsElapsed();
    QElapsedTimer measuring;
    measuring.start();
    if (onWorker) {
        std::optional<StorageBreakdown> done;
        QCoro::connect(StorageService::measure(), &view,
                       [&](StorageBreakdown b) { done = std::move(b); });
        // Turning the event loop here both draws the frames and brings in the worker's result;
        // slices of 1 ms keep the end of the measurement from being noticed late.
        waitUntil([&] { return done.has_value(); }, 120000, 1);
    } else {
        const StorageBreakdown b = StorageService::measureBlocking(StoragePlaces::current());
        benchmark::DoNotOptimize(b.totalBytes);
        // No event is handled during the blocking walk, so this one turn lets waiting work run
        // before the time is read.
        QCoreApplication::processEvents();
    }
    run.measureMs = measuring.nsecsElapsed() / 1e6;
    // The gap still open when the measurement ended counts too.
    longest = std::max(longest, (clock.nsecsElapsed() - lastNs) / 1e6);
    run.frames = frames;
    run.longestGapMs = longest;
    // setParentItem sets only the visual parent and create() leaves ownership here, so the page is
    // deleted by hand, while its engine still exists.
    delete page;
    return run;
}

// The time covers every iteration, but run is overwritten each round, so the counters describe the
// last one. With 90 frames in 1,500 ms, fps is 60.
void report(benchmark::State& state, bool onWorker) {
    FrameRun run;
    for (auto _ : state) {
        run = drawWhile(onWorker);
        // Manual time is in seconds and leaves out building the window and its first frames.
        state.SetIterationTime(run.measureMs / 1000.0);
    }
    state.counters["frames"] = run.frames;
    state.counters["longest_gap_ms"] = run.longestGapMs;
    state.counters["fps"] = run.measureMs > 0 ? run.frames * 1000.0 / run.measureMs : 0;
}

void BM_MeasureWhileDrawing_Worker(benchmark::State& state) {
    report(state, true);
}
void BM_MeasureWhileDrawing_UiThread(benchmark::State& state) {
    report(state, false);
}
BENCHMARK(BM_MeasureWhileDrawing_Worker)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureWhileDrawing_UiThread)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QGuiApplication is constructed, so this comes first; a value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
    // The client's folders in a home of their own, never the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
    QGuiApplication app(argc, argv);
    // Qt's standard application folders include both names, so they are set before any path is
    // asked for.
    QGuiApplication::setOrganizationName("Quillo");
    QGuiApplication::setApplicationName("QuilloBench");
    fillSupportFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
