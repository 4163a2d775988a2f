#pragma once
// The one menu of every journal item, wherever it is opened (a card of the
// notes screen, an editor's menu button): copy, share, share to a chat and
// delete, in that order, the last without confirmation.

#include "core/base/providers.h"
#include "models/journal_models.h"

#include <QPointF>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class QQuickItem;

struct JournalMenuRequest {
    // The item as the screen shows it now (its share text is taken once).
    JournalItem item;
    // The share sheet gets the attachments' files too (the ticket editor).
    bool shareFiles = false;
    // The chat share takes the first attachment along (the ticket editor).
    bool chatAttachment = false;
    // The "Delete" row: an editor's own delete (it stops saving and closes
    // when done); by default the item is deleted and nothing else happens.
    std::function<void()> onDelete;
};

// Opens the menu over the window of `context` at `anchor` (window
// coordinates). Toasts and the delete's follow-up only happen while `owner`
// lives.
void showJournalItemMenu(ProviderContainer& container, QPointer<QObject> owner, QQuickItem* context,
                         QPointF anchor, JournalMenuRequest request);

// An editor's menu at (x, y) of `context`: its item as shown now; the
// ticket editor shares files and the first attachment into chats; "Delete"
// runs the editor's own `onDelete` while the editor lives.
void showJournalEditorMenu(ProviderContainer& container, QObject* editor, QQuickItem* context,
                           double x, double y, JournalItem item, bool withFiles,
                           std::function<void()> onDelete);
// Deletes an editor's item and, when that is done and the editor still
// lives, closes the editor's page.
void deleteJournalItemAndClose(ProviderContainer& container, QObject* editor,
                               const QString& localId);
// The journal's current copy of the item, or a new empty one of that kind
// under that id (an editor opened on an item a sync has just removed).
JournalItem currentJournalItemOr(ProviderContainer& container, const QString& localId,
                                 JournalKind kind);

// The pieces, for the menu and the tests.
void copyJournalItem(ProviderContainer& container, QPointer<QObject> owner,
                     const JournalItem& item);
QCoro::Task<void> shareJournalItem(ProviderContainer* container, JournalItem item, bool withFiles);
// Deletes the item; `afterDelete` runs when it has finished and `owner`
// still lives.
void deleteJournalItem(ProviderContainer& container, QPointer<QObject> owner,
                       const QString& localId, std::function<void()> afterDelete = {});
// Pushes the chat picker with the item's share text (and, when asked, its
// first attachment).
void shareJournalToChat(ProviderContainer& container, const JournalItem& item, bool withAttachment);
