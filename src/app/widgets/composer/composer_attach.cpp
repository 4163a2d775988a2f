// The composer's attachments: the File action and the image button through
// the file dialog or the in-app camera, the preview every picture and video passes through, the
// upload job that sends a file into the chat, dropped files, the keyboard
// paste and the Location action.
#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/composer/composer_location.h"
#include "core/media/media_file_types.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "core/weather/home_weather.h"
#include "screens/capture/media_capture_preview_screen.h"
#include "screens/capture/vantro_camera_screen.h"
#include "services/capture/clipboard_media.h"
#include "services/media/media_dialogs.h"
#include "services/upload/chat_media_send.h"
#include "widgets/composer/composer_model.h"
#include "widgets/composer/composer_texts.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace {

// What the image button's dialog offers: pictures, and for the gallery the
// videos it can tell by their name.
QStringList composerImageExtensions(bool withVideos) {
    QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                           QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
    if (withVideos) extensions << QStringLiteral("mp4") << QStringLiteral("mov");
    return extensions;
}

// A file's display name: its own name, never the folders above it.
QString composerFileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// The video test comes before the image test, and whatever neither accepts becomes "file", the one
// kind that callers send without a preview. Both tests get the lowercased path, so "Trip.PNG" is
// judged as "trip.png".
QString composerFileType(const QString& path) {
    const QString lower = path.toLower();
    if (isVideoPath(lower)) return QStringLiteral("video");
    if (isImagePath(lower)) return QStringLiteral("image");
    return QStringLiteral("file");
}

}  // namespace

void ComposerModel::pickFile() {
    if (!canSend()) return;
    fireAndForget(pickFileFlow(), QStringLiteral("Composer file"));
}

// The path goes one of two ways: a plain file is queued for upload at once, while a picture or
// video goes to openMediaPreview, which does the sending itself.
QCoro::Task<void> ComposerModel::pickFileFlow() {
    // Two guards are taken before the first co_await. The QPointer turns null when the model is
    // destroyed, and the flag turns false when detach() leaves the conversation. Without the flag,
    // a file chosen for one chat would be sent into the chat opened meanwhile, since the model
    // itself lives on.
    QPointer<ComposerModel> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    auto choosing =
        m_container.read(mediaDialogsProvider).openFile(tr(ComposerTexts::chooseFile), {});
    const std::optional<QString> chosen = co_await std::move(choosing);
    // The flag is shared, so it can still be read after the model is gone. A cancelled dialog
    // gives no value and ends the flow silently, as does an empty path.
    if (!self || !*alive || !chosen || chosen->isEmpty()) co_return;
    const QString path = *chosen;
    const QString name = composerFileName(path);
    const QString type = composerFileType(path);
    if (type == QLatin1String("file")) {
        sendMediaFile(path, type, name);
        co_return;
    }
    auto previewing = openMediaPreview(name, type == QLatin1String("video"), path, false);
    co_await std::move(previewing);
}

// With gallery set, the dialog also offers mp4 and mov, and a file with either ending is previewed
// as a video. Without it, whatever is chosen is previewed as a picture.
QCoro::Task<void> ComposerModel::pickImageFlow(bool gallery) {
    QPointer<ComposerModel> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    auto choosing =
        m_container.read(mediaDialogsProvider)
            .openFile(tr(gallery ? ComposerTexts::choosePhotoOrVideo : ComposerTexts::choosePhoto),
                      composerImageExtensions(gallery));
    const std::optional<QString> chosen = co_await std::move(choosing);
    if (!self || !*alive || !chosen || chosen->isEmpty()) co_return;
    const QString path = *chosen;
    // Lowercased so that "CLIP.MP4" matches the endings below, which are compared by case.
    const QString lower = path.toLower();
    // A photo or video from the library is a video by ".mp4" or ".mov".
    const bool isVideo =
        gallery && (lower.endsWith(QLatin1String(".mp4")) || lower.endsWith(QLatin1String(".mov")));
    auto previewing = openMediaPreview(composerFileName(path), isVideo, path, gallery);
    co_await std::move(previewing);
}

