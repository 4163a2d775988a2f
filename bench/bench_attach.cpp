// A 200 MB video dropped on a chat and sent, against the dev server on
// loopback, signed in as Anna: the time from the drop to the composer being
// free again (the preview opened by the drop, its Send, the job queued), and
// the chat window's frame times while the video is prepared and uploaded in
// the background (the upload badge turning over the messages), with the
// upload's own wall time.
// Run under `xvfb-run -a` for a real window (offscreen otherwise).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "bench_support.h"
#include "build_paths.h"
#include "core/base/prefs.h"
#include "core/capture/vantro_camera_result.h"
#include "core/chat/chat_controller.h"
#include "core/db/local_db.h"
#include "core/net/api_client.h"
#include "core/session/secure_storage.h"
#include "core/session/session.h"
#include "core/shell/app_navigator.h"
#include "core/upload/media_upload_queue.h"
#include "platform/credential_store.h"
#include "root/app_root.h"
#include "screens/chat/chat_screen.h"

#include <cstdio>
#include <memory>

namespace {

ProviderContainer* attachContainer = nullptr;
QString attachVideo;

// About 200 MB of 1080p test pattern, made once per run into the run's own
// temporary folder. The grain keeps the encoder at its 40 Mbit/s for all 40
// seconds (the bare pattern compresses to about 145 MB).
QString makeBigVideo(const QString& folder) {
    const QString path = folder + QStringLiteral("/big.mp4");
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=1920x1080:rate=30,noise=alls=12:allf=t", "-t", "40", "-c:v",
                  "mpeg4", "-b:v", "40M", "-maxrate", "40M", "-bufsize", "80M", "file:" + path});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) return {};
    return path;
}

void BM_DroppedBigVideoUploadsBehindTheChat(benchmark::State& state) {
    std::vector<double> frameMs;
    double freeMs = 0, uploadMs = 0, sizeMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickWindow window;
        window.resize(720, 900);
        engine.setIncubationController(window.incubationController());
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quillo
            ChatScreen { width: 720; height: 900; conversationId: "c-anna-bence"; embedded: true })",
                          QUrl());
        auto* item = qobject_cast<QQuickItem*>(component.create(engine.rootContext()));
        if (!item) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        item->setParentItem(window.contentItem());
        window.show();
        auto* model = item->property("model").value<ChatScreenModel*>();
        waitUntil([&] { return model && model->ready(); }, 60000);
        auto& navigator = attachContainer->read(appNavigatorProvider);
        auto& queue = attachContainer->read(mediaUploadQueueProvider);
        const int depth = navigator.depth();
        state.ResumeTiming();

        // The drop, the preview it opens, its Send: then the composer is free.
        QElapsedTimer timer;
        timer.start();
        model->dropFiles({QUrl::fromLocalFile(attachVideo)});
        waitUntil([&] { return navigator.depth() > depth; }, 60000);
        VantroCameraResult sent{attachVideo,
                                true,
                                QStringLiteral("big.mp4"),
                                std::nullopt,
                                QStringLiteral("the whole afternoon"),
                                std::nullopt};
        navigator.pop(QVariant::fromValue(sent));
        waitUntil([&] { return !queue.state().isEmpty(); }, 60000);
        freeMs = double(timer.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        // Frames while the job runs: the badge's ring and arrow keep the
        // window drawing.
        frameMs.clear();
        QElapsedTimer frameClock;
        frameClock.start();
        qint64 last = -1;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
            const qint64 now = frameClock.nsecsElapsed();
            if (last >= 0) frameMs.push_back(double(now - last) / 1e6);
            last = now;
        });
        QElapsedTimer upload;
        upload.start();
        waitUntil(
            [&] {
                for (const MediaUploadJobState& job : queue.state())
                    if (job.isActive()) return false;
                return true;
            },
            1800000);
        uploadMs = double(upload.nsecsElapsed()) / 1e6;
        sizeMb = double(QFileInfo(attachVideo).size()) / 1e6;
        delete item;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["drop_to_free_ms"] = freeMs;
    state.counters["upload_ms"] = uploadMs;
    state.counters["video_mb"] = sizeMb;
    reportFrameTimes(state, frameMs);
}
BENCHMARK(BM_DroppedBigVideoUploadsBehindTheChat)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    Prefs::overridePath(dir.filePath("prefs.ini"));
    attachVideo = makeBigVideo(dir.path());
    if (attachVideo.isEmpty()) {
        fprintf(stderr, "ffmpeg could not make the video\n");
        return 1;
    }
    QProcess server;
    // The server goes before the QProcess does, on every way out.
    const std::unique_ptr<QProcess, void (*)(QProcess*)> serverStop(
        &server, [](QProcess* p) { stopBenchDevServer(*p); });
    const int port =
        startBenchDevServer(server, quilloSourceDir() + QStringLiteral("/devserver/server.js"));
    if (port == 0) {
        fprintf(stderr, "the dev server did not start\n");
        return 1;
    }
    const QString serverUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);

    ProviderContainer providers;
    attachContainer = &providers;
    providers.overrideWith(appSecureStorageProvider,
                           std::make_unique<AppSecureStorage>(
                               createPlatformCredentialStore(dir.filePath("store.dat"))));
    providers.overrideWith(localDbProvider,
                           std::make_unique<LocalDb>(LocalDbOptions{.path = dir.filePath("q.db")}));
    providers.overrideWith(apiProvider, std::make_unique<ApiClient>(serverUrl));
    AppRoot root(providers);
    AppRoot::setInstance(&root);
    auto& session = providers.read(sessionProvider);
    QCoro::waitFor(session.whenStarted());
    QString failure;
    QCoro::waitFor([](SessionNotifier* s, QString* error) -> QCoro::Task<void> {
        try {
            auto login =
                s->login(QStringLiteral("anna@quillo.test"), QStringLiteral("quillo-demo"));
            co_await std::move(login);
        } catch (const std::exception& e) {
            *error = QString::fromUtf8(e.what());
        }
    }(&session, &failure));
    if (!failure.isEmpty() || !session.state().me) {
        fprintf(stderr, "signing in failed: %s\n", qPrintable(failure));
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    AppRoot::setInstance(nullptr);
    return 0;
}
