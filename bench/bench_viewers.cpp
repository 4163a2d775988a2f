// The document viewer where users feel it: a 100-page PDF's first page for
// the chat card, and the memory the viewer holds after paging through all of
// it at window size (each page drawn as it comes into view, then let go); and
// a video already on this computer, from the moment its gallery page becomes
// current to the first frame the player hands to the screen.
#include "core/base/providers.h"
#include "platform/process_stats.h"
#include "screens/media/gallery_video_page.h"
#include "services/media/pdf_render.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <benchmark/benchmark.h>

namespace {

// The file lives in the caller's temporary directory, so the returned path holds only as long as
// that directory object does. Each page gets 40 lines of text and a coloured bar, so no page
// renders blank.
QString hundredPages(const QTemporaryDir& dir) {
    const QString path = dir.filePath("long.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < 100; ++i) {
        // The painter already starts on page one; a new page before it would leave a blank first
        // page and make 101.
        if (i > 0) writer.newPage();
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        for (int line = 0; line < 40; ++line)
            painter.drawText(300, 300 + line * 220,
                             QStringLiteral("Page %1, line %2: the household's trip notes")
                                 .arg(i + 1)
                                 .arg(line + 1));
        // The last text baseline is 300 + 39 * 220 = 8880, so the bar at 9500 stays clear of it.
        // The hue moves 37 degrees a page, and page 11 wraps to 370 % 360 = 10.
        painter.fillRect(300, 9500, 4000, 1200, QColor::fromHsv((i * 37) % 360, 120, 230));
    }
    painter.end();
    return path;
}

// The PDF is written before the loop, so only the call that turns its path into a PNG is timed.
void BM_PdfFirstPageForTheCard(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = hundredPages(dir);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray png = renderPdfFirstPagePng(path, QSize(296, 419));
        bytes = png.size();
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["pngKB"] = double(bytes) / 1024;
}
BENCHMARK(BM_PdfFirstPageForTheCard)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfViewerMemoryAfterPagingThroughAll(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = hundredPages(dir);
    // Taken once the PDF is written, so the memory used to make it is not counted as growth.
    const auto before = processResidentBytes().value_or(0);
    std::int64_t after = 0;
    for (auto _ : state) {
        std::shared_ptr<QPdfDocument> document = openPdfDocument(path);
        // The view holds the page in view and the one coming in.
        QImage shown, next;
        for (int i = 0; i < document->pageCount(); ++i) {
            // After the swap `next` holds the page just left, and this assignment lets it go, so
            // between renders at most two page images are held here.
            next = renderPdfPage(document, i, QSize(1120, 720));
            std::swap(shown, next);
        }
        // Read while the document and both images are still alive, since they are part of what is
        // measured. Each pass overwrites the value, so the counters show the last one.
        after = processResidentBytes().value_or(0);
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["residentGrowthMB"] = double(after - before) / (1024 * 1024);
    state.counters["residentMB"] = double(after) / (1024 * 1024);
}
BENCHMARK(BM_PdfViewerMemoryAfterPagingThroughAll)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

// A 20-second 1280×720 H.264 clip, as a phone would send it.
QString cachedClip(const QTemporaryDir& dir) {
    const QString path = dir.filePath("walk.mp4");
    QProcess ffmpeg;
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {"-y", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=20",
         "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "veryfast", path});
    // The wait also returns false when ffmpeg cannot start, so a missing program, a run past two
    // minutes and an error exit all give the empty path the caller checks for.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return {};
    return path;
}

void BM_CachedVideoTimeToFirstFrame(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = cachedClip(dir);
    if (path.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    GalleryMediaItem item;
    item.messageId = QStringLiteral("m-video");
    item.type = QStringLiteral("video");
    item.localPath = path;
    item.media.url = QStringLiteral("/api/media/file/walk.mp4");
    item.media.mimeType = QStringLiteral("video/mp4");
    item.media.name = QStringLiteral("walk.mp4");
    int failures = 0;
    for (auto _ : state) {
        // A new container, page and sink on each pass, built before the clock starts, keep setup
        // out of the measured time.
        ProviderContainer container;
        GalleryVideoPageModel page(container, item);
        QVideoSink sink;
        page.attachVideoSink(&sink);
        QEventLoop loop;
        bool shown = false;
        // Empty frames are ignored and only the first valid one counts. The loop is the context
        // object and is destroyed before the sink and page, so signals from their teardown no
        // longer reach these lambdas.
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &loop, [&](const QVideoFrame& f) {
            if (!f.isValid() || shown) return;
            shown = true;
            loop.quit();
        });
        // An error ends the wait early with `shown` still false, so it is handled like the
        // 20-second timeout below.
        QObject::connect(&page, &GalleryVideoPageModel::stateChanged, &loop, [&] {
            if (page.state() == GalleryVideoPageModel::State::Error) loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        page.setActive(true);
        // A quit before exec() has no effect, so if the frame came during setActive, entering the
        // loop would wait for the timeout.
        if (!shown) loop.exec();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (!shown) {
            ++failures;
            state.SkipWithError("the player showed no frame");
            break;
        }
        // Manual time is given in seconds: 250 ms is passed as 0.25.
        state.SetIterationTime(ms / 1000.0);
        page.setActive(false);
    }
    state.counters["failures"] = failures;
}
BENCHMARK(BM_CachedVideoTimeToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt has already taken its own options out of argv, and this call removes the benchmark
    // library's, so whatever remains is unknown and ends the run with code 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