// The camera's result already carries caption, duration and quality, so it goes straight to
// sendMediaFile and not through openMediaPreview.
QCoro::Task<void> ComposerModel::cameraFlow() {
    QPointer<ComposerModel> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    AppNavigator* navigator = &m_container.read(appNavigatorProvider);
    VantroCameraInput input;
    // The camera's gallery button: the camera closes and the picker of
    // photos and videos opens in its place.
    input.onGallery = [self, alive, navigator] {
        // The camera is closed whether or not the composer is still there; only opening the picker
        // depends on the guards.
        navigator->pop();
        if (self && *alive)
            fireAndForget(self->pickImageFlow(true), QStringLiteral("Composer camera gallery"));
    };
    auto opening = openVantroCamera(navigator, std::move(input));
    const std::optional<VantroCameraResult> result = co_await std::move(opening);
    if (!result || !self || !*alive) co_return;
    sendMediaFile(result->path, result->isVideo ? QStringLiteral("video") : QStringLiteral("image"),
                  result->name, result->caption, result->durationMs, result->uploadQuality);
}

// Gives true only when the preview returned a result and the file was handed to the upload, and
// false when it was cancelled or the composer left the conversation. The strings are taken by
// value, so the coroutine owns them while it is suspended.
QCoro::Task<bool> ComposerModel::openMediaPreview(QString name, bool isVideo, QString path,
                                                  bool fromDeviceGallery) {
    QPointer<ComposerModel> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    MediaCapturePreviewInput input;
    input.path = path;
    input.isVideo = isVideo;
    input.name = name;
    input.fromDeviceGallery = fromDeviceGallery;
    auto opening = openMediaCapturePreview(&m_container.read(appNavigatorProvider), input);
    const std::optional<VantroCameraResult> result = co_await std::move(opening);
    if (!result || !self || !*alive) co_return false;
    // Path, kind and name come from the result and not from the arguments, so whatever the preview
    // returns is what gets sent.
    sendMediaFile(result->path, result->isVideo ? QStringLiteral("video") : QStringLiteral("image"),
                  result->name, result->caption, result->durationMs, result->uploadQuality);
    co_return true;
}

// Fills the upload job from the composer's present state and returns the string that
// enqueueChatMedia gives. Caption, duration and quality stay unset for a file sent without a
// preview.
QString ComposerModel::sendMediaFile(const QString& path, const QString& type, const QString& name,
                                     std::optional<QString> caption, std::optional<int> durationMs,
                                     std::optional<UploadVideoQuality> quality) {
    ChatMediaSend send;
    send.conversationId = m_conversationId;
    send.path = path;
    send.name = name;
    send.type = type;
    send.caption = std::move(caption);
    send.durationMs = durationMs;
    send.quality = quality;
    // The reply target is read now, so choosing another reply while the job runs does not change
    // this message.
    send.replyToId = replyToId();
    QPointer<ComposerModel> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    return enqueueChatMedia(
        m_container, std::move(send),
        [self, alive](std::exception_ptr error, const QString&) {
            if (self && *alive) self->showSendError(error);
        },
        [self, alive] {
            // A job that ends after a change of conversation must not clear the reply or edit
            // begun in the new one.
            if (!self || !*alive) return;
            self->leaveReplyAndEdit();
            emit self->sent();
        });
}

void ComposerModel::handleDesktopFileDrop(const QStringList& paths) {
    if (!canSend() || paths.isEmpty()) return;
    fireAndForget(dropFlow(paths), QStringLiteral("Composer drop"));
}

