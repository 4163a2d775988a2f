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
