// The shared media of a long chat: scrolling the grid of 2,000 pictures and
// videos from the newest to the oldest (frame times while the pages load as
// the user goes, resident memory before and after), and the menu's media
// facts of a cached 24-megapixel JPEG with its EXIF data and of a cached
// five-minute video through ffprobe. Against the dev server on loopback.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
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
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "screens/media/chat_media_grid_screen.h"
#include "services/media/media_metadata_menu.h"
#include "widgets/media/media_image_provider.h"

#include <cstdio>

namespace {

constexpr int kItems = 2000;
// The seeded messages go into this chat and the grid model opens it, so both use the one constant.
const QString kChat = QStringLiteral("c-anna-bence");

// Filled in by main before the benchmarks run. The pointers refer to locals of main, which stay
// alive until the benchmarks have ended.
QString serverUrl;
QTemporaryDir* scratch = nullptr;
ProviderContainer* container = nullptr;
MediaCache* cache = nullptr;

// Returns the server's JSON reply, from which putFile takes the address of the stored file.
QJsonObject control(const QString& action, const QJsonObject& body) {
    return postBenchControl(serverUrl, action, body);
}

void seedGrid() {
    QJsonArray messages;
    // Messages are 2,400 s apart, so 2,000 of them span about 55.5 days. Starting 60 days back
    // keeps the newest one about four and a half days in the past.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-60);
    for (int i = 0; i < kItems; ++i) {
        // Indices 0, 7, 14 and so on become videos: 286 of the 2,000 items.
        const bool video = i % 7 == 0;
        // The addresses repeat after 200 items: messages 0 and 200 both use gen-g0.png and
        // gen-t0.png. A longer scroll thus meets pictures it has already loaded.
        QJsonObject media{{"url", QStringLiteral("/api/media/file/gen-g%1.png").arg(i % 200)},
                          {"thumbUrl", QStringLiteral("/api/media/file/gen-t%1.png").arg(i % 200)},
                          {"width", 1920},
                          {"height", 1080}};
        // Between 0 and 599 seconds: item 7 lasts 7 s, and item 602 starts over with 2 s.
        if (video) media.insert("durationMs", 1000 * (i % 600));
        messages.append(QJsonObject{{"id", QStringLiteral("m-bench-%1").arg(i)},
                                    {"senderId", i % 2 ? "u-bence" : "u-anna"},
                                    {"type", video ? "video" : "image"},
                                    {"media", media},
                                    {"createdAt", start.addSecs(i * 2400).toString(Qt::ISODate)}});
    }
    control(QStringLiteral("add-messages"), {{"conversationId", kChat}, {"messages", messages}});
}

// Loads the first page of the chat, then moves the list down in small steps and asks for further
// pages on the way. The time between frames is recorded throughout, and memory is read at both
// ends of the scroll.
void BM_SharedMediaGridScrollsThrough2000Items(benchmark::State& state) {
    std::vector<double> frameMs;
    double beforeMb = 0, afterMb = 0, itemsShown = 0;
    for (auto _ : state) {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ApiClient* api = &container->read(apiProvider);
        // Owned by the engine from here on. It refers to the shared cache, which therefore has to
        // outlive the engine.
        engine.addImageProvider(QLatin1String(MediaImageProvider::kId),
                                new MediaImageProvider(*cache, [api] { return api; }));
        QQuickView view(&engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(480, 800);
        QQmlComponent component(&engine,
                                QUrl("qrc:/qt/qml/Quillo/screens/media/ChatMediaGridScreen.qml"));
        auto* model = new ChatMediaGridScreenModel(*container, kChat);
        auto* page = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"model", QVariant::fromValue(model)}}));
        if (!page) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        // The page owns the model from here, so the delete at the end of the iteration frees both.
        // The parent item is only the visual parent.
        model->setParent(page);
        page->setParentItem(view.contentItem());
        // The page is not the view's root object, so the view does not size it.
        page->setSize(view.size());
        view.show();
        // The first page has to be there before the scroll starts. The memory figure taken next
        // therefore already includes the screen and its first items.
        waitUntil([&] { return !model->loading() && model->items()->rowCount() > 0; });
        beforeMb = residentMb();
        // Found by its objectName, so the name in the QML file and the one here must stay the
        // same.
        QObject* list = page->findChild<QObject*>(QStringLiteral("chatMediaGrid"));
        QElapsedTimer frame;
        frame.start();
        // Each entry is the time from one swap to the next; the first runs from the start of the
        // timer. Connecting after the first page keeps the opening of the screen out of the frame
        // times.
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
            frameMs.push_back(double(frame.nsecsElapsed()) / 1e6);
            frame.restart();
        });
        // A steady scroll down, 60 px a frame, until the oldest item is in view.
        double y = 0;
        QElapsedTimer limit;
        limit.start();
        // The time limit ends a scroll that never reaches the oldest item. The items counter then
        // shows how far it came.
        while (limit.elapsed() < 120000) {
            // Worked out anew in each step, because the content grows with every loaded page. With
            // 3,000 px of content in a view of 800 px the end is 2,200: from y = 2,180 the next
            // step stops at 2,200 instead of 2,240, and from 2,000 on the next page is requested.
            const double end =
                list->property("contentHeight").toDouble() - list->property("height").toDouble();
            // Reaching the end counts only when no further page is left; before that, it merely
            // means that the next one has not arrived.
            if (!model->hasMore() && y >= end) break;
            // Content shorter than the view gives a negative end, which is raised to 0 so the list
            // is not pushed above its top.
            y = std::min(y + 60, std::max(0.0, end));
            // The list loads its next page near the end, as a flick there does.
            if (y >= end - 200) model->loadMore();
            scrollTo(list, y);
            // The condition is never true, so this always waits the full 16 ms, about one frame at
            // 60 Hz, while the view can draw and replies can come in.
            waitUntil([] { return false; }, 16);
        }
        afterMb = residentMb();
        itemsShown = model->items()->rowCount();
        // Removes every connection to this signal. The lambda uses the frame timer, which is
        // destroyed before the view, and swaps during the clean-up do not belong in the figures.
        QObject::disconnect(&view, &QQuickWindow::frameSwapped, nullptr, nullptr);
        delete page;
    }
    reportFrameTimes(state, frameMs);
    state.counters["items"] = itemsShown;
    state.counters["rss_before_mb"] = beforeMb;
    state.counters["rss_after_mb"] = afterMb;
}
BENCHMARK(BM_SharedMediaGridScrollsThrough2000Items)->Unit(benchmark::kMillisecond)->Iterations(1);

