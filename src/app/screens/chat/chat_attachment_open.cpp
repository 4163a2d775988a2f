/*
 * Opens what a tapped file or location bubble points to; a deleted message, or one without the
 * matching attachment, is ignored.
 */
#include "screens/chat/chat_attachment_open.h"

#include "core/base/async.h"
#include "screens/location/location_viewer_screen.h"
#include "services/media/media_file_opener.h"

namespace {

// Media comes by value, since the caller's message may be gone while the coroutine waits. The
// container must outlive it.
QCoro::Task<void> openFileOf(ProviderContainer* container, QPointer<QObject> view,
                             MediaInfo media) {
    // Kept in the coroutine's frame, so the opener lives until the awaited opening ends.
    MediaFileOpener opener(*container);
    auto opening = opener.openMediaFile(std::move(view), std::move(media));
    co_await std::move(opening);
}

}  // namespace

void openChatFile(ProviderContainer& container, const Message& message, QPointer<QObject> view) {
    if (message.deleted || !message.media || message.media->url.isEmpty()) return;
    fireAndForget(openFileOf(&container, std::move(view), *message.media),
                  QStringLiteral("open a chat file"));
}

void openChatLocation(ProviderContainer& container, const Message& message) {
    if (message.deleted || !message.location) return;
    openLocationViewer(container, *message.location);
}
