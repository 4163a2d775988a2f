#pragma once
// The one way a local file reaches the server: prepare it (a video may be
// transcoded), send it in one multipart request up to 12 MiB or through a
// resumable upload session above, and parse the server's record.

#include "core/media/media_bank_notifier.h"
#include "core/net/api_request.h"
#include "core/prefs/upload_video_settings.h"
#include "core/upload/media_upload_queue.h"
#include "models/message_parts.h"
#include "models/server_items.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class Clock;

inline constexpr qint64 kSingleShotUploadLimit = 12582912;  // 12 MiB

// Runs one request up to four times: after a transient failure (never a
// cancellation) it waits 500, 1000 and 2000 ms on `clock`.
QCoro::Task<ApiResponse> withUploadRetries(Clock& clock,
                                           std::function<QCoro::Task<ApiResponse>()> attempt);

QString guessUploadMimeType(const QString& path, const std::optional<QString>& preparedMimeType,
                            const std::optional<QString>& uploadKind);

// The trimmed `fileName` when given, else the file's own name (never its folders).
QString uploadFileNameFor(const QString& path, const std::optional<QString>& fileName);

struct UploadFileOptions {
    std::shared_ptr<ApiCancelToken> cancelToken;
    std::optional<QString> fileName;
    MediaUploadProgress onProgress;
    std::optional<QString> uploadKind;  // "image", "video", "audio" or "file"
    std::optional<UploadVideoQuality> uploadQuality;
};

class MediaService {
public:
    // `clock` times the retry waits (the system clock unless a test gives its own).
    explicit MediaService(ApiClient& api, Clock* clock = nullptr);

    QCoro::Task<MediaInfo> uploadFile(QString path, UploadFileOptions options = {});
    QCoro::Task<MediaBankItem> uploadToBank(QString path,
                                            std::shared_ptr<ApiCancelToken> cancelToken,
                                            std::optional<QString> fileName,
                                            MediaUploadProgress onProgress);

private:
    // The whole pipeline; yields the answer object holding "media" or "item".
    QCoro::Task<QByteArray> upload(QString path, UploadFileOptions options, QString purpose,
                                   QString singleShotPath);

    ApiClient& m_api;
    Clock& m_clock;
};

// The media bank's uploads through a media service made for each one.
class MediaServiceBankUploader final : public MediaBankUploader {
public:
    QCoro::Task<MediaBankItem> uploadToBank(ApiClient& api, QString path,
                                            std::shared_ptr<ApiCancelToken> cancelToken,
                                            std::optional<QString> name,
                                            MediaUploadProgress onProgress) override;
};
