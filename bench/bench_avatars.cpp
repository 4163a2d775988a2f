// Avatars and loaders as a user feels them, at device pixel ratios 1 and 2:
// a page of 500 avatars (half with a contact picture chosen on this device,
// decoded at the avatar's size; half coloured initials, a third with the
// online dot) from creating the page to its first frame and to the frame
// where every picture shows, with the private memory the page adds; and the
// frame time while ten loaders animate.
//
// Each ratio runs in a child process of this program (QT_SCALE_FACTOR is read
// once per process). Under a display (DISPLAY set, e.g. xvfb-run) the child
// draws in a real X window with OpenGL, else offscreen with the software
// scene graph.

#include "core/base/prefs.h"
#include "core/base/startup_trace.h"
#include "widgets/people/avatar.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kAvatars = 500;
constexpr int kPictureUsers = 25;  // distinct contact pictures, each on ten avatars
// The loader page spells out its own model of 10, so both numbers must change together; this one
// is used for the report.
constexpr int kLoaders = 10;
constexpr int kLoaderMs = 3000;

// The view borrows the caller's engine, so the engine must outlive it. Both callers declare the
// engine first, which destroys the view before it.
std::unique_ptr<QQuickView> makeView(QQmlEngine* engine) {
    auto view = std::make_unique<QQuickView>(engine, nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setColor(Qt::white);
    return view;
}

// ---- child: 500 avatars ------------------------------------------------------

int runAvatarPage() {
    QTemporaryDir dir;
    // Keeps the run's preferences in the temporary folder; the override is lifted again before
    // that folder is removed.
    Prefs::overridePath(dir.filePath("prefs.ini"));
    ContactPictures pictures;
    for (int i = 0; i < kPictureUsers; ++i) {
        QImage image(800, 800, QImage::Format_RGB32);
        // Spreads the hues so that every picture differs: i = 1 gives 360 / 25 = 14, i = 24 gives
        // 345.
        image.fill(QColor::fromHsv(i * 360 / kPictureUsers, 140, 220));
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is saved.
        QPainter(&image).fillRect(200, 200, 400, 400, QColor(40, 30, 80));
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        image.save(path, "JPG", 90);
        // The ids "u-pic-0" to "u-pic-24" are the ones the page below gives its even avatars; that
        // match is what makes them show a picture. An empty result means the picture was not
        // stored.
        if (pictures.store(QStringLiteral("u-pic-%1").arg(i), path).isEmpty()) {
            std::fprintf(stderr, "cannot store a contact picture\n");
            return 1;
        }
    }
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Loads the types before the clock starts, as a running app has them.
    QQmlComponent warm(&engine);
    warm.setData("import QtQuick\nimport Quillo\nItem { UserAvatar { user: null } }", QUrl());
    delete warm.create();

    // Read after the warm-up, so the difference printed at the end covers the view and the page
    // but not the loading of the types.
    const long before = processPrivateKilobytes();
    QElapsedTimer clock;
    clock.start();
    auto view = makeView(&engine);
    view->resize(1000, 1000);
    QQmlComponent component(&engine);
    // Even indices take the pictures in turn: index 48 gets "u-pic-24" and index 50 starts again
    // at "u-pic-0". Odd indices show initials, and those divisible by three (3, 9, 15 ...) are
    // online, a third of that half.
    component.setData(R"(import QtQuick
import Quillo
Flow {
    property int avatarCount
    property int pictureUsers
    spacing: 4
    Repeater {
        model: avatarCount
        UserAvatar {
            required property int index
            radius: 20
            showOnline: true
            user: index % 2 === 0
                  ? ({ id: "u-pic-" + (index / 2) % pictureUsers, displayName: "Picture " + index })
                  : ({ id: "u-" + index, displayName: "Person " + index, online: index % 3 === 0 })
        }
    }
})",
                      QUrl());
    // The counts are set as initial properties, so they are in place when the Repeater builds its
    // avatars.
    auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"avatarCount", kAvatars}, {"pictureUsers", kPictureUsers}}));
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // The parent item makes the page draw in the window, while the QObject parent makes the view's
    // content item own and delete it.
    page->setParentItem(view->contentItem());
    page->setParent(view->contentItem());
    // The page was not loaded through the view, so the view's resize mode does not size it; the
    // Flow needs this width to wrap its rows.
    page->setSize(QSizeF(1000, 1000));
    int frames = 0;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    view->show();
    if (!waitUntil([&] { return frames > 0; }, 30000)) {
        std::fprintf(stderr, "no first frame\n");
        return 1;
    }
    // Runs from before the view was made, so it includes building all 500 avatars as well as
    // drawing them.
    const double firstFrameMs = clock.nsecsElapsed() / 1e6;

    QList<QObject*> shown;
    QList<QObject*> localPictures;
    for (QQuickItem* child : page->childItems()) {
        // The Repeater is itself a child item of the Flow; it lacks this property and is left out.
        if (!child->property("showsLocalPicture").isValid()) continue;
        shown << child;
        localPictures << child->findChild<QObject*>("avatarLocalPicture");
    }
    // Exactly half the avatars, 250, must show a picture. The count is compared for equality, so
    // an initials avatar showing one would fail the wait too.
    const auto allPictures = [&] {
        return std::count_if(shown.cbegin(), shown.cend(), [](QObject* a) {
                   return a->property("showsLocalPicture").toBool();
               }) == kAvatars / 2;
    };
    // Loading is the one status that holds the wait; any other counts as settled.
    const auto decoded = [&] {
        for (QObject* picture : localPictures) {
            if (picture->property("status").toInt() == CirclePicture::Loading) return false;
        }
        return true;
    };
    if (!waitUntil([&] { return allPictures() && decoded(); }, 30000)) {
        std::fprintf(stderr, "the contact pictures did not show (%lld avatars seen)\n",
                     qint64(shown.size()));
        return 1;
    }
    // The frame that shows them (the window draws again when an item changed).
    frames = 0;
    view->update();
    if (!waitUntil([&] { return frames > 0; }, 10000)) {
        std::fprintf(stderr, "no frame with the pictures\n");
        return 1;
    }
    // Uses the same clock as the first frame, so this figure contains that one rather than adding
    // to it.
    const double picturesMs = clock.nsecsElapsed() / 1e6;
    // The widest decode of all the pictures. The stored files are 800 pixels wide, so a value near
    // 800 would mean they are no longer decoded at the avatar's size.
    int decodeWidth = 0;
    for (QObject* picture : localPictures)
        decodeWidth = std::max(decodeWidth, picture->property("decodedSize").toSize().width());

    // runChild() reads this line as alternating names and numbers, so every name must be one word
    // followed by exactly one number. BM_FiveHundredAvatars looks the figures up by these names.
    std::printf("AVATARS %d FIRST_FRAME_MS %.1f PICTURES_MS %.1f PRIVATE_KB %ld DECODE_PX %d\n",
                kAvatars, firstFrameMs, picturesMs, processPrivateKilobytes() - before,
                decodeWidth);
    std::fflush(stdout);
    Prefs::overridePath({});
    return 0;
}

