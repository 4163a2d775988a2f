/*
 * Runs a voice send as one coroutine: cut, convert, upload, then post to the chat, each step
 * working on the file the previous one returned. The cut and the conversion may hand back the path
 * they were given, so path comparisons decide what counts as a temporary copy. Failures leave as
 * exceptions, and unwinding the coroutine does the clean-up.
 */
#include "services/capture/voice_message_send.h"

#include "services/upload/media_service.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Removes what the send made; the recording stays for another try.
struct VoiceTempCopies {
    QString recorded;
    QString trimmed;
    QString converted;
    // When the whole file is kept, trimmed can equal recorded; the path comparison is what spares
    // the recording then.
    ~VoiceTempCopies() {
        for (const QString& path : {trimmed, converted})
            if (!path.isEmpty() && path != recorded && QFileInfo(path).isFile())
                QFile::remove(path);
    }
};

}  // namespace

QJsonObject voiceMessagePayload(const QJsonObject& media, qint64 keptMs,
                                const std::optional<QString>& replyToId) {
    // insert replaces a durationMs the media record already holds, so the kept length wins.
    QJsonObject withLength = media;
    withLength.insert(QStringLiteral("durationMs"), keptMs);
    QJsonObject payload{{QStringLiteral("type"), QStringLiteral("audio")},
                        {QStringLiteral("media"), withLength}};
    if (replyToId) payload.insert(QStringLiteral("replyToId"), *replyToId);
    return payload;
}

QCoro::Task<void> sendVoiceMessage(ApiClient& api, FamilyRef<ChatController> chat,
                                   VoiceSendRequest request, Clock* clock) {
    VoiceTempCopies copies{request.recordedPath, {}, {}};
    auto trimming = trimAudioFile(request.recordedPath, request.range);
    const QString trimmed = co_await std::move(trimming);
    // Noted before the check below, so a throw from any later step still removes the cut file.
    copies.trimmed = trimmed;
    // Sending the whole recording labelled with the kept length would put out
    // what the user cut away: a cut that did not happen fails the send.
    if (trimmed == request.recordedPath && !audioTrimKeepsWholeFile(request.range))
        throw VoiceSendError("the kept span could not be cut");

    auto preparing = prepareVoiceMessageUploadPath(trimmed);
    const QString uploadPath = co_await std::move(preparing);
    if (uploadPath != trimmed) copies.converted = uploadPath;

    // A range from 2000 to 9500 gives 7500, whatever length the uploaded media record states.
    const qint64 keptMs = request.range.endMs - request.range.startMs;
    MediaService service(api, clock);
    UploadFileOptions options;
    options.fileName = voiceMessageUploadFileName(uploadPath);
    options.uploadKind = QStringLiteral("audio");
    auto uploading = service.uploadFile(uploadPath, options);
    const MediaInfo info = co_await std::move(uploading);

    auto sending = chat->send(voiceMessagePayload(info.toJson(), keptMs, request.replyToId));
    const bool sent = co_await std::move(sending);
    if (!sent) throw VoiceSendError("the message was not sent");
}
