/*
 * Takes a picture out of a chat for editing and sends the edited file back as a new message. The
 * first half finds a local file for the picture and copies it, so the editor has a file of its
 * own. The second half queues a job that uploads the edited file, records it as the local copy for
 * its new address, then sends the message. That record is the first place the lookup tries when
 * the new picture is itself opened for editing.
 */
#include "services/capture/chat_image_remix.h"

#include "core/base/clock.h"
#include "core/base/providers.h"
#include "core/chat/chat_controller.h"
#include "core/media/media_cache.h"
#include "core/media/sent_media_local.h"
#include "core/net/api_client.h"
#include "core/upload/media_upload_queue.h"
#include "models/message_parts.h"
#include "services/upload/media_service.h"
#include "services/upload/upload_video_prepare.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// The queue's run step: upload the edited file, let this client show the new
// message from it, and send. The chat's controller is held for the send.
QCoro::Task<void> remixUploadAndSend(ProviderContainer* container, QString conversationId,
                                     VantroCameraResult result,
                                     std::shared_ptr<ApiCancelToken> cancelToken,
                                     MediaUploadProgress onProgress) {
    // The service and options are locals of the coroutine and stay alive in its frame while the
    // upload is awaited.
    MediaService media(container->read(apiProvider), &container->read(clockProvider).clock());
    UploadFileOptions options;
    options.cancelToken = std::move(cancelToken);
    options.fileName = result.name;
    options.onProgress = std::move(onProgress);
    options.uploadKind = QStringLiteral("image");
    auto uploading = media.uploadFile(result.path, options);
    const MediaInfo info = co_await std::move(uploading);
    // The address is known only after the upload, and the file is registered before the send so
    // that the new message can be shown from it as soon as it appears.
    SentMediaLocalRegistry::instance().registerFile(info.url, result.path);
    FamilyRef<ChatController> chat = container->acquire(chatProvider, conversationId);
    auto sending = chat->send(editedChatImagePayload(info, result.caption));
    const bool taken = co_await std::move(sending);
    // A refused send is a failed job, never "sent".
    if (!taken) throw std::runtime_error("The chat did not take the edited picture");
}

}  // namespace

QCoro::Task<QString> resolveGalleryImagePath(ProviderContainer& container, GalleryMediaItem item) {
    // An empty id is passed on as "no id", not as an id that happens to be empty.
    const std::optional<QString> messageId =
        item.messageId.isEmpty() ? std::nullopt : std::optional<QString>(item.messageId);
    if (auto sent = SentMediaLocalRegistry::instance().lookup(item.media.url, messageId))
        co_return *sent;
    // A stored path can outlive its file, so the file must still be there; otherwise the cache is
    // asked.
    if (item.localPath && !item.localPath->isEmpty() && QFileInfo(*item.localPath).isFile()) {
        const QString local = *item.localPath;
        co_return local;
    }
    auto fetching = MediaCache::instance().getFile(&container.read(apiProvider), item.media.url);
    const QString cached = co_await std::move(fetching);
    co_return cached;
}

QCoro::Task<QString> prepareGalleryImageForEdit(ProviderContainer& container,
                                                GalleryMediaItem item) {
    auto resolving = resolveGalleryImagePath(container, std::move(item));
    const QString source = co_await std::move(resolving);
    const QString lower = source.toLower();
    // The ending is judged by the name, ignoring case: "A.PNG" gives png, while ".jpeg", ".gif" or
    // no ending gives jpg. The bytes are copied unchanged.
    const QString extension = lower.endsWith(QLatin1String(".png"))    ? QStringLiteral("png")
                              : lower.endsWith(QLatin1String(".webp")) ? QStringLiteral("webp")
                                                                       : QStringLiteral("jpg");
    const QString copy = uploadTempFilePath(QStringLiteral("chat_edit"), extension);
    QFile file(source);
    // QFile::copy does not overwrite, so a file already at the target path makes this fail too.
    if (!file.copy(copy))
        throw std::runtime_error("Could not copy the picture: " + file.errorString().toStdString());
    co_return copy;
}

QJsonObject editedChatImagePayload(const MediaInfo& media, const std::optional<QString>& caption) {
    QJsonObject payload{{QStringLiteral("type"), QStringLiteral("image")},
                        {QStringLiteral("media"), media.toJson()}};
    // A caption of spaces alone becomes empty and leaves the "text" key out; "  hi " is sent as
    // "hi".
    const QString text = caption ? caption->trimmed() : QString();
    if (!text.isEmpty()) payload.insert(QStringLiteral("text"), text);
    return payload;
}

void enqueueEditedChatImage(const QString& conversationId, std::function<void()> onComplete,
                            std::function<void(QString)> onError, ProviderContainer& container,
                            const VantroCameraResult& result) {
    // The job keeps this bare pointer and uses it after this call has returned, so the container
    // must outlive the queued job. The conversation id and the result are captured by value for
    // the same reason.
    ProviderContainer* owner = &container;
    container.read(mediaUploadQueueProvider)
        .enqueue(
            conversationId, MediaUploadKind::image, result.name, result.path,
            [onError = std::move(onError)](std::exception_ptr, QString userText) {
                // The exception itself is dropped; the caller gets the queue's text for the user,
                // and may have passed no handler.
                if (onError) onError(userText);
            },
            std::nullopt,
            [owner, conversationId, result](std::shared_ptr<ApiCancelToken> token,
                                            MediaUploadProgress progress) {
                return remixUploadAndSend(owner, conversationId, result, std::move(token),
                                          std::move(progress));
            },
            std::move(onComplete));
}
