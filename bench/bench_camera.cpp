// The in-app camera's preview with the file camera (an ffmpeg source at the
// size and rate of a desktop webcam): how many of the camera's frames a
// second reach the view's sink and how many frames the window draws, first
// with the camera ready and then while a video records, and the UI thread's
// load meanwhile (its CPU time over the wall time, and the longest a 10 ms
// timer was kept waiting). The camera delivers `fps` frames a
// second, so a view that keeps up shows about that many.
//
// Under a display (DISPLAY set, e.g. xvfb-run) the window is a real X window,
// else offscreen with the software scene graph.

#include "core/base/clock.h"
#include "core/base/providers.h"
#include "platform/camera_backend.h"
#include "platform/file_camera_backend.h"
#include "platform/keep_awake.h"
#include "screens/capture/vantro_camera_screen.h"
#include "services/upload/upload_video_prepare.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSink>

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kPhaseMs = 4000;

QQuickItem* findUnder(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = findUnder(child, name)) return found;
    return nullptr;
}

// CPU time in ms of the calling thread (RUSAGE_THREAD) or of this whole
// process (RUSAGE_SELF; the ffmpeg children are not in it).
double cpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The longest gap between two ticks of a 10 ms timer, less the 10 ms: how
// long the UI thread could not turn to anything else.
class StallTicker {
public:
    StallTicker() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last - 10);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return std::max<qint64>(0, m_longest); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

struct Phase {
    double sinkFps = 0;
    double windowFps = 0;
    double uiCpuPercent = 0;
    double processCpuPercent = 0;
    double longestStallMs = 0;
};

// Lets the event loop run for `ms` as the app's would and measures it.
Phase measure(int ms, const int& sinkFrames, const int& windowFrames) {
    StallTicker stalls;
    const double uiBefore = cpuMs(RUSAGE_THREAD);
    const double processBefore = cpuMs(RUSAGE_SELF);
    const int sinkBefore = sinkFrames;
    const int windowBefore = windowFrames;
    QElapsedTimer clock;
    clock.start();
    // The app's own loop: it blocks until the next event, as a running app does.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    Phase out;
    const double seconds = double(clock.elapsed()) / 1000.0;
    out.sinkFps = double(sinkFrames - sinkBefore) / seconds;
    out.windowFps = double(windowFrames - windowBefore) / seconds;
    const double wallMs = double(clock.elapsed());
    out.uiCpuPercent = 100.0 * (cpuMs(RUSAGE_THREAD) - uiBefore) / wallMs;
    out.processCpuPercent = 100.0 * (cpuMs(RUSAGE_SELF) - processBefore) / wallMs;
    out.longestStallMs = double(stalls.longestMs());
    return out;
}

void BM_CameraPreviewReadyAndRecording(benchmark::State& state) {
    const QSize size(int(state.range(0)), int(state.range(1)));
    const int fps = int(state.range(2));
    Phase ready;
    Phase recording;
    for (auto _ : state) {
        ProviderContainer container;
        FileCameraSpec spec;
        spec.description = {QStringLiteral("bench-back"), CameraLensDirection::back,
                            QStringLiteral("wide")};
        spec.source = QStringLiteral("testsrc2");
        spec.size = size;
        spec.fps = fps;
        spec.maxZoom = 4.0;
        auto files =
            std::make_unique<FileCameraBackend>(Clock::system(), QList<FileCameraSpec>{spec});
        std::unique_ptr<CameraBackend> backend = std::move(files);
        container.overrideWith(cameraBackendProvider, std::move(backend));
        std::unique_ptr<KeepAwake> awake = std::make_unique<RecordingKeepAwake>();
        container.overrideWith(keepAwakeProvider, std::move(awake));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 820);
        auto* model = new VantroCameraScreenModel(container, VantroCameraInput{});
        QQmlComponent component(
            &engine,
            QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/capture/VantroCameraScreen.qml")));
        auto* page = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"model", QVariant::fromValue(model)}}));
        if (!page) {
            state.SkipWithError(qPrintable(component.errorString()));
            delete model;
            return;
        }
        model->setParent(page);
        page->setParentItem(view.contentItem());
        page->setSize(QSizeF(480, 820));
        int windowFrames = 0;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { ++windowFrames; });
        int sinkFrames = 0;
        auto* output = findUnder(page, QStringLiteral("cameraVideoOutput"));
        auto* sink = output ? output->property("videoSink").value<QVideoSink*>() : nullptr;
        if (!sink) {
            state.SkipWithError("the view has no video sink");
            delete page;
            return;
        }
        QObject::connect(sink, &QVideoSink::videoFrameChanged, &view, [&] { ++sinkFrames; });
        view.show();
        if (!waitUntil([&] { return model->hasCamera(); }, 60000)) {
            state.SkipWithError("the camera did not open");
            delete page;
            return;
        }
        // The first frames settle the pipeline.
        waitUntil([&] { return sinkFrames >= fps; }, 10000);
        ready = measure(kPhaseMs, sinkFrames, windowFrames);

        model->recordStart();
        if (!waitUntil([&] { return model->recording(); }, 30000)) {
            state.SkipWithError("the recording did not start");
            delete page;
            return;
        }
        recording = measure(kPhaseMs, sinkFrames, windowFrames);
        // Closing drops the recording without cutting it, as closing the
        // screen does.
        delete page;
        waitUntil([] { return false; }, 200);
    }
    state.counters["camera_fps"] = fps;
    state.counters["ready_sink_fps"] = ready.sinkFps;
    state.counters["ready_window_fps"] = ready.windowFps;
    state.counters["ready_ui_cpu_pct"] = ready.uiCpuPercent;
    state.counters["ready_process_cpu_pct"] = ready.processCpuPercent;
    state.counters["ready_longest_stall_ms"] = ready.longestStallMs;
    state.counters["rec_sink_fps"] = recording.sinkFps;
    state.counters["rec_window_fps"] = recording.windowFps;
    state.counters["rec_ui_cpu_pct"] = recording.uiCpuPercent;
    state.counters["rec_process_cpu_pct"] = recording.processCpuPercent;
    state.counters["rec_longest_stall_ms"] = recording.longestStallMs;
    std::printf(
        "CAMERA %dx%d@%d ready: sink %.1f fps, window %.1f fps, UI thread %.1f%% CPU (process "
        "%.1f%%), longest stall %.0f ms | recording: sink %.1f fps, window %.1f fps, UI thread "
        "%.1f%% CPU (process %.1f%%), longest stall %.0f ms\n",
        size.width(), size.height(), fps, ready.sinkFps, ready.windowFps, ready.uiCpuPercent,
        ready.processCpuPercent, ready.longestStallMs, recording.sinkFps, recording.windowFps,
        recording.uiCpuPercent, recording.processCpuPercent, recording.longestStallMs);
}
BENCHMARK(BM_CameraPreviewReadyAndRecording)
    ->Args({640, 480, 30})
    ->Args({1280, 720, 30})
    ->Args({1920, 1080, 30})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    setUploadTempFolder(dir.filePath(QStringLiteral("tmp")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
