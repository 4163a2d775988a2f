/*
 * Takes a local file to the server and turns the answer into a media or media bank record. Both
 * public uploads run through one private pipeline: it prepares the file, settles its name and
 * type, and then sends it by a single request or a resumable session, whichever the prepared size
 * calls for. They differ in purpose, endpoint and the key read from the answer. Progress is
 * reported in two phases, preparing and then uploading. A temporary file made by the preparation
 * is removed after sending, whether that succeeded or threw.
 */
#include "services/upload/media_service.h"

#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "models/json/json_text.h"
#include "services/upload/resumable_upload.h"
#include "services/upload/upload_video_prepare.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

constexpr std::chrono::seconds kUploadSendLimit{7200};
constexpr std::chrono::seconds kUploadReceiveLimit{300};

// Without the `isTemp` check this would delete the user's own file, because an unprepared upload
// carries the original path.
void deletePrepared(const PreparedUploadFile& prepared) {
    if (prepared.isTemp) QFile::remove(prepared.path);
}

// The checks run before a request is built. A missing or empty file has size 0, so it takes the
// single-request branch and ends here with a clear error instead of reaching the server.
MultipartForm::FilePart filePart(const QString& path, const QString& mimeType,
                                 const QString& fileName) {
    const QFileInfo info(path);
    if (!info.exists()) throw std::logic_error("File not found");
    if (info.size() == 0) throw std::logic_error("File is empty");
    return MultipartForm::FilePart{QStringLiteral("file"), path, fileName, mimeType};
}

}  // namespace

// `attempt` is called afresh each round, so it must start a new send each time. `clock` is held by
// reference and must outlive the task.
QCoro::Task<ApiResponse> withUploadRetries(Clock& clock,
                                           std::function<QCoro::Task<ApiResponse>()> attempt) {
    for (int n = 0;; ++n) {
        // A coroutine may not co_await inside a catch block, so the exception is carried out of it
        // and the wait happens below.
        std::exception_ptr failure;
        try {
            auto sending = attempt();
            ApiResponse response = co_await std::move(sending);
            co_return response;
        } catch (...) {
            failure = std::current_exception();
        }
        // `n` is 0 at the first failure, so the fourth one (n = 3) is rethrown without a wait; an
        // error that is not transient leaves on the first round.
        if (n >= 3 || !isTransientUploadError(failure)) std::rethrow_exception(failure);
        auto waiting = sleepFor(clock, std::min(500 << n, 8000));
        co_await std::move(waiting);
    }
}