// Handles the files one after another: with a.png, b.pdf and c.mp4, b.pdf is sent only after the
// preview of a.png has ended, and then c.mp4 is previewed. The list is taken by value so that it
// lives as long as the loop.
QCoro::Task<void> ComposerModel::dropFlow(QStringList paths) {
    QPointer<ComposerModel> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    for (const QString& path : paths) {
        // Tested again for each file, since the conversation may have changed during the last
        // preview; the remaining files are then dropped.
        if (!self || !*alive) co_return;
        const QString lower = path.toLower();
        const QString name = composerFileName(path);
        const bool isVideo = isVideoPath(lower);
        if (isVideo || isImagePath(lower)) {
            auto previewing = openMediaPreview(name, isVideo, path, false);
            // The answer is ignored on purpose of the loop: cancelling one preview skips that file
            // alone.
            co_await std::move(previewing);
        } else {
            sendMediaFile(path, QStringLiteral("file"), name);
        }
    }
}

QCoro::Task<void> ComposerModel::pasteFlow() {
    QPointer<ComposerModel> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    auto reading = ClipboardMedia::read();
    const std::optional<ClipboardMediaItem> item = co_await std::move(reading);
    if (!self || !*alive) co_return;
    // Media wins over text: when the clipboard gives an item, its text is not looked at.
    if (item) {
        auto previewing = openMediaPreview(item->name, item->isVideo, item->path, false);
        co_await std::move(previewing);
        co_return;
    }
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = clipboard ? clipboard->text() : QString();
    // The key handler tested canSend() before this flow began, but reading the clipboard may have
    // taken a while, so it is tested again before the field changes.
    if (!text.isEmpty() && canSend()) insertTextAtCursor(text);
}

void ComposerModel::sendCurrentLocation() {
    if (!canSend() || !m_chat) return;
    fireAndForget(locationFlow(), QStringLiteral("Composer location"));
}

// Runs in three steps: permission, position, send. Leaving the conversation silences the toasts,
// but a position that is found is still sent to the chat the user was in.
QCoro::Task<void> ComposerModel::locationFlow() {
    QPointer<ComposerModel> self(this);
    const std::shared_ptr<bool> alive = m_alive;
    // What is needed after a suspension is copied out of the model first, because the model may be
    // gone by then. The container has to outlive the flow.
    ProviderContainer& container = m_container;
    // The fix goes to this conversation even when the composer has moved on.
    FamilyRef<ChatController> chat = m_chat;
    AppToast& toast = container.read(appToastProvider);
    const auto mounted = [&self, &alive] { return self && *alive; };
    LocationProvider* location = &container.read(locationProvider).provider();
    bool infoShown = false;
    std::optional<GeoFix> fix;
    try {
        auto checking = location->checkPermission();
        LocationPermission permission = co_await std::move(checking);
        // Only the denied state leads to a request; any other state is judged as it stands by the
        // test below.
        if (permission == LocationPermission::denied) {
            auto asking = location->requestPermission();
            permission = co_await std::move(asking);
        }
        if (permission != LocationPermission::granted) {
            if (mounted()) toast.error(self->tr(ComposerTexts::locationDenied));
            co_return;
        }
        if (mounted()) {
            toast.info(self->tr(ComposerTexts::locationGetting));
            infoShown = true;
        }
        auto locating = location->currentPosition(LocationAccuracy::high, kLocationFixLimitMs);
        const GeoFix got = co_await std::move(locating);
        fix = got;
    } catch (...) {
        // An error from the permission calls lands here just like one from the position call, and
        // the empty fix carries it to the failure toast below.
        fix.reset();
    }
    // Not tied to mounted(): once the progress toast is up it has to come down, even if the
    // composer has left meanwhile.
    if (infoShown) toast.hide();
    if (!fix) {
        if (mounted()) toast.error(self->tr(ComposerTexts::locationFailed));
        co_return;
    }
    const QDateTime now = container.read(clockProvider).clock().now();
    // While the composer is still in this conversation, its own send path is used and the reply
    // target goes along.
    if (mounted()) {
        self->runQuickSend(composerLocationPayload(*fix, self->replyToId(), now));
        co_return;
    }
    // The composer's reply target may now belong to another conversation, so the location goes out
    // without one, through the chat reference held since the start.
    auto sending = chat->send(composerLocationPayload(*fix, std::nullopt, now));
    co_await std::move(sending);
}
