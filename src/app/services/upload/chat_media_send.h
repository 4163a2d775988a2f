#pragma once
// A local file sent into a chat as a media message: queued as a background
// upload job that uploads it, lets this client show its own copy, completes
// the media record (a video's size and length from the file where the server
// gave none) and sends the message through the conversation's controller.

#include "core/prefs/upload_video_settings.h"
#include "core/upload/media_upload_queue.h"
#include "models/message_parts.h"

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class ProviderContainer;
struct VideoFileDimensions;

struct ChatMediaSend {
    QString conversationId;
    QString path;
    // The name the members see: the file's own name, never its folders.
    QString name;
    // "image", "video", "audio" or "file".
    QString type;
    std::optional<QString> caption;
    // The kept span of a trimmed video; replaces what the server measured.
    std::optional<int> durationMs;
    std::optional<UploadVideoQuality> quality;
    // Fixed when the job is queued: a reply left afterwards stays a reply.
    std::optional<QString> replyToId;
};

MediaUploadKind chatMediaUploadKind(const QString& type);

// The "media" map of the message: the server's record, the preview's length
// over the server's, and for videos the probe's size (and length) where the
// server gave none.
QJsonObject chatMediaMap(const MediaInfo& uploaded, const QString& type,
                         std::optional<int> durationMs, const VideoFileDimensions* probe);

// The whole message: type, media, the trimmed caption when not blank and the
// reply id when there is one.
QJsonObject chatMediaPayload(const ChatMediaSend& send, const QJsonObject& media);

// Queues the job and returns its id at once. `onError` runs when the job has
// finally failed (never for a cancelled one), `onComplete` once the chat took
// the message.
QString enqueueChatMedia(ProviderContainer& container, ChatMediaSend send, MediaUploadError onError,
                         std::function<void()> onComplete);
