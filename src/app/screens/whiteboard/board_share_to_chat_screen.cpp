/*
 * Lists the chats that can receive an exported board picture and, on a pick, closes the page and
 * queues an upload followed by an image message. The page registration builds the model from the
 * page's arguments, and sendTo hands the queue a run step plus a failure and a success toast.
 * Those callbacks can run after the model is gone, so they hold the container pointer and copied
 * strings, never the model itself.
 */
#include "screens/whiteboard/board_share_to_chat_screen.h"

#include "core/base/clock.h"
#include "core/chat/chat_controller.h"
#include "core/chat/conversations_notifier.h"
#include "core/net/api_client.h"
#include "core/people/users_notifier.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "core/upload/media_upload_queue.h"
#include "screens/home/forward_screen.h"
#include "services/upload/media_service.h"

#include <QPointer>

namespace {

const TextPair kShareTitle{"Share in chat", "Megosztás chatbe"};
// %1 takes the chat's title; sendTo fills it in before the job is queued.
const TextPair kSentTo{"Board sent to %1", "Tábla elküldve: %1"};

// The queue's run step: upload the picture, then send it as an image
// message. The chat's controller is held for the whole job.
QCoro::Task<void> uploadAndSend(ProviderContainer* container, QString conversationId,
                                QString pngPath, std::shared_ptr<ApiCancelToken> cancelToken,
                                MediaUploadProgress onProgress) {
    MediaService media(container->read(apiProvider), &container->read(clockProvider).clock());
    UploadFileOptions options;
    options.cancelToken = std::move(cancelToken);
    options.fileName = QStringLiteral("board.png");
    options.onProgress = std::move(onProgress);
    options.uploadKind = QStringLiteral("image");
    // An exception from the upload leaves the coroutine at the await below, so no message is sent
    // without its media.
    auto uploading = media.uploadFile(pngPath, options);
    const MediaInfo info = co_await std::move(uploading);
    // Acquired only once the upload has finished; as a local of the coroutine it then lives until
    // the send has completed.
    FamilyRef<ChatController> chat = container->acquire(chatProvider, conversationId);
    auto sending = chat->send(QJsonObject{{QStringLiteral("type"), QStringLiteral("image")},
                                          {QStringLiteral("media"), info.toJson()}});
    const bool shown = co_await std::move(sending);
    // The task returns no value, so a send that reports false has to become an exception for the
    // queue to see the job as failed.
    if (!shown) throw std::runtime_error("Not signed in");
}

const PageRegistration boardSharePage{
    {QStringLiteral("BoardShareToChatScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/whiteboard/BoardShareToChatScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // Created without a parent, so ownership goes with the returned pointer. An absent
         // pngPath argument gives an empty path.
         return new BoardShareToChatScreenModel(
             c, page.args.value(QStringLiteral("pngPath")).toString());
     }}};

}  // namespace

BoardShareToChatScreenModel::BoardShareToChatScreenModel(ProviderContainer& container,
                                                         QString pngPath, QObject* parent)
    : QObject(parent), m_container(container), m_pngPath(std::move(pngPath)) {
    // The rows are not cached: chats() rebuilds them on each read, and these signals only tell QML
    // to read again.
    container.read(visibleChatsProvider).listen(this, [this](const auto&, const auto&) {
        emit chatsChanged();
    });
    container.read(usersProvider).listen(this, [this](const auto&, const auto&) {
        emit chatsChanged();
    });
    // A language switch refreshes the rows as well as the title.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit chatsChanged();
    });
}

QString BoardShareToChatScreenModel::title() const {
    return m_container.read(appLocalizationsProvider).text(kShareTitle);
}

QVariantList BoardShareToChatScreenModel::chats() const {
    return chatPickerRows(m_container);
}

// The path and the success text are copied into locals before the pop, and nothing after it
// touches a member. Keep that order, as closing the page may destroy this model.
void BoardShareToChatScreenModel::sendTo(const QString& conversationId, const QString& title) {
    ProviderContainer* container = &m_container;
    const QString path = m_pngPath;
    const QString sentText = m_container.read(appLocalizationsProvider).text(kSentTo).arg(title);
    // Back to the board at once; the queue carries on without this screen.
    m_container.read(appNavigatorProvider).popAppRoute();
    container->read(mediaUploadQueueProvider)
        .enqueue(
            conversationId, MediaUploadKind::image, QStringLiteral("board.png"), path,
            [container](std::exception_ptr, QString userText) {
                // The exception itself is ignored; the user sees the text the queue supplies.
                container->read(appToastProvider).error(userText);
            },
            std::nullopt,
            [container, conversationId, path](std::shared_ptr<ApiCancelToken> token,
                                              MediaUploadProgress progress) {
                // The coroutine takes its arguments by value, so its frame owns them after this
                // lambda has returned.
                return uploadAndSend(container, conversationId, path, std::move(token),
                                     std::move(progress));
            },
            [container, sentText] { container->read(appToastProvider).success(sentText); });
}
