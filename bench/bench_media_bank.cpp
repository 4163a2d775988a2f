// A media bank of 5,000 pictures and videos: from opening the screen (the
// list's request) to its first frame with the grid, the resident memory
// after it, and deleting 200 selected items at once. Against the dev server
// on loopback, signed in as Anna.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "bench_support.h"
#include "build_paths.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "core/media/media_bank_notifier.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "platform/credential_store.h"
#include "screens/media/media_bank_screen.h"
#include "widgets/media/media_image_provider.h"

#include <cstdio>

namespace {

constexpr int kItems = 5000;
constexpr int kDeleted = 200;

// Benchmark functions receive only their state, so main hands over its objects through these
// globals. The pointers refer to locals of main and are set before the benchmarks run.
QString bankServerUrl;
QTemporaryDir* bankScratch = nullptr;
ProviderContainer* bankContainer = nullptr;
MediaCache* bankCache = nullptr;

// Runs at the start of each iteration, since the delete benchmark takes items out. That benchmark
// waits for exactly kItems - kDeleted, so the bank has to hold exactly kItems after this call.
void seedBank() {
    postBenchControl(bankServerUrl, QStringLiteral("media-bank"),
                     {{"userId", "u-anna"}, {"generate", kItems}});
}

// Engine, view and component are prepared with the clock stopped. The timed part creates the model
// and the page, waits for the items and then for one more frame.
void BM_MediaBankOpens5000Items(benchmark::State& state) {
    double firstFrameMs = 0, beforeMb = 0, afterMb = 0, rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        seedBank();
        // A bank not read yet: the screen's model starts its first load.
        bankContainer->invalidate(mediaBankProvider);
        beforeMb = residentMb();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* api = &bankContainer->read(apiProvider);
        // The engine takes ownership of the provider, which refers to the shared cache; the cache
        // must therefore outlive the engine.
        engine.addImageProvider(QLatin1String(MediaImageProvider::kId),
                                new MediaImageProvider(*bankCache, [api] { return api; }));
        // Declared after the engine, so it is destroyed before the engine it uses.
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(900, 800);
        QQmlComponent component(&engine,
                                QUrl("qrc:/qt/qml/Quillo/screens/media/MediaBankScreen.qml"));
        view.show();
        state.ResumeTiming();

        // A timer of its own beside the benchmark's clock: it gives the figure for a single
        // opening, while the benchmark reports the average of its iterations.
        QElapsedTimer timer;
        timer.start();
        auto* model = new MediaBankScreenModel(*bankContainer, true);
        // The model is passed as an initial property, so the page's bindings find it at their
        // first evaluation.
        auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{"model", QVariant::fromValue(model)}, {"embedded", true}}));
        if (!page) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        // Makes the page the owner of the model, so that deleting the page frees both. The parent
        // item set next only places the page in the scene.
        model->setParent(page);
        page->setParentItem(view.contentItem());
        // The page is not the view's root object, so the view's resize mode does not reach it and
        // the size is set by hand.
        page->setSize(view.size());
        waitUntil([&] { return model->phase() == MediaBankScreenModel::Phase::Items; }, 60000);
        bool framed = false;
        // Connected only once the items are there, so frames drawn while loading do not count. The
        // update call then requests a frame even if nothing else asks for one.
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { framed = true; });
        view.update();
        waitUntil([&] { return framed; }, 60000);
        firstFrameMs = double(timer.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        // Read before the page is deleted, so the figure includes the grid and what it has loaded.
        afterMb = residentMb();
        rows = model->lines()->rowCount();
        delete page;
        state.ResumeTiming();
    }
    // The counters hold the values of the last iteration, not an average.
    state.counters["first_frame_ms"] = firstFrameMs;
    state.counters["grid_lines"] = rows;
    state.counters["rss_before_mb"] = beforeMb;
    state.counters["rss_after_mb"] = afterMb;
}
// A fixed count, as the library would otherwise choose the number of iterations from the running
// time.
BENCHMARK(BM_MediaBankOpens5000Items)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MediaBankDeletes200Selected(benchmark::State& state) {
    double left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        seedBank();
        MediaBankNotifier& bank = bankContainer->read(mediaBankProvider);
        // The list must be complete before the model selects from it.
        QCoro::waitFor(bank.refresh());
        MediaBankScreenModel model(*bankContainer, true);
        model.enterSelection();
        // Picks every seventh item, from mb-gen-0 to mb-gen-1393, so the selection is spread out
        // and stays well below 5,000. The ids must match those the server generates, or the count
        // never falls to the awaited value.
        for (int i = 0; i < kDeleted; ++i)
            model.toggleSelect(QStringLiteral("mb-gen-%1").arg(i * 7));
        // Opens the question with the clock stopped. Timing starts with the answer and ends when
        // the model counts 5,000 - 200 = 4,800 items.
        model.deleteSelected();
        state.ResumeTiming();

        model.answerDialog(QStringLiteral("delete"));
        waitUntil([&] { return model.itemCount() == kItems - kDeleted; }, 120000);

        state.PauseTiming();
        left = model.itemCount();
        state.ResumeTiming();
    }
    state.counters["items_left"] = left;
}
BENCHMARK(BM_MediaBankDeletes200Selected)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Sends the standard paths to Qt's test locations, so a run leaves the user's own data alone.
    QStandardPaths::setTestModeEnabled(true);
    // Qt picks its platform plugin when the application object is built, so this has to come
    // first. Without a display the windows are rendered offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Declared before the server, the container and the cache, so it is destroyed after them and
    // their files keep their directory until they are gone.
    QTemporaryDir dir;
    bankScratch = &dir;
    Prefs::overridePath(dir.filePath("prefs.ini"));
    QProcess server;
    const int port =
        startBenchDevServer(server, quilloSourceDir() + QStringLiteral("/devserver/server.js"));
    if (port == 0) {
        fprintf(stderr, "the dev server did not start\n");
        return 1;
    }
    bankServerUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);

    ProviderContainer providers;
    bankContainer = &providers;
    // The overrides precede the first read, so what the container builds from these providers gets
    // the scratch files and the loopback server.
    providers.overrideWith(appSecureStorageProvider,
                           std::make_unique<AppSecureStorage>(
                               createPlatformCredentialStore(dir.filePath("store.dat"))));
    providers.overrideWith(localDbProvider,
                           std::make_unique<LocalDb>(LocalDbOptions{.path = dir.filePath("q.db")}));
    providers.overrideWith(apiProvider, std::make_unique<ApiClient>(bankServerUrl));
    auto& session = providers.read(sessionProvider);
    QCoro::waitFor(session.whenStarted());
    // The session signs in as the client does, so the bank is Anna's.
    QString failure;
    // The exception is caught inside the coroutine and turned into text for main to check. Session
    // and error go in as parameters, which are copied into the coroutine's frame.
    QCoro::waitFor([](SessionNotifier* s, QString* error) -> QCoro::Task<void> {
        try {
            auto login =
                s->login(QStringLiteral("anna@quillo.test"), QStringLiteral("quillo-demo"));
            co_await std::move(login);
        } catch (const std::exception& e) {
            *error = QString::fromUtf8(e.what());
        }
    }(&session, &failure));
    // Checks the user as well as the text: a login that ends without an exception but leaves no
    // user is a failure too.
    if (!failure.isEmpty() || !session.state().me) {
        fprintf(stderr, "signing in failed: %s\n", qPrintable(failure));
        return 1;
    }
    MediaCache::Options options;
    options.supportDir = dir.filePath("support");
    // Declared after the container, so it goes before the API client it points to.
    MediaCache mediaCache(options);
    mediaCache.setApiClient(&providers.read(apiProvider));
    bankCache = &mediaCache;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