// ---- child: ten loaders ------------------------------------------------------

int runLoaders() {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    auto view = makeView(&engine);
    view->resize(800, 300);
    QQmlComponent component(&engine);
    // Mixes the variants: four sizes in turn, indices 1, 4 and 7 spectacular, indices 4 and 9 with
    // a colour of their own.
    component.setData(R"(import QtQuick
import Quillo
Flow {
    spacing: 16
    Repeater {
        model: 10
        AppLoader {
            required property int index
            size: [24, 40, 64, 96][index % 4]
            spectacular: index % 3 === 1
            color: index % 5 === 4 ? "#7C6FF0" : undefined
        }
    }
})",
                      QUrl());
    auto* page = qobject_cast<QQuickItem*>(component.create());
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    page->setParentItem(view->contentItem());
    page->setParent(view->contentItem());
    page->setSize(QSizeF(800, 300));

    // Work per frame: from the start of the frame's synchronisation to the
    // swap; interval: from one swap to the next. Both signals come from the
    // render thread when there is one, hence the lock.
    QElapsedTimer clock;
    clock.start();
    QMutex lock;
    qint64 syncStart = 0;
    qint64 lastSwap = -1;
    bool recording = false;
    QList<double> work;
    QList<double> intervals;
    // A direct connection runs the lambda in the emitting thread at the moment of the signal. A
    // queued one would time the delivery of the event instead.
    QObject::connect(
        view.get(), &QQuickWindow::beforeSynchronizing, view.get(),
        [&] {
            QMutexLocker locked(&lock);
            syncStart = clock.nsecsElapsed();
        },
        Qt::DirectConnection);
    QObject::connect(
        view.get(), &QQuickWindow::frameSwapped, view.get(),
        [&] {
            QMutexLocker locked(&lock);
            const qint64 now = clock.nsecsElapsed();
            if (recording) {
                work << (now - syncStart) / 1e6;
                // The first recorded swap has no predecessor, so it adds a work time but no
                // interval.
                if (lastSwap >= 0) intervals << (now - lastSwap) / 1e6;
            }
            lastSwap = now;
        },
        Qt::DirectConnection);
    view->show();
    // Waits for a first swap, which keeps the cost of showing the window out of the figures.
    waitUntil(
        [&] {
            QMutexLocker locked(&lock);
            return lastSwap >= 0;
        },
        30000);
    {
        // Forgetting the last swap stops the first interval from reaching back to before the
        // recording.
        QMutexLocker locked(&lock);
        lastSwap = -1;
        recording = true;
    }
    // The condition never holds, so this just keeps the event loop turning for the 3000 ms of
    // animation.
    waitUntil([] { return false; }, kLoaderMs);
    // Held until the function returns, so no late frame can touch the lists while they are summed
    // and sorted. Being declared last, it is released before the view is destroyed.
    QMutexLocker locked(&lock);
    recording = false;
    // Too few frames to give a mean and an interval; the exit code 1 makes runChild() return no
    // figures.
    if (work.size() < 2 || intervals.isEmpty()) return 1;
    // Takes its list by value because it sorts it. The index is p times the size, rounded down: 50
    // values at 0.95 give index 47. The minimum keeps p = 1 inside the list.
    const auto percentile = [](QList<double> values, double p) {
        std::sort(values.begin(), values.end());
        return values.at(std::min<qsizetype>(values.size() - 1, qsizetype(p * values.size())));
    };
    double workSum = 0;
    for (double w : work) workSum += w;
    double intervalSum = 0;
    for (double i : intervals) intervalSum += i;
    std::printf(
        "LOADERS %d FRAMES %lld WORK_MEAN_MS %.2f WORK_P95_MS %.2f INTERVAL_MEAN_MS %.2f "
        "INTERVAL_P95_MS %.2f\n",
        kLoaders, qint64(work.size()), workSum / work.size(), percentile(work, 0.95),
        intervalSum / intervals.size(), percentile(intervals, 0.95));
    std::fflush(stdout);
    return 0;
}

