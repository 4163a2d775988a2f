/*
 * Carries out what the journal menus offer: copy, share, send to a chat and delete.
 * showJournalEditorMenu wraps an editor's request and passes it to showJournalItemMenu, whose
 * actions call the functions above it. Share and delete are coroutines started without waiting, so
 * they take copies of the item or id and a pointer to the container, which must outlive them. The
 * owner is held as a QPointer and checked before its callbacks run, since the screen may close
 * first.
 */
#include "screens/journal/journal_item_actions.h"

#include "core/base/async.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "platform/share_layer.h"
#include "screens/journal/journal_texts.h"
#include "services/journal/journal_notifier.h"
#include "services/journal/journal_share_copies.h"
#include "widgets/message_text/message_action_menu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcJournalActions, "quillo.journal.actions")

void copyJournalItem(ProviderContainer& container, QPointer<QObject> owner,
                     const JournalItem& item) {
    // The text is copied even when the owner has gone; only the toast depends on it.
    QGuiApplication::clipboard()->setText(item.shareText());
    if (!owner) return;
    container.read(appToastProvider)
        .success(container.read(appLocalizationsProvider).text(JournalTexts::copied));
}

// The item is taken by value because the coroutine may go on after the caller's item is gone.
QCoro::Task<void> shareJournalItem(ProviderContainer* container, JournalItem item, bool withFiles) {
    ShareRequest request;
    request.text = item.shareText();
    request.subject = item.title.trimmed();
    if (withFiles) {
        for (const JournalAttachment& attachment : item.attachments) {
            // An attachment that cannot be copied is logged and skipped, so the text and the other
            // files are still shared.
            try {
                request.filePaths << makeJournalShareCopy(attachment);
            } catch (const std::exception& error) {
                qCInfo(lcJournalActions) << "attachment left out of the share:" << error.what();
            }
        }
        // The type is set only when every attachment was copied and all have the same one. Two
        // image/png files give image/png; a PNG with a PDF, or three files of which two were
        // copied, leave it unset.
        if (!item.attachments.isEmpty() && request.filePaths.size() == item.attachments.size()) {
            const QString first = item.attachments.first().mimeType;
            bool same = true;
            for (const JournalAttachment& a : item.attachments) same = same && a.mimeType == first;
            if (same) request.mimeType = first;
        }
    }
    // With neither text nor files there is nothing to hand to the share layer.
    if (request.text.isEmpty() && request.filePaths.isEmpty()) co_return;
    auto sharing = container->read(shareLayerProvider).share(request);
    co_await std::move(sharing);
}

void shareJournalToChat(ProviderContainer& container, const JournalItem& item,
                        bool withAttachment) {
    QVariantMap args{{QStringLiteral("shareText"), item.shareText()}};
    // Only the first attachment goes to the chat page; without one the three attachment keys are
    // absent.
    if (withAttachment && !item.attachments.isEmpty()) {
        const JournalAttachment& first = item.attachments.first();
        args.insert(QStringLiteral("attachmentPath"), first.localPath);
        args.insert(QStringLiteral("attachmentFileName"), first.fileName);
        args.insert(QStringLiteral("attachmentMime"), first.mimeType);
    }
    container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("JournalShareToChatScreen"), args});
}

namespace {

QCoro::Task<void> deleteAndFollow(ProviderContainer* container, QPointer<QObject> owner,
                                  QString localId, std::function<void()> afterDelete) {
    auto deleting = container->read(journalProvider).deleteItem(localId);
    co_await std::move(deleting);
    // The owner is checked after the wait because it can be destroyed during it. If the delete
    // throws, this line is not reached and the callback does not run.
    if (owner && afterDelete) afterDelete();
}

}  // namespace

void deleteJournalItem(ProviderContainer& container, QPointer<QObject> owner,
                       const QString& localId, std::function<void()> afterDelete) {
    fireAndForget(deleteAndFollow(&container, std::move(owner), localId, std::move(afterDelete)),
                  QStringLiteral("journal delete"));
}

void showJournalItemMenu(ProviderContainer& container, QPointer<QObject> owner, QQuickItem* context,
                         QPointF anchor, JournalMenuRequest request) {
    const auto& l10n = container.read(appLocalizationsProvider);
    ProviderContainer* c = &container;
    // Each action captures its own copy, since the menu stays open after this function has
    // returned and the request is gone.
    const JournalItem item = request.item;
    QList<MessageMenuAction> actions;
    actions.append({QStringLiteral("content_copy"), l10n.text(JournalTexts::copy), QColor(),
                    [c, owner, item] { copyJournalItem(*c, owner, item); }});
    actions.append({QStringLiteral("share"), l10n.text(JournalTexts::share), QColor(),
                    [c, item, files = request.shareFiles] {
                        fireAndForget(shareJournalItem(c, item, files),
                                      QStringLiteral("journal share"));
                    }});
    actions.append(
        {QStringLiteral("chat_bubble_outline"), l10n.text(JournalTexts::shareToChat), QColor(),
         [c, item, attach = request.chatAttachment] { shareJournalToChat(*c, item, attach); }});
    actions.append({QStringLiteral("delete_outline"), l10n.text(JournalTexts::remove),
                    QColor(0xFFE05252),
                    [c, owner, item, onDelete = request.onDelete] {
                        // An editor's onDelete replaces the plain delete, which lets it stop its
                        // own saves first. The plain delete has no follow-up, so it closes no
                        // page.
                        if (onDelete)
                            onDelete();
                        else
                            deleteJournalItem(*c, owner, item.localId);
                    },
                    true});
    fireAndForget(
        showMessageActionMenu(context, std::move(actions), l10n.text(JournalTexts::cancel), anchor),
        QStringLiteral("journal menu"));
}

void showJournalEditorMenu(ProviderContainer& container, QObject* editor, QQuickItem* context,
                           double x, double y, JournalItem item, bool withFiles,
                           std::function<void()> onDelete) {
    // The context item is needed to turn the point into scene coordinates, so without it no menu
    // opens.
    if (!context) return;
    JournalMenuRequest request;
    request.item = std::move(item);
    request.shareFiles = withFiles;
    request.chatAttachment = withFiles;
    QPointer<QObject> owner(editor);
    // The menu can outlive the editor, and onDelete may hold a bare pointer to it, so the call is
    // dropped once the owner is gone.
    request.onDelete = [owner, onDelete = std::move(onDelete)] {
        if (owner && onDelete) onDelete();
    };
    showJournalItemMenu(container, owner, context, context->mapToScene(QPointF(x, y)),
                        std::move(request));
}

void deleteJournalItemAndClose(ProviderContainer& container, QObject* editor,
                               const QString& localId) {
    ProviderContainer* c = &container;
    // The page closes only after the delete and only if the editor still exists. If the user has
    // already left, popping would close whatever page is now on top.
    deleteJournalItem(container, QPointer<QObject>(editor), localId,
                      [c] { c->read(appNavigatorProvider).popAppRoute(); });
}

JournalItem currentJournalItemOr(ProviderContainer& container, const QString& localId,
                                 JournalKind kind) {
    const JournalAsyncState& state = container.read(journalProvider).state();
    // While the journal is not loaded, or when no item has this id, the search falls through to
    // the empty item.
    if (state.value)
        for (const JournalItem& item : state.value->items)
            if (item.localId == localId) return item;
    JournalItem empty;
    // Keeping the requested id means a later save of this item is stored under the id the page was
    // opened with.
    empty.localId = localId;
    empty.kind = kind;
    return empty;
}
