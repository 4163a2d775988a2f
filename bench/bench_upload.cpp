// Upload throughput as a user feels it: a file sent in one multipart request
// (8 MiB) and one sent in 4 MiB chunks through an upload session (64 MiB), to
// the dev server on loopback, beside a plain loopback TCP transfer of the same
// bytes as the ceiling (blocking send() from memory to a thread that recv()s
// and drops them: no HTTP, no disk, no event loop), and beside the same bytes
// POSTed to a dev-server route that drops them (HTTP and Node, no parsing or
// disk), once through QNetworkAccessManager and once through the streaming
// sender the uploads use, and the streamed POST once more to the same route
// writing them to a file the way uploads are stored (the floor any upload to
// this server has: the transfer plus Node writing to disk). "client_cpu_ms" is this process's CPU
// time (all threads) per iteration. "raw TCP, stored" sends the same bytes the way the plain
// transfer does (blocking send() from memory, timed from connecting until the answer is read), but
// into the dev server's process over a bare TCP connection: the server writes them to a new file in
// its uploads folder through the same writer as its upload routes and answers with their count once
// all are written. It is the server's own part of an upload without HTTP: Node taking bytes off a
// socket and writing them to the uploads folder. A table at the end sets each upload beside the
// plain transfer, the raw stored transfer, the dropped POST and the stored POST of its bytes, with
// its share of each: the plain transfer is the machine's ceiling, the raw stored transfer what the
// server's process does with the bytes apart from HTTP, the dropped POST the ceiling of any HTTP
// body to Node, and the stored POST that plus the server's writes, which an upload pays as well.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <QCoro/QCoroTask>

#include "bench_support.h"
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
        const int port =
            startBenchDevServer(server, quilloSourceDir() + QStringLiteral("/devserver/server.js"));
        if (port == 0) return false;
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

// Megabytes (10^6 bytes) per second of each benchmark, for the table.
std::map<std::string, double> rates;

void noteRate(const std::string& key, benchmark::State& state, qint64 bytesPerIteration,
              double seconds) {
    if (seconds > 0 && state.iterations() > 0)
        rates[key] = double(bytesPerIteration) * double(state.iterations()) / seconds / 1e6;
}

// The table's key of a benchmark: its kind and the file it sends.
std::string keyOf(const char* kind, const QString& path) {
    return std::string(kind) + (path == fixture->small ? " small" : " large");
}

// Untimed rounds before each benchmark that talks to the server, 64 MiB of
// its bytes in all (one round of the large file, eight of the small one): the
// server's code for a route runs interpreted for its first few MiB, and one
// round of 8 MiB left the single-shot figures depending on which benchmarks
// had run before them (an upload alone measured at half the rate it has once
// warm). Every benchmark to the server is warmed alike.
int warmingRounds(qint64 bytesPerRound) {
    return int(std::max<qint64>(1, ((64 << 20) + bytesPerRound - 1) / bytesPerRound));
}