// The bytes travel as base64 because JSON cannot carry binary data. The result is the address
// given by the server, or an empty string if the reply has none.
QString putFile(const QString& name, const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return control(QStringLiteral("put-media-file"),
                   {{"name", name}, {"base64", QString(file.readAll().toBase64())}})
        .value("url")
        .toString();
}

void menuLines(benchmark::State& state, const QString& type, const QString& url) {
    ApiClient* api = &container->read(apiProvider);
    // Fetches the file into the cache before the loop, so the iterations measure reading its facts
    // and not the download.
    QCoro::waitFor(cache->getFile(api, url));
    MediaInfo media;
    media.url = url;
    int lines = 0;
    for (auto _ : state) {
        // A QCoro task can be moved but not copied, so it is handed on with std::move.
        auto building = buildMediaMetadataMenuLines({api, cache, nullptr, "en"}, type, media);
        lines = int(QCoro::waitFor(std::move(building)).size());
    }
    state.counters["lines"] = lines;
}

void BM_MenuLinesOfA24MegapixelJpeg(benchmark::State& state) {
    const QString path = scratch->filePath("big.jpg");
    QImage photo(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 170, 60));
    painter.fillRect(photo.rect(), gradient);
    // The painter has to finish before the image is saved.
    painter.end();
    photo.save(path, "JPG", 88);
    // Adds the camera data to the saved JPEG, which must happen before putFile reads its bytes.
    // The overwrite option stops exiftool from leaving a backup copy beside the file.
    QProcess::execute("exiftool", {"-q", "-overwrite_original", "-Make=Canon", "-Model=EOS R6",
                                   "-DateTimeOriginal=2024:06:01 14:30:05", "-FNumber=1.8",
                                   "-ExposureTime=1/125", "-ISO=200", "-FocalLength=35", path});
    menuLines(state, "image", putFile("big.jpg", path));
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_MenuLinesOfA24MegapixelJpeg)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MenuLinesOfAFiveMinuteVideo(benchmark::State& state) {
    const QString path = scratch->filePath("long.mp4");
    // Makes a test pattern of 300 s at 10 frames a second, 3,000 frames in all. The small picture
    // and the fast preset shorten this preparation, which lies outside the timed loop.
    QProcess::execute(
        "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x360:rate=10", "-t",
                   "300", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
    menuLines(state, "video", putFile("long.mp4", path));
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_MenuLinesOfAFiveMinuteVideo)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    // Must be set before the application object, which chooses its platform plugin when it is
    // built.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Outlives the server, the container and the cache declared below, since locals are destroyed
    // in reverse order.
    QTemporaryDir dir;
    scratch = &dir;
    Prefs::overridePath(dir.filePath("prefs.ini"));
    QProcess server;
    const int port =
        startBenchDevServer(server, quilloSourceDir() + QStringLiteral("/devserver/server.js"));
    if (port == 0) {
        fprintf(stderr, "the dev server did not start\n");
        return 1;
    }
    serverUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Seeding uses only the server's address, so it can run before the client signs in.
    seedGrid();

    ProviderContainer providers;
    container = &providers;
    providers.overrideWith(apiProvider, std::make_unique<ApiClient>(serverUrl));
    ApiClient* api = &providers.read(apiProvider);
    // The client takes its server address when configured, tokens or not.
    api->configure(std::nullopt, std::nullopt);
    auto login = api->post("/api/auth/login", QJsonObject{{"email", "anna@quillo.test"},
                                                          {"password", "quillo-demo"},
                                                          {"platform", "linux"},
                                                          {"deviceLabel", "bench"},
                                                          {"clientLabel", "bench"}});
    // waitFor never returns from a task that throws: the login reports its
    // failure itself.
    QJsonObject tokens;
    QString failure;
    // The login task is moved into the coroutine's own parameter, so it lives as long as the
    // coroutine that awaits it. The tokens are filled in only on success; otherwise the error text
    // is set.
    QCoro::waitFor(
        [](QCoro::Task<ApiResponse> task, QJsonObject* out, QString* error) -> QCoro::Task<void> {
            try {
                const ApiResponse response = co_await std::move(task);
                *out = response.data.toObject();
            } catch (const std::exception& e) {
                *error = QString::fromUtf8(e.what());
            }
        }(std::move(login), &tokens, &failure));
    if (!failure.isEmpty()) {
        fprintf(stderr, "signing in failed: %s\n", qPrintable(failure));
        return 1;
    }
    // Configures the client a second time, now with the tokens, so the benchmarks' requests are
    // made as the signed-in user.
    api->configure(tokens.value("accessToken").toString(), tokens.value("refreshToken").toString());
    MediaCache::Options options;
    options.supportDir = dir.filePath("support");
    // Destroyed before the container, which owns the API client that the cache points to.
    MediaCache mediaCache(options);
    mediaCache.setApiClient(api);
    cache = &mediaCache;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
