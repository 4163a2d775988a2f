// The emoji panel as a user opens it: from the panel's creation with all six
// packs to the first frame whose thumbnails in view show their stills (time
// and memory), once as the first opening of the run (packs read, stills read
// and validated) and once again (all cached); and what validating one still
// costs (decode and pixel scan of a 512 px PNG).

#include "core/base/prefs.h"
#include "core/emoji/emoji_catalog.h"
#include "core/emoji/emoji_stills.h"
#include "core/shell/localizations.h"
#include "widgets/emoji/emoji_picker_model.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <functional>

namespace {

void collectThumbs(QQuickItem* item, QList<QQuickItem*>& out) {
    if (item->objectName() == QLatin1String("emojiCellThumb")) out << item;
    for (QQuickItem* child : item->childItems()) collectThumbs(child, out);
}

bool visibleOnScreen(QQuickItem* item) {
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible()) return false;
    return true;
}

// Opens the panel in a window and waits for the first frame on which every
// thumbnail in view shows its still. Returns the thumbnails in view, or -1.
int openPanelToFirstFrame(ProviderContainer& container, QQmlEngine& engine) {
    EmojiPickerModel model(container, {});
    QQuickView view(&engine, nullptr);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(420, 300);
    view.setInitialProperties({{"model", QVariant::fromValue<QObject*>(&model)}});
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillo/widgets/emoji/EmojiPickerPanel.qml")));
    if (view.status() != QQuickView::Ready) return -1;
    int frames = 0;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++frames; });
    view.show();
    QList<QQuickItem*> inView;
    const bool settled = waitUntil(
        [&] {
            if (model.status() != EmojiPickerModel::Status::Loaded) return false;
            QList<QQuickItem*> thumbs;
            collectThumbs(view.rootObject(), thumbs);
            inView.clear();
            for (QQuickItem* t : thumbs)
                if (visibleOnScreen(t)) inView << t;
            if (inView.isEmpty()) return false;
            for (QQuickItem* t : inView)
                if (!t->property("showingStill").toBool()) return false;
            return true;
        },
        20000, 2);
    if (!settled) return -1;
    frames = 0;
    if (!waitUntil([&] { return frames > 0; }, 20000, 2)) return -1;
    return int(inView.size());
}

void openPanel(benchmark::State& state, bool firstOfTheRun) {
    QTemporaryDir dir;
    Prefs::overridePath(dir.filePath("prefs.ini"));
    double rssDelta = 0;
    int thumbs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (firstOfTheRun) {
            EmojiCatalog::resetForTesting();
            EmojiStillCache::resetForTesting();
        }
        ProviderContainer container;
        container.overrideWith(appLocalizationsProvider,
                               std::make_unique<LocalizationsNotifier>(QStringLiteral("en")));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        const double before = residentMb();
        state.ResumeTiming();

        thumbs = openPanelToFirstFrame(container, engine);

        state.PauseTiming();
        if (thumbs < 0) {
            state.SkipWithError("the panel did not show its stills");
            break;
        }
        rssDelta += residentMb() - before;
        state.ResumeTiming();
    }
    Prefs::overridePath({});
    state.counters["thumbs_in_view"] = thumbs;
    state.counters["still_reads"] = EmojiStillCache::readCount();
    state.counters["rss_delta_mb"] = rssDelta / double(std::max<qint64>(1, state.iterations()));
    state.counters["rss_mb"] = residentMb();
}

void BM_OpenEmojiPanelFirstTimeToFirstFrame(benchmark::State& state) {
    openPanel(state, true);
}
BENCHMARK(BM_OpenEmojiPanelFirstTimeToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_OpenEmojiPanelAgainToFirstFrame(benchmark::State& state) {
    // One opening first, so that packs and stills are cached.
    openPanel(state, false);
}
BENCHMARK(BM_OpenEmojiPanelAgainToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_ValidateOneStill(benchmark::State& state) {
    QFile file(QStringLiteral(":/qt/qml/Quillo/assets/emoji/yellow_heads/stills/grin.png"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no still");
        return;
    }
    const QByteArray bytes = file.readAll();
    bool valid = false;
    for (auto _ : state) {
        valid = emojiStillLooksValid(bytes);
        benchmark::DoNotOptimize(valid);
    }
    if (!valid) state.SkipWithError("the still did not pass");
    state.counters["still_bytes"] = double(bytes.size());
}
BENCHMARK(BM_ValidateOneStill)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
