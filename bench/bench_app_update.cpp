// Downloading and verifying a 300 MB release archive from the dev server as
// the update feature does (streamed to ".part", SHA-256 on a worker), beside
// a plain loopback download of the same bytes that keeps nothing. Reports
// the throughput of both, the peak resident memory while the update runs
// and the longest time the user-interface thread went without turning its
// event loop (measured by a 2 ms timer).

#include "bench_support.h"
#include "build_paths.h"
#include "core/updates/remote_release.h"
#include "core/updates/updates_folder.h"
#include "services/updates/app_update_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

// 300 × 1024 × 1024 = 314,572,800 bytes. The same figure is asked of the dev server, put in the
// release and compared with what arrived, so a change here keeps all three in step.
constexpr qint64 kArchiveBytes = 300LL * 1024 * 1024;

// What both benchmarks share: the running server, its base address and the release to fetch.
// Nothing is usable until start() has returned true.
struct UpdateBenchFixture {
    QTemporaryDir dir;
    QProcess server;
    QString base;
    RemoteReleaseInfo release;

    // Blocks until the reply finishes, up to 120 s, since the server has to make the archive
    // before it can answer. An answer that is not a JSON object comes back as an empty object,
    // which start() then sees as a missing checksum.
    QJsonObject post(const QString& path, const QJsonObject& body) {
        QNetworkAccessManager net;
        QNetworkRequest request(QUrl(base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = net.post(request, QJsonDocument(body).toJson());
        waitUntil([reply] { return reply->isFinished(); }, 120000);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

    // Returns false when the server gives no port or its answer holds no checksum for the archive.
    bool start() {
        const int port =
            startBenchDevServer(server, quilloSourceDir() + QStringLiteral("/devserver/server.js"));
        if (port == 0) return false;
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        const QJsonObject files =
            post("/api/test/downloads",
                 {{"files", QJsonObject{{"quillo-v1.6.4.zip",
                                         QJsonObject{{"size", kArchiveBytes}, {"seed", 5}}}}}})
                .value("files")
                .toObject();
        release.buildNumber = 10604;
        release.file = QStringLiteral("quillo-v1.6.4.zip");
        release.sizeBytes = kArchiveBytes;
        // The server's own checksum of the generated bytes becomes the expected one, so no digest
        // has to be kept in step with the size and seed.
        release.sha256 = files.value(release.file).toObject().value("sha256").toString();
        // Sends the update's files into the temporary folder; BM_UpdateDownloadAndVerify empties
        // the same "updates" folder before each run, so the two paths must stay equal.
        setAppUpdatesDirectoryOverride(dir.filePath("updates"));
        return !release.sha256.isEmpty();
    }
};

// Benchmark functions receive nothing but their state, so main() hands the fixture over here. It
// points at a local of main() and is set just while the benchmarks run.
UpdateBenchFixture* fixture = nullptr;

void BM_PlainLoopbackDownload(benchmark::State& state) {
    for (auto _ : state) {
        QNetworkAccessManager net;
        QElapsedTimer took;
        took.start();
        QNetworkReply* reply =
            net.get(QNetworkRequest(QUrl(fixture->base + "/downloads/quillo-v1.6.4.zip")));
        qint64 received = 0;
        // Each chunk is counted and dropped, so memory and disk play no part in this baseline.
        QObject::connect(reply, &QNetworkReply::readyRead,
                         [reply, &received] { received += reply->readAll().size(); });
        waitUntil([reply] { return reply->isFinished(); }, 300000);
        // Picks up bytes still buffered when the reply finished, which would otherwise make the
        // count come out short.
        received += reply->readAll().size();
        const double seconds = double(took.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["MB_per_s"] = double(received) / (1024.0 * 1024.0) / seconds;
        reply->deleteLater();
        if (received != kArchiveBytes) state.SkipWithError("short download");
    }
}

void BM_UpdateDownloadAndVerify(benchmark::State& state) {
    for (auto _ : state) {
        // Without this the second iteration would start with the first one's archive already in
        // place.
        QDir(fixture->dir.filePath("updates")).removeRecursively();
        AppUpdateService service([] { return fixture->base; }, nullptr);
        const double before = residentMb();
        // Created before the clock starts, so the meter is running for the whole download.
        StallMeter meter;
        QElapsedTimer took;
        took.start();
        auto downloading = service.downloadRelease({}, fixture->release);
        // Waits in an event loop, which lets the download progress and the meter's timer fire on
        // this thread.
        const QString path = QCoro::waitFor(std::move(downloading));
        const double seconds = double(took.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["MB_per_s"] = double(kArchiveBytes) / (1024.0 * 1024.0) / seconds;
        state.counters["rss_before_MB"] = before;
        state.counters["rss_peak_MB"] = meter.peakMb;
        state.counters["longest_ui_stall_ms"] = double(meter.longest);
        // A path that names no file has size 0, so a failed download is reported here as well.
        if (QFileInfo(path).size() != kArchiveBytes) state.SkipWithError("archive size wrong");
    }
}

}  // namespace

// The reported time is the one given to SetIterationTime, so creating the network manager is not
// counted.
BENCHMARK(BM_PlainLoopbackDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UpdateDownloadAndVerify)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    UpdateBenchFixture f;
    if (!f.start()) {
        std::fprintf(stderr, "the dev server did not start\n");
        return 1;
    }
    fixture = &f;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    // Ends the server's standard input and gives it up to 5 s to exit; the QProcess destructor
    // would kill it if it were still running.
    f.server.closeWriteChannel();
    f.server.waitForFinished(5000);
    return 0;
}