// ---- parent: one child per ratio ------------------------------------------------

QHash<QString, double> runChild(const char* what, int ratio) {
    // A throw-away home and XDG folders keep the child off the user's own settings and caches.
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    env.insert("QT_QPA_PLATFORM", display ? "xcb" : "offscreen");
    // A backend inherited from the caller's environment would override the drawing method meant
    // for a real display, so it is dropped.
    if (display)
        env.remove("QT_QUICK_BACKEND");
    else
        env.insert("QT_QUICK_BACKEND", "software");
    env.insert("QT_SCALE_FACTOR", QString::number(ratio));
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    process.setProcessEnvironment(env);
    // What the child says on failure reaches the person running the benchmark.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same program again with the flag that main() looks for.
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(what)});
    QHash<QString, double> figures;
    // A timeout of 90 s or a non-zero exit gives an empty hash, which both benchmarks take as
    // failure.
    if (!process.waitForFinished(90000) || process.exitCode() != 0) return figures;
    // simplified() also removes the final newline, so the last number parses and splitting leaves
    // no empty words.
    const QList<QByteArray> words = process.readAllStandardOutput().simplified().split(' ');
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        figures.insert(QString::fromLatin1(words.at(i)), words.at(i + 1).toDouble());
    return figures;
}

void BM_FiveHundredAvatars(benchmark::State& state) {
    const int ratio = int(state.range(0));
    // Sums each figure over the iterations; the counters below divide by their number to report
    // means.
    QHash<QString, double> sum;
    for (auto _ : state) {
        const QHash<QString, double> figures = runChild("--avatar-page", ratio);
        if (figures.isEmpty()) {
            state.SkipWithError("the avatar page did not report");
            return;
        }
        // SetIterationTime expects seconds and the child reports milliseconds.
        state.SetIterationTime(figures.value("FIRST_FRAME_MS") / 1000.0);
        for (auto it = figures.cbegin(); it != figures.cend(); ++it) sum[it.key()] += it.value();
    }
    const double n = double(state.iterations());
    state.counters["first_frame_ms"] = sum.value("FIRST_FRAME_MS") / n;
    state.counters["pictures_shown_ms"] = sum.value("PICTURES_MS") / n;
    state.counters["private_mb"] = sum.value("PRIVATE_KB") / 1024.0 / n;
    state.counters["decode_px"] = sum.value("DECODE_PX") / n;
}
// Each ratio runs three times, which makes six child processes.
BENCHMARK(BM_FiveHundredAvatars)
    ->ArgName("ratio")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Runs one child per ratio and reports its figures as they are; the child has already averaged
// over its frames.
void BM_TenLoadersAnimating(benchmark::State& state) {
    const int ratio = int(state.range(0));
    QHash<QString, double> figures;
    for (auto _ : state) {
        figures = runChild("--loaders", ratio);
        if (figures.isEmpty()) {
            state.SkipWithError("the loaders did not report");
            return;
        }
        state.SetIterationTime(figures.value("WORK_MEAN_MS") / 1000.0);
    }
    state.counters["frames"] = figures.value("FRAMES");
    state.counters["frame_work_mean_ms"] = figures.value("WORK_MEAN_MS");
    state.counters["frame_work_p95_ms"] = figures.value("WORK_P95_MS");
    state.counters["frame_interval_mean_ms"] = figures.value("INTERVAL_MEAN_MS");
    state.counters["frame_interval_p95_ms"] = figures.value("INTERVAL_P95_MS");
}
BENCHMARK(BM_TenLoadersAnimating)
    ->ArgName("ratio")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Decides between child and parent before any application object exists. The child flags never
// reach the benchmark library, and the parent opens no window, so a core application is enough for
// it.
int main(int argc, char** argv) {
    const bool avatarPage = argc > 1 && std::strcmp(argv[1], "--avatar-page") == 0;
    const bool loaders = argc > 1 && std::strcmp(argv[1], "--loaders") == 0;
    if (avatarPage || loaders) {
        QGuiApplication app(argc, argv);
        return avatarPage ? runAvatarPage() : runLoaders();
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
