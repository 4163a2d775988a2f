/*
 * Lets the user pick a chat and posts a journal item's text and attachment into it. The page
 * arguments become a Share, which the model holds until a chat is tapped. sendTo then copies what
 * it needs, closes the page and starts a coroutine that no longer touches the model. That
 * coroutine sends the text itself and gives the file to the upload queue, whose callbacks upload
 * it, send the media message and show the toasts. The container pointer runs through the whole
 * chain, so the container has to outlive the uploads.
 */
#include "screens/journal/journal_share_to_chat_screen.h"

#include "core/base/async.h"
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
#include "screens/journal/journal_texts.h"
#include "services/upload/media_service.h"

#include <QJsonObject>

namespace {

const PageRegistration journalSharePage{
    {QStringLiteral("JournalShareToChatScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/journal/JournalShareToChatScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // Keeps a missing or null argument apart from a present one. sendShare takes an absent
         // path to mean that there is no attachment, which a plain toString would turn into an
         // empty path.
         auto optional = [&](const char* key) -> std::optional<QString> {
             const QVariant value = page.args.value(QString::fromLatin1(key));
             if (!value.isValid() || value.isNull()) return std::nullopt;
             return value.toString();
         };
         JournalShareToChatScreenModel::Share share{
             page.args.value(QStringLiteral("shareText")).toString(), optional("attachmentPath"),
             optional("attachmentFileName"), optional("attachmentMime")};
         return new JournalShareToChatScreenModel(c, std::move(share));
     }}};

// The queue's run step: upload the file under its name, then send it.
QCoro::Task<void> uploadAndSendAttachment(ProviderContainer* container, QString conversationId,
                                          QString path, QString label, QString type,
                                          std::shared_ptr<ApiCancelToken> cancelToken,
                                          MediaUploadProgress onProgress) {
    // Lives in the coroutine's frame, so the service lasts until the upload it started has
    // finished.
    MediaService media(container->read(apiProvider), &container->read(clockProvider).clock());
    UploadFileOptions options;
    options.cancelToken = std::move(cancelToken);
    options.fileName = label;
    options.onProgress = std::move(onProgress);
    // The upload names a PDF's kind "file" where the chat message calls it "document"; "image" and
    // "video" are the same in both.
    options.uploadKind = type == QLatin1String("document") ? QStringLiteral("file") : type;
    auto uploading = media.uploadFile(path, options);
    const MediaInfo info = co_await std::move(uploading);
    FamilyRef<ChatController> chat = container->acquire(chatProvider, conversationId);
    auto sending = chat->send(
        QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("media"), info.toJson()}});
    const bool sent = co_await std::move(sending);
    // Turns a refused send into an exception, so the task ends as failed instead of finishing like
    // one whose message went out.
    if (!sent) throw std::runtime_error("Not signed in");
}

// Takes its arguments by value: the coroutine goes on after sendTo has returned and the page is
// gone, when references to the caller's data would dangle.
QCoro::Task<void> sendShare(ProviderContainer* container, QString conversationId,
                            JournalShareToChatScreenModel::Share share, QString doneText) {
    const QString text = share.text.trimmed();
    bool sentText = false;
    if (!text.isEmpty()) {
        FamilyRef<ChatController> chat = container->acquire(chatProvider, conversationId);
        auto sending = chat->send(QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                              {QStringLiteral("text"), text}});
        // Waits for the text before the file is queued, so the text is sent ahead of the
        // attachment. An exception here ends the share, and the attachment is then not queued.
        co_await std::move(sending);
        sentText = true;
    }
    if (share.attachmentPath) {
        const QString mime = share.attachmentMime.value_or(QString());
        const QString type = journalShareMessageType(mime);
        const QString label = share.attachmentFileName.value_or(QStringLiteral("attachment"));
        const QString path = *share.attachmentPath;
        container->read(mediaUploadQueueProvider)
            .enqueue(
                conversationId,
                mime.startsWith(QLatin1String("video/")) ? MediaUploadKind::video
                                                         : MediaUploadKind::image,
                label, path,
                [container](std::exception_ptr, QString userText) {
                    container->read(appToastProvider).error(userText);
                },
                std::nullopt,
                [container, conversationId, path, label, type](
                    std::shared_ptr<ApiCancelToken> token, MediaUploadProgress progress) {
                    // The captures are passed on as values, so the upload's coroutine owns its
                    // strings and does not depend on this lambda staying alive.
                    return uploadAndSendAttachment(container, conversationId, path, label, type,
                                                   std::move(token), std::move(progress));
                },
                [container, doneText] { container->read(appToastProvider).success(doneText); });
        // For a share with a file the success toast belongs to the queue's last callback. Falling
        // through would show it a second time, and before the upload is done. Without a file the
        // line below shows it, and a share with neither text nor file shows none.
        co_return;
    }
    if (sentText) container->read(appToastProvider).success(doneText);
}

}  // namespace

// Tests the video prefix first and then looks for "pdf" anywhere in the type, so "application/pdf"
// gives "document". An attachment that came without a type ends up as "image".
QString journalShareMessageType(const QString& mimeType) {
    if (mimeType.startsWith(QLatin1String("video/"))) return QStringLiteral("video");
    if (mimeType.contains(QLatin1String("pdf"))) return QStringLiteral("document");
    return QStringLiteral("image");
}

JournalShareToChatScreenModel::JournalShareToChatScreenModel(ProviderContainer& container,
                                                             Share share, QObject* parent)
    : QObject(parent), m_container(container), m_share(std::move(share)) {
    // The model keeps no rows of its own. chats() builds them anew on each read, so a change in
    // the conversations or the users just has to tell the view to read again.
    container.read(visibleChatsProvider).listen(this, [this](const auto&, const auto&) {
        emit chatsChanged();
    });
    container.read(usersProvider).listen(this, [this](const auto&, const auto&) {
        emit chatsChanged();
    });
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit chatsChanged();
    });
}

QString JournalShareToChatScreenModel::title() const {
    return m_container.read(appLocalizationsProvider).text(JournalTexts::shareToChat);
}

QVariantList JournalShareToChatScreenModel::chats() const {
    return chatPickerRows(m_container);
}

void JournalShareToChatScreenModel::sendTo(const QString& conversationId, const QString& title) {
    // The pop below may destroy this model, so the container, the finished toast text and the
    // share are taken into locals first and no member is read after it.
    ProviderContainer* container = &m_container;
    const QString doneText =
        m_container.read(appLocalizationsProvider).text(JournalTexts::sharedWith).arg(title);
    Share share = m_share;
    // The list closes first; the sends carry on without this screen.
    m_container.read(appNavigatorProvider).popAppRoute();
    fireAndForget(sendShare(container, conversationId, std::move(share), doneText),
                  QStringLiteral("journal share to chat"));
}
