#pragma once
// Running ffmpeg and ffprobe as child processes with argument lists: the one
// runner of the upload preparation and the capture steps. Paths go in through
// ffmpegFileArg, so no file name can turn into an option or a protocol.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QJsonObject;

#include "core/base/async.h"

class ApiCancelToken;

// The programs used.
QString ffmpegProgram();
QString ffprobeProgram();

// ffmpeg reads "file:" paths as plain files, whatever the name looks like
// (a leading dash, a quote, a colon, "concat:..."); absolute, so never an option.
QString ffmpegFileArg(const QString& path);

// Resumes the awaiting coroutine on the next turn of the event loop.
QCoro::Task<void> ffmpegYield();

// One child process run to its end: its exit code, or nullopt when it did not
// start or was stopped.
class FfmpegChildRun : public QObject {
public:
    FfmpegChildRun(QString program, QStringList args);
    ~FfmpegChildRun() override;

    QProcess& process() { return m_process; }
    bool failedToStart() const { return m_failedToStart; }
    bool stopped() const { return m_stopped; }
    std::optional<int> exitCode() const { return m_stopped ? std::nullopt : m_exitCode; }

    // Ends this run's process only.
    void stop();
    QCoro::Task<void> run();

private:
    void finishLater();

    QProcess m_process;
    AsyncLatch m_done;
    std::optional<int> m_exitCode;
    bool m_failedToStart = false;
    bool m_stopped = false;
};

// Runs one ffmpeg command (without the program name) with progress on a pipe.
// True when it exited with 0; false when it failed, or was cancelled through
// the token. Throws when ffmpeg cannot be started.
QCoro::Task<bool> runFfmpegWithProgress(QStringList args, std::shared_ptr<ApiCancelToken> token,
                                        qint64 durationMs, std::function<void(double)> onProgress);

// The same without progress or cancelling.
QCoro::Task<bool> runFfmpeg(QStringList args);

// ffprobe's JSON description (streams and format) of a file; none when ffprobe
// failed on it. Throws when ffprobe cannot be started.
QCoro::Task<std::optional<QByteArray>> readFfprobeJson(QString path);

// The format's "duration" of such a description (its parsed root) in whole
// milliseconds; none when missing, unreadable or not finite.
std::optional<qint64> ffprobeFormatDurationMs(const QJsonObject& root);
