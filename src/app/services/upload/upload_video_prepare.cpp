/*
 * Decides whether a video has to be made smaller or repackaged before it is uploaded, and has
 * ffmpeg do it. A probe of the file yields its sizes, codecs and length; these decide whether work
 * is needed and which commands to try in turn, and the first to leave a usable output wins. If
 * none does, the original file is sent, while a cancellation is passed on as an error. An output
 * handed back is marked as temporary, and the caller must delete it.
 */
#include "services/upload/upload_video_prepare.h"

#include "core/net/api_errors.h"
#include "core/net/api_request.h"
#include "services/media/ffmpeg_process.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

#include <cmath>

Q_LOGGING_CATEGORY(lcUploadPrepare, "quillo.upload.prepare")

namespace {

QString& tempFolderOverride() {
    static QString folder;
    return folder;
}

// Even sides: libx264 refuses odd ones (960x540 fitted into 720 gives
// 720x405), which would drop every such video to the weaker fallback codec.
QString scaleFilter(int edge) {
    // The picture is fitted into a square of `edge`, so the long side is the one limited: with
    // 1280, a 1920x1080 video becomes 1280x720 and a 1080x1920 one 720x1280.
    return QStringLiteral(
               "scale=%1:%1:force_original_aspect_ratio=decrease:force_divisible_by=2:flags="
               "fast_bilinear")
        .arg(edge);
}

// AAC and MP3 can lie in an MP4 file as they are, so they are copied without loss. Another codec,
// or one the probe could not name, is encoded to AAC.
QStringList audioArgs(const UploadVideoMeta& meta) {
    const QString codec = meta.audioCodec.value_or(QString());
    if (codec == QLatin1String("aac") || codec == QLatin1String("mp3"))
        return {QStringLiteral("-c:a"), QStringLiteral("copy")};
    return {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
            QStringLiteral("128k")};
}

void checkCancelled(const std::shared_ptr<ApiCancelToken>& token) {
    if (token && token->isCancelled()) throwUploadCancelled();
}

// Removes a temporary output that is not handed on.
void removeOutput(const QString& path) {
    if (!path.isEmpty()) QFile::remove(path);
}

// Yields the finished output, or nothing when each command failed, which tells the caller to send
// the original. A cancellation is thrown, and the output is removed first.
QCoro::Task<std::optional<PreparedUploadFile>> prepareWithFfmpeg(
    std::shared_ptr<ApiCancelToken> token, qint64 length, int edge, UploadVideoMeta meta,
    std::function<void(double)> onProgress, QString path) {
    auto yielding = ffmpegYield();
    co_await std::move(yielding);
    checkCancelled(token);
    if (onProgress) onProgress(0.02);
    // 0 stands for a length the probe did not find.
    const qint64 durationMs = meta.durationMs.value_or(0);
    // The commands share this one output path, so what a failed command left is removed before the
    // next one runs.
    const QString output = uploadTempFilePath(QStringLiteral("upload"), QStringLiteral("mp4"));
    const QList<QStringList> commands = uploadTranscodeCommands(length, path, edge, meta, output);
    for (const QStringList& command : commands) {
        if (token && token->isCancelled()) {
            removeOutput(output);
            throwUploadCancelled();
        }
        bool ok = false;
        try {
            auto running = runFfmpegWithProgress(command, token, durationMs, onProgress);
            ok = co_await std::move(running);
        } catch (...) {
            removeOutput(output);
            throw;
        }
        if (ok) {
            if (token && token->isCancelled()) {
                removeOutput(output);
                throwUploadCancelled();
            }
            // A successful run is not enough: a missing or empty output counts as a failure and
            // the next command is tried.
            const QFileInfo out(output);
            if (out.isFile() && out.size() > 0)
                co_return PreparedUploadFile{output, true, QStringLiteral("video/mp4")};
        }
        removeOutput(output);
        // A cancelled run can look like a failed one. After the last command, without this check,
        // it would be reported as a failed transcode.
        if (token && token->isCancelled()) throwUploadCancelled();
    }
    co_return std::nullopt;
}

// Rethrows the error to learn its type. The pointer must not be null, so the caller tests it
// first.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.kind == ApiErrorKind::cancel;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Uses the folder that was set, or else "tmp" under the cache location, and creates it on first
// need.
QString uploadTempFolder() {
    QString folder = tempFolderOverride();
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                 QStringLiteral("/tmp");
    }
    QDir dir(folder);
    if (!dir.exists()) {
        dir.mkpath(QStringLiteral("."));
        // Only a folder created here gets owner-only rights; one that already exists keeps the
        // rights it has.
        QFile::setPermissions(
            folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return folder;
}

void setUploadTempFolder(const QString& folder) {
    tempFolderOverride() = folder;
}

// Starts at the current time and counts up until a name is free: if upload_1000.mp4 exists, the
// result is upload_1001.mp4.
QString uploadTempFilePath(const QString& prefix, const QString& extension) {
    const QString folder = uploadTempFolder();
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    for (;; ++ms) {
        const QString path =
            QStringLiteral("%1/%2_%3.%4").arg(folder, prefix).arg(ms).arg(extension);
        if (!QFileInfo::exists(path)) return path;
    }
}

// Uses the same error kind as a cancelled request, so callers handle both alike. The path in it is
// a label; no request was made.
void throwUploadCancelled() {
    ApiError error(ApiErrorKind::cancel, QByteArray(), QStringLiteral("/upload-cancelled"), {});
    error.message = QStringLiteral("Upload cancelled");
    throw error;
}

// Goes by the suffix alone. The last dot of the whole path is taken, so "/a.b/clip" gives
// ".b/clip", which matches nothing.
bool isVideoUploadPath(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    const QString ext = path.mid(dot).toLower();
    static const QStringList videos{QStringLiteral(".mp4"),  QStringLiteral(".mov"),
                                    QStringLiteral(".webm"), QStringLiteral(".mkv"),
                                    QStringLiteral(".m4v"),  QStringLiteral(".avi")};
    return videos.contains(ext);
}

// Text that is not valid JSON yields an empty record, not an error.
UploadVideoMeta parseUploadVideoMeta(const QByteArray& ffprobeJson) {
    UploadVideoMeta meta;
    const QJsonObject root = QJsonDocument::fromJson(ffprobeJson).object();
    for (const QJsonValue& value : root.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        const QJsonValue codec = stream.value(QStringLiteral("codec_name"));
        // Video streams are read until one has a usable size; width, height and long edge are then
        // set together, and later streams are ignored.
        if (type == QLatin1String("video") && !meta.width) {
            meta.videoCodec =
                codec.isString() ? std::optional(codec.toString().toLower()) : std::nullopt;
            const int w = stream.value(QStringLiteral("width")).toInt();
            const int h = stream.value(QStringLiteral("height")).toInt();
            if (w > 0 && h > 0) {
                meta.width = w;
                meta.height = h;
                meta.longEdge = std::max(w, h);
            }
        } else if (type == QLatin1String("audio") && !meta.audioCodec && codec.isString()) {
            meta.audioCodec = codec.toString().toLower();
        }
    }
    const std::optional<qint64> durationMs = ffprobeFormatDurationMs(root);
    // A length of 0 is treated as unknown.
    if (durationMs && *durationMs > 0) meta.durationMs = *durationMs;
    return meta;
}

QCoro::Task<UploadVideoMeta> readUploadVideoMeta(QString path) {
    auto yielding = ffmpegYield();
    co_await std::move(yielding);
    auto probing = readFfprobeJson(std::move(path));
    const std::optional<QByteArray> json = co_await std::move(probing);
    // A failed probe is no error either. The need for preparation is then judged by the file's
    // bytes alone.
    if (!json) co_return UploadVideoMeta{};
    co_return parseUploadVideoMeta(*json);
}

// Tells whether the streams can be copied into a new file without encoding. A larger picture needs
// scaling and so an encoder; beyond that the codec must be H.264 or HEVC and the source an MP4 or
// MOV. An unknown codec is refused.
bool canRemuxUploadOnly(const UploadVideoMeta& meta, const QString& input, qint64 length,
                        int edge) {
    if (meta.longEdge && *meta.longEdge > edge) return false;
    if (length <= kAlwaysPrepareVideoBytes) return false;
    const QString codec = meta.videoCodec.value_or(QString());
    if (codec != QLatin1String("h264") && codec != QLatin1String("hevc") &&
        codec != QLatin1String("h265"))
        return false;
    const QString lower = input.toLower();
    return lower.endsWith(QLatin1String(".mp4")) || lower.endsWith(QLatin1String(".mov"));
}

QList<QStringList> uploadTranscodeCommands(qint64 length, const QString& input, int edge,
                                           const UploadVideoMeta& meta, const QString& output) {
    // An unknown size is treated as too large, so such a video is scaled and not copied.
    const bool scale = !meta.longEdge || *meta.longEdge > edge;
    const QStringList head{QStringLiteral("-y"), QStringLiteral("-i"), ffmpegFileArg(input)};
    // faststart moves the index to the front of the file, so playback can begin before all of it
    // is loaded.
    const QStringList tail{QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                           ffmpegFileArg(output)};
    if (!scale && canRemuxUploadOnly(meta, input, length, edge))
        return {head + QStringList{QStringLiteral("-c"), QStringLiteral("copy")} + tail};
    QStringList vf;
    if (scale) vf = {QStringLiteral("-vf"), scaleFilter(edge)};
    const QStringList x264{QStringLiteral("-c:v"),    QStringLiteral("libx264"),
                           QStringLiteral("-preset"), QStringLiteral("veryfast"),
                           QStringLiteral("-crf"),    QStringLiteral("24")};
    const QStringList mpeg4{QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"),
                            QStringLiteral("4")};
    // The order is the preference: MPEG-4 is the fallback, for instance where ffmpeg was built
    // without libx264.
    return {head + vf + x264 + audioArgs(meta) + tail, head + vf + mpeg4 + audioArgs(meta) + tail};
}

// Returns either a temporary MP4 or the given path unchanged.
QCoro::Task<PreparedUploadFile> prepareFileForUpload(QString path,
                                                     std::shared_ptr<ApiCancelToken> cancelToken,
                                                     std::function<void(double)> onProgress,
                                                     std::optional<UploadVideoQuality> quality) {
    checkCancelled(cancelToken);
    const int edge = uploadVideoMaxLongEdge(quality.value_or(defaultUploadVideoQuality()));
    const UploadVideoEncoder encoder = defaultUploadVideoEncoder();
    const QFileInfo info(path);
    // A missing file passes through here; the upload reports it when it builds the request.
    if (!info.exists()) co_return PreparedUploadFile{path, false, std::nullopt};
    if (isVideoUploadPath(path)) {
        checkCancelled(cancelToken);
        const qint64 length = info.size();
        auto probing = readUploadVideoMeta(path);
        const UploadVideoMeta meta = co_await std::move(probing);
        checkCancelled(cancelToken);
        // Either reason is enough: too many bytes, or a long side above the limit. A small video
        // of unknown size is sent as it is.
        if (length > kAlwaysPrepareVideoBytes || (meta.longEdge && *meta.longEdge > edge)) {
            if (encoder == UploadVideoEncoder::native)
                co_return PreparedUploadFile{path, false, std::nullopt};
            std::exception_ptr failure;
            try {
                auto preparing =
                    prepareWithFfmpeg(cancelToken, length, edge, meta, onProgress, path);
                std::optional<PreparedUploadFile> prepared = co_await std::move(preparing);
                if (prepared) co_return *prepared;
            } catch (...) {
                failure = std::current_exception();
            }
            // A cancellation must stop the upload; another failure only loses the smaller file, so
            // the original is sent.
            if (failure && isCancellation(failure)) std::rethrow_exception(failure);
            if (failure) qCInfo(lcUploadPrepare) << "transcoding failed; sending the original";
            co_return PreparedUploadFile{path, false, std::nullopt};
        }
    }
    if (onProgress) onProgress(1.0);
    co_return PreparedUploadFile{path, false, std::nullopt};
}

QCoro::Task<VideoFileDimensions> probeVideoFileDimensions(QString path) {
    if (!isVideoUploadPath(path)) co_return VideoFileDimensions{};
    auto probing = readUploadVideoMeta(path);
    const UploadVideoMeta meta = co_await std::move(probing);
    // The fields are filled by position: length, height, then width. Each is empty when the probe
    // did not find it.
    co_return VideoFileDimensions{meta.durationMs, meta.height, meta.width};
}
