/*
 * Runs ffmpeg and ffprobe as child processes and lets coroutines wait for their end.
 * FfmpegChildRun turns the process signals into one latch that run() awaits; the runners below
 * keep the run object in their own coroutine frame and read exit code and output once the latch
 * has fired. Progress is parsed from standard output while the process lives, and a cancel kills
 * the process, which then ends along the same path.
 */
#include "services/media/ffmpeg_process.h"

#include "core/base/clock.h"
#include "core/net/api_request.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcFfmpeg, "quillo.media.ffmpeg")

QString ffmpegProgram() {
    return QStringLiteral("ffmpeg");
}

QString ffprobeProgram() {
    return QStringLiteral("ffprobe");
}

QString ffmpegFileArg(const QString& path) {
    return QStringLiteral("file:") + QFileInfo(path).absoluteFilePath();
}

QCoro::Task<void> ffmpegYield() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

FfmpegChildRun::FfmpegChildRun(QString program, QStringList args) {
    m_process.setProgram(std::move(program));
    m_process.setArguments(std::move(args));
    // Separate channels keep error text out of the progress lines and the JSON on standard output;
    // the null input keeps the child from waiting for a key.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // The waiter resumes on a later turn, never inside QProcess's own
    // signal, so it may destroy this run as soon as it wakes.
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus st) {
        // A crash or a kill leaves no exit code, which the runners' comparison with 0 counts as a
        // failure.
        m_exitCode = st == QProcess::NormalExit ? std::optional<int>(code) : std::nullopt;
        finishLater();
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        // A process that never started emits no finished signal, so the latch is fired here. After
        // a crash finished still follows, so that error is left to the handler above.
        if (e == QProcess::FailedToStart) {
            m_failedToStart = true;
            finishLater();
        }
    });
}

FfmpegChildRun::~FfmpegChildRun() {
    // Cut the signals first: the kill below would otherwise call handlers of an object half
    // destroyed. The wait blocks this thread for at most 2 seconds.
    m_process.disconnect(this);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

// Only the first call acts. A killed process reports finished, which fires the latch; with no
// process running no signal would come, so the latch is fired here.
void FfmpegChildRun::stop() {
    if (m_stopped) return;
    m_stopped = true;
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
    else
        finishLater();
}

QCoro::Task<void> FfmpegChildRun::run() {
    m_process.start();
    // A signal already emitted cannot wake a waiter that comes later, hence the check.
    if (!m_done.isFired()) {
        auto ended = qCoro(&m_done, &AsyncLatch::fired);
        co_await std::move(ended);
    }
}

void FfmpegChildRun::finishLater() {
    QMetaObject::invokeMethod(
        this, [this] { m_done.fire(); }, Qt::QueuedConnection);
}

QCoro::Task<bool> runFfmpegWithProgress(QStringList args, std::shared_ptr<ApiCancelToken> token,
                                        qint64 durationMs, std::function<void(double)> onProgress) {
    if (token && token->isCancelled()) co_return false;
    QStringList full{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                     QStringLiteral("-loglevel"),    QStringLiteral("error"),
                     QStringLiteral("-nostats"),     QStringLiteral("-progress"),
                     QStringLiteral("pipe:1")};
    full += args;
    FfmpegChildRun run(ffmpegProgram(), full);
    double lastFraction = -1;
    qint64 lastReportMs = 0;
    QByteArray pending;
    // The handler uses this coroutine's locals by reference. Its context is the run, whose
    // destructor cuts the connection.
    QObject::connect(&run.process(), &QProcess::readyReadStandardOutput, &run, [&] {
        pending += run.process().readAllStandardOutput();
        qsizetype nl;
        // A read may end in the middle of a line; the rest stays in `pending` until its newline
        // arrives.
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(nl).trimmed();
            pending.remove(0, nl + 1);
            if (!line.startsWith("out_time_us=") && !line.startsWith("out_time_ms=")) continue;
            // Lines are still consumed when nothing may be reported. A duration of 0, as runFfmpeg
            // passes, thus gives no progress.
            if (run.stopped() || (token && token->isCancelled()) || durationMs <= 0) continue;
            bool ok = false;
            // Both keys carry microseconds.
            const qint64 us = line.mid(line.indexOf('=') + 1).toLongLong(&ok);
            if (!ok || us <= 0) continue;
            // 5000000 us of a 10000 ms clip is 5000 / 10000 = 0.5. The cap at 0.98 leaves 1.0 to
            // the report after the process has ended.
            const double fraction = std::clamp(double(us / 1000) / double(durationMs), 0.0, 0.98);
            const qint64 now = Clock::system().monotonicMs();
            // After a report of 0.50, 0.53 is reported at once, but 0.51 only when 400 ms have
            // passed. Starting at -1 lets the first value through.
            if (fraction >= lastFraction + 0.02 || now - lastReportMs >= 400) {
                lastFraction = fraction;
                lastReportMs = now;
                if (onProgress) onProgress(fraction);
            }
        }
    });
    QMetaObject::Connection onCancel;
    if (token) {
        onCancel =
            QObject::connect(token.get(), &ApiCancelToken::cancelled, &run, [&run] { run.stop(); });
    }
    auto running = run.run();
    co_await std::move(running);
    QObject::disconnect(onCancel);
    // Checked before the cancel, so a missing program throws even when the token was cancelled
    // too.
    if (run.failedToStart())
        throw std::runtime_error("ffmpeg could not be started: " +
                                 run.process().errorString().toStdString());
    // A cancel wins over an exit code of 0 that arrived with it.
    if (run.stopped() || (token && token->isCancelled())) co_return false;
    const std::optional<int> code = run.exitCode();
    if (onProgress) onProgress(1.0);
    if (code != 0) {
        qCInfo(lcFfmpeg).noquote()
            << "ffmpeg failed:" << code.value_or(-1)
            << QString::fromUtf8(run.process().readAllStandardError()).left(400);
    }
    co_return code == 0;
}

QCoro::Task<bool> runFfmpeg(QStringList args) {
    auto running = runFfmpegWithProgress(std::move(args), nullptr, 0, {});
    const bool ok = co_await std::move(running);
    co_return ok;
}

QCoro::Task<std::optional<QByteArray>> readFfprobeJson(QString path) {
    FfmpegChildRun run(ffprobeProgram(), {QStringLiteral("-v"), QStringLiteral("error"),
                                          QStringLiteral("-print_format"), QStringLiteral("json"),
                                          QStringLiteral("-show_streams"),
                                          QStringLiteral("-show_format"), ffmpegFileArg(path)});
    auto running = run.run();
    co_await std::move(running);
    if (run.failedToStart())
        throw std::runtime_error("ffprobe could not be started: " +
                                 run.process().errorString().toStdString());
    if (run.exitCode() != 0) co_return std::nullopt;
    std::optional<QByteArray> json = run.process().readAllStandardOutput();
    co_return json;
}

std::optional<qint64> ffprobeFormatDurationMs(const QJsonObject& root) {
    bool ok = false;
    const double seconds = root.value(QStringLiteral("format"))
                               .toObject()
                               .value(QStringLiteral("duration"))
                               .toString()
                               .toDouble(&ok);
    // ffprobe writes the duration as a string: "12.3456" gives 12346. A missing entry becomes an
    // empty string, which fails to parse.
    if (!ok || !std::isfinite(seconds)) return std::nullopt;
    return std::llround(seconds * 1000);
}
