#pragma once
// Decides whether a file goes up as it lies on disk or is first made smaller:
// a video larger than 60 MiB, or one whose long edge exceeds the chosen
// quality, is rewritten with ffmpeg into a temporary MP4. ffmpeg and ffprobe
// run as child processes with argument lists; each preparation owns its run,
// and its cancel token ends that run only.

#include "core/prefs/upload_video_settings.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ApiCancelToken;

struct PreparedUploadFile {
    QString path;
    bool isTemp = false;
    std::optional<QString> mimeType;
    bool operator==(const PreparedUploadFile&) const = default;
};

struct UploadVideoMeta {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> longEdge;
    std::optional<qint64> durationMs;
    std::optional<QString> videoCodec;
    std::optional<QString> audioCodec;
    bool operator==(const UploadVideoMeta&) const = default;
};

struct VideoFileDimensions {
    std::optional<qint64> durationMs;
    std::optional<int> height;
    std::optional<int> width;
};

inline constexpr qint64 kAlwaysPrepareVideoBytes = 62914560;  // 60 MiB

// The client's own temporary folder (private, under its cache location):
// transcode outputs and upload resume records live here, and the storage
// clean-up empties it. Created on first use.
QString uploadTempFolder();
// Points the folder elsewhere (tests); an empty text restores the default.
void setUploadTempFolder(const QString& folder);
// "<folder>/<prefix>_<milliseconds since the epoch>.<extension>", unused so far.
QString uploadTempFilePath(const QString& prefix, const QString& extension);

// Throws the HTTP client's cancellation error with the path "/upload-cancelled".
[[noreturn]] void throwUploadCancelled();

bool isVideoUploadPath(const QString& path);

QCoro::Task<PreparedUploadFile> prepareFileForUpload(
    QString path, std::shared_ptr<ApiCancelToken> cancelToken,
    std::function<void(double fraction)> onProgress,
    std::optional<UploadVideoQuality> quality = std::nullopt);

// Width, height and duration of a video file; all absent for other paths.
QCoro::Task<VideoFileDimensions> probeVideoFileDimensions(QString path);

// What ffprobe reports of a video; the empty meta when it knows nothing.
QCoro::Task<UploadVideoMeta> readUploadVideoMeta(QString path);
// The same from ffprobe's JSON output.
UploadVideoMeta parseUploadVideoMeta(const QByteArray& ffprobeJson);

// The ffmpeg argument lists to try in order (each without the program name
// and without the progress options). Paths go in as single arguments.
QList<QStringList> uploadTranscodeCommands(qint64 length, const QString& input, int edge,
                                           const UploadVideoMeta& meta, const QString& output);
bool canRemuxUploadOnly(const UploadVideoMeta& meta, const QString& input, qint64 length, int edge);