// The sources are asked in order of trust: the preparation's type, the path's suffix, the caller's
// kind, then a generic binary type. "a.MOV" gives video/quicktime; "a.xyz" with kind "image" gives
// image/jpeg.
QString guessUploadMimeType(const QString& path, const std::optional<QString>& preparedMimeType,
                            const std::optional<QString>& uploadKind) {
    // A transcoded file is MP4 whatever the source was, so the type set by the preparation goes
    // first.
    if (preparedMimeType && !preparedMimeType->isEmpty()) return *preparedMimeType;
    static const QList<std::pair<QStringList, QString>> table{
        {{".png"}, "image/png"},
        {{".webp"}, "image/webp"},
        {{".gif"}, "image/gif"},
        {{".jpg", ".jpeg"}, "image/jpeg"},
        {{".heic"}, "image/heic"},
        {{".heif"}, "image/heif"},
        {{".bmp"}, "image/bmp"},
        {{".tif", ".tiff"}, "image/tiff"},
        {{".mp4", ".m4v"}, "video/mp4"},
        {{".mov"}, "video/quicktime"},
        {{".webm"}, "video/webm"},
        {{".mkv"}, "video/x-matroska"},
        {{".avi"}, "video/x-msvideo"},
        {{".3gp", ".3gpp"}, "video/3gpp"},
        {{".m4a"}, "audio/mp4"},
        {{".aac"}, "audio/aac"},
        {{".mp3"}, "audio/mpeg"},
        {{".wav"}, "audio/wav"},
        {{".ogg", ".oga", ".opus"}, "audio/ogg"},
        {{".pdf"}, "application/pdf"},
        {{".txt"}, "text/plain"},
        {{".md"}, "text/markdown"},
        {{".csv"}, "text/csv"},
        {{".docx"}, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {{".xlsx"}, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {{".zip"}, "application/zip"},
    };
    const QString lower = path.toLower();
    for (const auto& [suffixes, mime] : table) {
        for (const QString& suffix : suffixes)
            if (lower.endsWith(suffix)) return mime;
    }
    const QString kind = uploadKind.value_or(QString());
    if (kind == QLatin1String("image")) return QStringLiteral("image/jpeg");
    if (kind == QLatin1String("video")) return QStringLiteral("video/mp4");
    if (kind == QLatin1String("audio")) return QStringLiteral("audio/mp4");
    return QStringLiteral("application/octet-stream");
}

// A name of blanks counts as no name: "  " falls back to the path's own name.
QString uploadFileNameFor(const QString& path, const std::optional<QString>& fileName) {
    const QString trimmed = fileName.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    return uploadFileBaseName(path);
}

// Both the client and the clock are kept as references, so they must outlive the service and its
// running tasks.
MediaService::MediaService(ApiClient& api, Clock* clock)
    : m_api(api), m_clock(clock ? *clock : Clock::system()) {}

QCoro::Task<QByteArray> MediaService::upload(QString path, UploadFileOptions options,
                                             QString purpose, QString singleShotPath) {
    const MediaUploadProgress onProgress = options.onProgress;
    if (onProgress) onProgress(MediaUploadPhase::preparing, 0);
    // Stays empty when the caller wants no progress; the preparation tests it before calling.
    std::function<void(double)> prepareProgress;
    if (onProgress)
        prepareProgress = [onProgress](double f) { onProgress(MediaUploadPhase::preparing, f); };
    auto preparing =
        prepareFileForUpload(path, options.cancelToken, prepareProgress, options.uploadQuality);
    const PreparedUploadFile prepared = co_await std::move(preparing);
    // The preparation can finish although the upload was cancelled meanwhile. This point lies
    // before the try block, so the temporary file has to be removed here.
    if (options.cancelToken && options.cancelToken->isCancelled()) {
        deletePrepared(prepared);
        throwUploadCancelled();
    }
    // Holds an error from the sending until the temporary file is gone; it is rethrown after the
    // cleanup.
    std::exception_ptr failure;
    QByteArray answer;
    try {
        const QString fileName = uploadFileNameFor(prepared.path, options.fileName);
        const QString mimeType =
            guessUploadMimeType(prepared.path, prepared.mimeType, options.uploadKind);
        // Measured on the prepared file, since a transcode changes the size: a 40 MiB video
        // reduced to 10 MiB goes out in one request.
        const qint64 length = QFileInfo(prepared.path).size();
        if (onProgress) onProgress(MediaUploadPhase::uploading, 0);
        // Exactly 12582912 bytes still go in one request. The resumable upload throws at or below
        // the same limit, so the two comparisons must stay in step.
        if (length > kSingleShotUploadLimit) {
            std::function<void(double)> chunkProgress;
            if (onProgress)
                chunkProgress = [onProgress](double f) {
                    onProgress(MediaUploadPhase::uploading, f);
                };
            auto sending = uploadFileResumable(m_api, m_clock, options.cancelToken, fileName,
                                               prepared.path, mimeType, chunkProgress, purpose);
            answer = co_await std::move(sending);
        } else {
            MultipartForm form;
            form.files.append(filePart(prepared.path, mimeType, fileName));
            ApiRequest request = ApiRequest::make("POST", singleShotPath);
            request.multipart = form;
            request.streamBody = true;
            request.sendTimeout = kUploadSendLimit;
            request.receiveTimeout = kUploadReceiveLimit;
            request.extras.insert(QStringLiteral("uploadFilePath"), prepared.path);
            request.extras.insert(QStringLiteral("uploadFileName"), fileName);
            request.cancelToken = options.cancelToken;
            if (onProgress) {
                request.onSendProgress = [onProgress](qint64 sent, qint64 total) {
                    if (total > 0) onProgress(MediaUploadPhase::uploading, double(sent) / total);
                };
            }
            // The lambda owns a copy of the request, so each retry sends the same one.
            ApiClient* client = &m_api;
            auto sending =
                withUploadRetries(m_clock, [client, request] { return client->send(request); });
            const ApiResponse response = co_await std::move(sending);
            answer = response.bytes;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike, and placed before the rethrow for that reason.
    deletePrepared(prepared);
    if (failure) std::rethrow_exception(failure);
    co_return answer;
}

QCoro::Task<MediaInfo> MediaService::uploadFile(QString path, UploadFileOptions options) {
    auto uploading = upload(std::move(path), std::move(options), QStringLiteral("media"),
                            QStringLiteral("/api/media/upload"));
    const QByteArray answer = co_await std::move(uploading);
    const JsonNode node = parseJsonObjectText(answer);
    const JsonNode* media = node.find(u"media");
    // A successful answer without the object is an error too, so a caller does not get an empty
    // record.
    if (!media || !media->isObject())
        throw RecordParseError(QStringLiteral("media"), QStringLiteral("missing media object"));
    co_return MediaInfo::fromJson(*media);
}

// No kind or quality is set here: a video is prepared at the default quality, and an unknown
// suffix is sent as application/octet-stream.
QCoro::Task<MediaBankItem> MediaService::uploadToBank(QString path,
                                                      std::shared_ptr<ApiCancelToken> cancelToken,
                                                      std::optional<QString> fileName,
                                                      MediaUploadProgress onProgress) {
    UploadFileOptions options;
    options.cancelToken = std::move(cancelToken);
    options.fileName = std::move(fileName);
    options.onProgress = std::move(onProgress);
    auto uploading = upload(std::move(path), std::move(options), QStringLiteral("media-bank"),
                            QStringLiteral("/api/media-bank"));
    const QByteArray answer = co_await std::move(uploading);
    const JsonNode node = parseJsonObjectText(answer);
    const JsonNode* item = node.find(u"item");
    if (!item || !item->isObject())
        throw RecordParseError(QStringLiteral("item"),
                               QStringLiteral("Media bank item missing media payload"));
    co_return MediaBankItem::fromJson(*item);
}

QCoro::Task<MediaBankItem> MediaServiceBankUploader::uploadToBank(
    ApiClient& api, QString path, std::shared_ptr<ApiCancelToken> cancelToken,
    std::optional<QString> name, MediaUploadProgress onProgress) {
    // The service lives in this coroutine's frame, so the inner task must be awaited here;
    // returned unawaited, it would run on a destroyed service.
    MediaService service(api);
    auto uploading = service.uploadToBank(std::move(path), std::move(cancelToken), std::move(name),
                                          std::move(onProgress));
    MediaBankItem item = co_await std::move(uploading);
    co_return item;
}
