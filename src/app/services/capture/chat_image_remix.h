#pragma once
// A picture of a chat, edited and sent back into the chat as a new message:
// a private copy for the editor, then a background upload and send.

#include "core/capture/vantro_camera_result.h"
#include "models/gallery_media_item.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class ProviderContainer;
struct MediaInfo;

// A local file holding the item's picture: the sender's own file of it, the
// item's local file, else the cached copy (downloaded on a miss). Throws when
// the download fails.
QCoro::Task<QString> resolveGalleryImagePath(ProviderContainer& container, GalleryMediaItem item);

// A private copy "chat_edit_<ms>.<png|webp|jpg>" of the item's picture for the
// editor, so the cached or sent file is never what gets edited. Throws when the
// picture cannot be had or copied.
QCoro::Task<QString> prepareGalleryImageForEdit(ProviderContainer& container,
                                                GalleryMediaItem item);

// The message an edited picture goes out as: an image with the uploaded
// media and the caption trimmed, when there is one that is not blank.
QJsonObject editedChatImagePayload(const MediaInfo& media, const std::optional<QString>& caption);

// Uploads the edited file through the upload queue as a background job and
// sends it into the conversation. `onComplete` runs once the chat took the
// message, `onError` with one line of text when the job failed (a send the
// chat refused included); a cancelled job calls neither.
void enqueueEditedChatImage(const QString& conversationId, std::function<void()> onComplete,
                            std::function<void(QString)> onError, ProviderContainer& container,
                            const VantroCameraResult& result);
