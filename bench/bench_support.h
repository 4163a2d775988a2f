#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>

#include <QMetaObject>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <vector>

// Small helpers the benchmark programs share.

// Turns the event loop until the condition holds; false after `ms`.
inline bool waitUntil(const std::function<bool()>& condition, int ms = 20000, int sliceMs = 5) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

// The process's resident memory in MB, or -1 where /proc is not there.
inline double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').at(0).toDouble() / 1024;
    return -1;
}

// The longest gap between two turns of the event loop while it runs, and
// the peak resident memory seen meanwhile.
struct StallMeter {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    double peakMb = 0;
    StallMeter() {
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
            peakMb = std::max(peakMb, residentMb());
        });
        clock.start();
        timer.start();
    }
};

// The memory the process wrote and alone holds, in MB (its heap, its other
// anonymous memory, its written copies of pages), or -1 without /proc. Clean
// private pages are left out: they are mostly the libraries' code, which
// counts as private only while no other process maps the same files, so a
// test run beside the benchmark moved the figure by tens of MB either way.
inline double privateMb() {
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly)) return -1;
    double kb = 0;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Private_Dirty:"))
            kb += line.simplified().split(' ').value(1).toDouble();
    return kb / 1024;
}

// Moves a Flickable's content the way input does: from inside the event
// loop's delivery. Qt frees what a list lets go of (deleteLater) only when the
// loop that was running at the time returns; set from outside any loop, as a
// benchmark's own code runs, the released delegates would pile up unfreed.
inline void scrollTo(QObject* flickable, double contentY) {
    QMetaObject::invokeMethod(
        flickable, [flickable, contentY] { flickable->setProperty("contentY", contentY); },
        Qt::QueuedConnection);
}

// The value below which the fraction `p` of `values` lies (0.5 the median).
inline double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

// The frame-time counters every scrolling benchmark reports.
inline void reportFrameTimes(benchmark::State& state, const std::vector<double>& frameMs) {
    state.counters["frames"] = double(frameMs.size());
    state.counters["frame_median_ms"] = percentile(frameMs, 0.5);
    state.counters["frame_p95_ms"] = percentile(frameMs, 0.95);
    state.counters["frame_p99_ms"] = percentile(frameMs, 0.99);
}

// Starts the dev server (`script`, its server.js) on free ports; it ends
// when its standard input closes, with the benchmark. Its port, or 0 when it
// did not come up within `ms`.
inline int startBenchDevServer(QProcess& server, const QString& script, int ms = 60000) {
    server.setProgram(QStringLiteral("node"));
    server.setArguments({script, QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--origin2-port"), QStringLiteral("0"),
                         QStringLiteral("--test-mode"), QStringLiteral("--exit-with-stdin")});
    server.start();
    QByteArray out;
    waitUntil(
        [&] {
            out += server.readAllStandardOutput();
            return out.contains('\n') || server.state() == QProcess::NotRunning;
        },
        ms);
    const qsizetype at = out.indexOf('{');
    if (at < 0) return 0;
    return QJsonDocument::fromJson(out.mid(at, out.indexOf('\n', at) - at))
        .object()
        .value(QStringLiteral("port"))
        .toInt();
}

// Ends a dev server started by startBenchDevServer: it leaves when its
// standard input closes; one that does not within a few seconds is killed.
// Either way it is gone before the QProcess is, which Qt would warn about.
inline void stopBenchDevServer(QProcess& server) {
    if (server.state() == QProcess::NotRunning) return;
    server.closeWriteChannel();
    if (server.waitForFinished(5000)) return;
    server.kill();
    server.waitForFinished(5000);
}

// Posts a test control of the dev server at `serverUrl` plainly and answers
// its body (empty after a minute without one).
inline QJsonObject postBenchControl(const QString& serverUrl, const QString& action,
                                    const QJsonObject& body) {
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(serverUrl + QStringLiteral("/api/test/") + action));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.post(request, QJsonDocument(body).toJson());
    waitUntil([reply] { return reply->isFinished(); }, 60000);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}
