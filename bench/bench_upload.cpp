// Upload throughput as a user feels it: a file sent in one multipart request
// (8 MiB) and one sent in 4 MiB chunks through an upload session (64 MiB), to
// the dev server on loopback, beside a plain loopback TCP transfer of the same
// bytes (no HTTP, no disk on the receiving side) as the ceiling, and beside the
// same bytes POSTed to a dev-server route that drops them (HTTP and Node, no
// parsing, disk or hashing), once through QNetworkAccessManager and once
// through the streaming sender the uploads use. "client_cpu_ms" is
// this process's CPU time (all threads) per iteration.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <ctime>

#include <QCoro/QCoroTask>

#include "build_paths.h"
#include "core/net/api_client.h"
#include "services/upload/media_service.h"
#include "services/upload/upload_video_prepare.h"

namespace {

struct Fixture {
    QTemporaryDir dir;
    QProcess server;
    std::unique_ptr<ApiClient> client;
    QString small;
    QString large;

    bool start() {
        server.setProgram("node");
        server.setArguments({QStringLiteral(QUILLO_SOURCE_DIR "/devserver/server.js"), "--port",
                             "0", "--origin2-port", "0", "--test-mode", "--exit-with-stdin"});
        server.start();
        QByteArray out;
        while (!out.contains('\n') && server.waitForReadyRead(10000))
            out += server.readAllStandardOutput();
        const qsizetype at = out.indexOf('{');
        if (at < 0) return false;
        const int port = QJsonDocument::fromJson(out.mid(at, out.indexOf('\n') - at))
                             .object()
                             .value("port")
                             .toInt();
        client = std::make_unique<ApiClient>(QStringLiteral("http://127.0.0.1:%1").arg(port));
        client->configure(std::nullopt, std::nullopt);
        auto login = client->post("/api/auth/login", QJsonObject{{"email", "anna@quillo.test"},
                                                                 {"password", "quillo-demo"},
                                                                 {"platform", "linux"},
                                                                 {"deviceLabel", "bench"},
                                                                 {"clientLabel", "bench"}});
        const ApiResponse answer = QCoro::waitFor(std::move(login));
        const QJsonObject tokens = answer.data.toObject();
        client->configure(tokens.value("accessToken").toString(),
                          tokens.value("refreshToken").toString());
        setUploadTempFolder(dir.filePath("tmp"));
        small = write("small.bin", 8 << 20);
        large = write("large.bin", 64 << 20);
        return true;
    }

    QString write(const QString& name, qint64 size) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 left = size; left > 0; left -= block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                                  block.size() / 4);
            file.write(block);
        }
        return file.fileName();
    }
};

Fixture* fixture = nullptr;

double cpuMs() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

void upload(benchmark::State& state, const QString& path) {
    MediaService service(*fixture->client);
    const qint64 size = QFileInfo(path).size();
    double cpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        auto sending = service.uploadFile(path);
        QCoro::waitFor(std::move(sending));
        cpu += cpuMs() - cpuStart;
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["client_cpu_ms"] = cpu / double(state.iterations());
}

void BM_UploadSingleShot8MiB(benchmark::State& state) {
    upload(state, fixture->small);
}

void BM_UploadChunked64MiB(benchmark::State& state) {
    upload(state, fixture->large);
}

// The same bytes through a loopback TCP connection inside this process.
void loopback(benchmark::State& state, const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost);
        QTcpSocket sender;
        QElapsedTimer timer;
        timer.start();
        sender.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        listener.waitForNewConnection(5000);
        QTcpSocket* receiver = listener.nextPendingConnection();
        qint64 received = 0;
        QObject::connect(receiver, &QTcpSocket::readyRead,
                         [&] { received += receiver->readAll().size(); });
        sender.waitForConnected(5000);
        qint64 offset = 0;
        while (received < bytes.size()) {
            if (offset < bytes.size() && sender.bytesToWrite() < (4 << 20)) {
                const qint64 n = std::min<qint64>(1 << 20, bytes.size() - offset);
                offset += sender.write(bytes.constData() + offset, n);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The same bytes as one raw POST body through ApiClient to a route that
// reads and drops them.
void droppedPost(benchmark::State& state, const QString& path, bool streamed) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    double cpu = 0;
    for (auto _ : state) {
        ApiRequest request = ApiRequest::make("POST", QStringLiteral("/api/test/upload-sink"));
        request.rawBody = bytes;
        request.streamBody = streamed;
        request.headers.append(
            {QByteArray("Content-Type"), QByteArray("application/octet-stream")});
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        auto sending = fixture->client->send(request);
        ApiResponse answer;
        try {
            answer = QCoro::waitFor(std::move(sending));
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());  // a dev server without the route
            break;
        }
        cpu += cpuMs() - cpuStart;
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (answer.data.toObject().value("receivedBytes").toInteger() != bytes.size()) {
            state.SkipWithError("the server did not get every byte");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["client_cpu_ms"] = cpu / double(state.iterations());
}

void BM_HttpPostDropped8MiB(benchmark::State& state) {
    droppedPost(state, fixture->small, false);
}

void BM_HttpPostDropped64MiB(benchmark::State& state) {
    droppedPost(state, fixture->large, false);
}

void BM_StreamedPostDropped8MiB(benchmark::State& state) {
    droppedPost(state, fixture->small, true);
}

void BM_StreamedPostDropped64MiB(benchmark::State& state) {
    droppedPost(state, fixture->large, true);
}

void BM_LoopbackTcp8MiB(benchmark::State& state) {
    loopback(state, fixture->small);
}

void BM_LoopbackTcp64MiB(benchmark::State& state) {
    loopback(state, fixture->large);
}

}  // namespace

BENCHMARK(BM_LoopbackTcp8MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HttpPostDropped8MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StreamedPostDropped8MiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_UploadSingleShot8MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoopbackTcp64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HttpPostDropped64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StreamedPostDropped64MiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_UploadChunked64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    Fixture f;
    if (!f.start()) {
        fprintf(stderr, "the dev server did not start\n");
        return 1;
    }
    fixture = &f;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture = nullptr;
    f.server.closeWriteChannel();  // the server ends with its stdin
    f.server.waitForFinished(5000);
    return 0;
}
