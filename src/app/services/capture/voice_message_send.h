#pragma once
// Sending a reviewed voice recording: the kept span cut out, the file turned
// into AAC, uploaded once (no upload queue: nothing shows progress) and posted
// as one "audio" message whose length is the kept span's. Any step that fails
// fails the whole send, so the sheet can keep the review for another try;
// the temporary copies made on the way are removed in every case, the
// recording itself never.

#include "core/base/providers.h"
#include "core/chat/chat_controller.h"
#include "services/capture/capture_audio_trim.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

class ApiClient;
class Clock;

class VoiceSendError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct VoiceSendRequest {
    QString recordedPath;
    AudioTrimRange range;
    std::optional<QString> replyToId;
};

// The payload posted for an uploaded voice message: its media record with
// the kept span as its length, and the reply only when there is one.
QJsonObject voiceMessagePayload(const QJsonObject& media, qint64 keptMs,
                                const std::optional<QString>& replyToId);

// Throws VoiceSendError (or the upload's error) when anything fails: a cut
// that did not happen, the upload, or a send the controller refused.
// `clock` times the upload's retries (the system clock when null).
QCoro::Task<void> sendVoiceMessage(ApiClient& api, FamilyRef<ChatController> chat,
                                   VoiceSendRequest request, Clock* clock = nullptr);
