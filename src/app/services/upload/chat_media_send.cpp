/*
 * Turns a chosen file into a queued upload followed by a chat message. enqueueChatMedia gives the
 * queue a run step; when it runs, the file is uploaded, chatMediaMap describes the result,
 * chatMediaPayload wraps it and the conversation's controller sends it. An error in any of these
 * steps leaves the run step as an exception. The container is kept as a plain pointer and must
 * outlive the queued jobs.
 */
#include "services/upload/chat_media_send.h"

#include "core/base/clock.h"
#include "core/base/providers.h"
#include "core/chat/chat_controller.h"
#include "core/media/sent_media_local.h"
#include "core/net/api_client.h"
#include "services/upload/media_service.h"
#include "services/upload/upload_video_prepare.h"

#include <QJsonValue>

#include <stdexcept>

namespace {

bool chatMediaValueMissing(const QJsonObject& map, const QString& key) {
    const QJsonValue value = map.value(key);
    return value.isUndefined() || value.isNull();
}

// The queue's run step for one chat file.
QCoro::Task<void> uploadAndSendChatMedia(ProviderContainer* container, ChatMediaSend send,
                                         std::shared_ptr<ApiCancelToken> cancelToken,
                                         MediaUploadProgress onProgress) {
    MediaService media(container->read(apiProvider), &container->read(clockProvider).clock());
    UploadFileOptions options;
    options.cancelToken = std::move(cancelToken);
    options.fileName = send.name;
    options.onProgress = std::move(onProgress);
    options.uploadKind = send.type;
    options.uploadQuality = send.quality;
    auto uploading = media.uploadFile(send.path, options);
    const MediaInfo info = co_await std::move(uploading);
    // Recorded before the send, so the URL is already tied to the local file when the message
    // appears.
    SentMediaLocalRegistry::instance().registerFile(info.url, send.path);
    QJsonObject map;
    // Only videos are probed, from the local file. The probe lives in this block, so chatMediaMap
    // may use the pointer only during the call.
    if (send.type == QLatin1String("video")) {
        auto probing = probeVideoFileDimensions(send.path);
        const VideoFileDimensions probe = co_await std::move(probing);
        map = chatMediaMap(info, send.type, send.durationMs, &probe);
    } else {
        map = chatMediaMap(info, send.type, send.durationMs, nullptr);
    }
    // The conversation comes from the job itself, so the file goes to the chat it was queued for.
    FamilyRef<ChatController> chat = container->acquire(chatProvider, send.conversationId);
    auto sending = chat->send(chatMediaPayload(send, map));
    const bool taken = co_await std::move(sending);
    // A refused send is a failed job, never "sent".
    if (!taken) throw std::runtime_error("The chat did not take the message");
}

}  // namespace

// The match is exact; an unknown type, or "Image" with a capital, becomes a plain file.
MediaUploadKind chatMediaUploadKind(const QString& type) {
    if (type == QLatin1String("image")) return MediaUploadKind::image;
    if (type == QLatin1String("video")) return MediaUploadKind::video;
    if (type == QLatin1String("audio")) return MediaUploadKind::audio;
    return MediaUploadKind::file;
}

QJsonObject chatMediaMap(const MediaInfo& uploaded, const QString& type,
                         std::optional<int> durationMs, const VideoFileDimensions* probe) {
    QJsonObject map = uploaded.toJson();
    // The sender's duration replaces the uploaded one, while the probe below only fills gaps: with
    // 4000 given and 4010 probed, 4000 stays.
    if (durationMs) map.insert(QStringLiteral("durationMs"), *durationMs);
    if (type != QLatin1String("video") || !probe) return map;
    // A missing width decides for both sides, so the pair comes from one source. An upload with
    // width 1280 keeps its values; without a width, a probe of 1920 by 1080 sets both.
    if (chatMediaValueMissing(map, QStringLiteral("width")) && probe->width) {
        map.insert(QStringLiteral("width"), *probe->width);
        map.insert(QStringLiteral("height"),
                   probe->height ? QJsonValue(*probe->height) : QJsonValue());
    }
    if (chatMediaValueMissing(map, QStringLiteral("durationMs")) && probe->durationMs)
        map.insert(QStringLiteral("durationMs"), double(*probe->durationMs));
    return map;
}

QJsonObject chatMediaPayload(const ChatMediaSend& send, const QJsonObject& media) {
    QJsonObject payload{{QStringLiteral("type"), send.type}, {QStringLiteral("media"), media}};
    // A caption of blanks only adds no "text" key; " hi " is sent as "hi".
    const QString caption = send.caption ? send.caption->trimmed() : QString();
    if (!caption.isEmpty()) payload.insert(QStringLiteral("text"), caption);
    if (send.replyToId) payload.insert(QStringLiteral("replyToId"), *send.replyToId);
    return payload;
}

QString enqueueChatMedia(ProviderContainer& container, ChatMediaSend send, MediaUploadError onError,
                         std::function<void()> onComplete) {
    ProviderContainer* owner = &container;
    // Copied out first, because the lambda below moves send away and the order in which arguments
    // are evaluated is not fixed.
    const QString scope = send.conversationId;
    const MediaUploadKind kind = chatMediaUploadKind(send.type);
    const QString label = send.name;
    const QString path = send.path;
    return container.read(mediaUploadQueueProvider)
        .enqueue(
            scope, kind, label, path, std::move(onError), std::nullopt,
            [owner, send = std::move(send)](std::shared_ptr<ApiCancelToken> token,
                                            MediaUploadProgress progress) {
                // Passes a copy of send, so the captured one stays intact if the step is run
                // again.
                return uploadAndSendChatMedia(owner, send, std::move(token), std::move(progress));
            },
            std::move(onComplete));
}