double cpuMs() {
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

void upload(benchmark::State& state, const QString& path) {
    MediaService service(*fixture->client);
    const qint64 size = QFileInfo(path).size();
    double cpu = 0;
    double seconds = 0;
    for (int round = 0; round < warmingRounds(size); ++round) {
        auto warming = service.uploadFile(path);
        QCoro::waitFor(std::move(warming));
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMs();
        auto sending = service.uploadFile(path);
        QCoro::waitFor(std::move(sending));
        cpu += cpuMs() - cpuStart;
        seconds += timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.SetBytesProcessed(state.iterations() * size);
    noteRate(keyOf("upload", path), state, size, seconds);
    state.counters["client_cpu_ms"] = cpu / double(state.iterations());
}

void BM_UploadSingleShot8MiB(benchmark::State& state) {
    upload(state, fixture->small);
}

void BM_UploadChunked64MiB(benchmark::State& state) {
    upload(state, fixture->large);
}

// Connects to the address, sends every byte in 1 MiB writes and shuts the
// sending side; false when the connection failed or broke on the way.
bool sendAndShut(int sender, const sockaddr_in& address, const QByteArray& bytes) {
    bool sent = ::connect(sender, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    for (qint64 offset = 0; sent && offset < bytes.size();) {
        const ssize_t n = ::send(sender, bytes.constData() + offset,
                                 std::min<qint64>(1 << 20, bytes.size() - offset), 0);
        sent = n > 0;
        offset += std::max<ssize_t>(n, 0);
    }
    ::shutdown(sender, SHUT_WR);
    return sent;
}

// The same bytes through a plain loopback TCP connection: this thread
// send()s them from memory, a thread of its own recv()s and drops them, as
// two processes would; timed from connecting until the last byte is read.
void loopback(benchmark::State& state, const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    double seconds = 0;
    for (auto _ : state) {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ::close(listener);
            state.SkipWithError("no loopback listener");
            break;
        }
        qint64 received = 0;
        std::thread receiver([listener, &received] {
            const int peer = ::accept(listener, nullptr, nullptr);
            std::vector<char> buffer(1 << 20);
            for (;;) {
                const ssize_t n = ::recv(peer, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                received += n;
            }
            ::close(peer);
        });
        QElapsedTimer timer;
        timer.start();
        const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
        sendAndShut(sender, address, bytes);  // a broken send shows as bytes missing below
        receiver.join();                      // the receiver has read the last byte
        const double elapsed = timer.nsecsElapsed() / 1e9;
        ::close(sender);
        ::close(listener);
        if (received != bytes.size()) {
            state.SkipWithError("the receiver did not get every byte");
            break;
        }
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    noteRate(keyOf("plain", path), state, bytes.size(), seconds);
}

// The same bytes over a bare TCP connection into the dev server, which
// stores them as it stores uploads and answers with their count.
void rawIntoServer(benchmark::State& state, const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    ApiResponse opened;
    try {
        auto opening = fixture->client->post("/api/test/raw-sink", QJsonObject{});
        opened = QCoro::waitFor(std::move(opening));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());  // a dev server without the listener
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(opened.data.toObject().value("port").toInt()));
    auto sendOnce = [&]() -> qint64 {
        const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
        const bool sent = sendAndShut(sender, address, bytes);
        QByteArray answer;
        char buffer[64];
        for (ssize_t n; sent && (n = ::recv(sender, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, n);
        ::close(sender);
        bool ok = false;
        const qint64 count = answer.toLongLong(&ok);
        return sent && ok ? count : -1;
    };
    for (int round = 0; round < warmingRounds(bytes.size()); ++round) sendOnce();
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qint64 count = sendOnce();
        const double elapsed = timer.nsecsElapsed() / 1e9;
        if (count != bytes.size()) {
            state.SkipWithError("the server did not store every byte");
            break;
        }
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    noteRate(keyOf("raw", path), state, bytes.size(), seconds);
}

void BM_RawTcpStored8MiB(benchmark::State& state) {
    rawIntoServer(state, fixture->small);
}

void BM_RawTcpStored64MiB(benchmark::State& state) {
    rawIntoServer(state, fixture->large);
}

// The same bytes as one raw POST body through ApiClient to a route that
// reads and drops them, or stores them.
void sinkPost(benchmark::State& state, const QString& path, bool streamed, bool store = false) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    double cpu = 0;
    double seconds = 0;
    ApiRequest request =
        ApiRequest::make("POST", store ? QStringLiteral("/api/test/upload-sink?store=1")
                                       : QStringLiteral("/api/test/upload-sink"));
    request.rawBody = bytes;
    request.streamBody = streamed;
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/octet-stream")});
    try {
        for (int round = 0; round < warmingRounds(bytes.size()); ++round) {
            auto warming = fixture->client->send(request);
            QCoro::waitFor(std::move(warming));
        }
    } catch (const std::exception&) {
        // the timed rounds report it
    }
    for (auto _ : state) {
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
        seconds += timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (answer.data.toObject().value("receivedBytes").toInteger() != bytes.size()) {
            state.SkipWithError("the server did not get every byte");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["client_cpu_ms"] = cpu / double(state.iterations());
    noteRate(keyOf(store      ? "stored"
                   : streamed ? "streamed"
                              : "qnam",
                   path),
             state, bytes.size(), seconds);
}

void BM_HttpPostDropped8MiB(benchmark::State& state) {
    sinkPost(state, fixture->small, false);
}

void BM_HttpPostDropped64MiB(benchmark::State& state) {
    sinkPost(state, fixture->large, false);
}

void BM_StreamedPostDropped8MiB(benchmark::State& state) {
    sinkPost(state, fixture->small, true);
}

void BM_StreamedPostDropped64MiB(benchmark::State& state) {
    sinkPost(state, fixture->large, true);
}

void BM_StreamedPostStored8MiB(benchmark::State& state) {
    sinkPost(state, fixture->small, true, true);
}

void BM_StreamedPostStored64MiB(benchmark::State& state) {
    sinkPost(state, fixture->large, true, true);
}

void BM_LoopbackTcp8MiB(benchmark::State& state) {
    loopback(state, fixture->small);
}

void BM_LoopbackTcp64MiB(benchmark::State& state) {
    loopback(state, fixture->large);
}

// Each upload beside the plain transfer and the dropped and stored POSTs of
// its bytes.
void printSummary() {
    struct Row {
        const char* what;
        std::string plain;
        std::string raw;
        std::string dropped;
        std::string stored;
        std::string upload;
    };
    const Row rows[] = {
        {"single-shot, 8 MiB", "plain small", "raw small", "streamed small", "stored small",
         "upload small"},
        {"chunked, 64 MiB", "plain large", "raw large", "streamed large", "stored large",
         "upload large"},
    };
    std::printf("\n%-20s %14s %15s %14s %13s %8s %9s %8s %11s %10s\n", "upload (MB/s)",
                "plain loopback", "raw TCP, stored", "POST, dropped", "POST, stored", "upload",
                "of plain", "of raw", "of dropped", "of stored");
    // A share of a reference that did not run prints as "-".
    auto share = [](double upload, double reference) {
        char text[16];
        if (reference > 0)
            std::snprintf(text, sizeof text, "%.0f%%", 100 * upload / reference);
        else
            std::snprintf(text, sizeof text, "-");
        return std::string(text);
    };
    for (const Row& row : rows) {
        if (!rates.count(row.plain) || !rates.count(row.upload)) continue;
        const double plain = rates[row.plain];
        const double upload = rates[row.upload];
        const double raw = rates.count(row.raw) ? rates[row.raw] : 0;
        const double dropped = rates.count(row.dropped) ? rates[row.dropped] : 0;
        const double stored = rates.count(row.stored) ? rates[row.stored] : 0;
        std::printf("%-20s %14.0f %15.0f %14.0f %13.0f %8.0f %9s %8s %11s %10s\n", row.what, plain,
                    raw, dropped, stored, upload, share(upload, plain).c_str(),
                    share(upload, raw).c_str(), share(upload, dropped).c_str(),
                    share(upload, stored).c_str());
    }
}

}  // namespace

BENCHMARK(BM_LoopbackTcp8MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawTcpStored8MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HttpPostDropped8MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StreamedPostDropped8MiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_StreamedPostStored8MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UploadSingleShot8MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoopbackTcp64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawTcpStored64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HttpPostDropped64MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StreamedPostDropped64MiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_StreamedPostStored64MiB)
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
    printSummary();
    benchmark::Shutdown();
    fixture = nullptr;
    f.server.closeWriteChannel();  // the server ends with its stdin
    f.server.waitForFinished(5000);
    return 0;
}
