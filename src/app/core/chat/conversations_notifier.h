#pragma once
// The signed-in user's conversation list in the server's order: shown at once
// from the local snapshot, then replaced by every successful fetch. Socket
// events and reconnects refetch the whole list. The commands that change
// conversations on the server end with a refresh of the list.
#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "models/conversation.h"
#include "models/message.h"
#include "models/server_items.h"

#include <QCoro/QCoroTask>
#include "models/json/json_node.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

using ConversationsState = AsyncValue<QList<Conversation>>;

class ConversationsNotifier : public StateNotifier<ConversationsState> {
    Q_OBJECT
public:
    static constexpr const char* kSnapshotKey = "conversations";

    // Starts loading at once (snapshot first, then the server).
    explicit ConversationsNotifier(ProviderContainer& container);
    ~ConversationsNotifier() override;

    // A failure is swallowed and the list kept.
    QCoro::Task<void> refreshList();
    // Each command throws the HTTP client's error and then skips the refresh.
    QCoro::Task<Conversation> openDirect(QString userId);
    QCoro::Task<Conversation> createGroup(QString name, QStringList memberIds);
    QCoro::Task<void> deleteForMe(QString conversationId);
    QCoro::Task<void> clearChat(QString conversationId);
    QCoro::Task<ConversationMeState> setHiddenFromChats(QString conversationId, bool hidden);
    // This user's own settings of a conversation, read from the server each time.
    QCoro::Task<ConversationMeState> meState(QString conversationId);
    // Empties the list on this device; the next refresh fills it again.
    void clearLocalList();

    std::optional<Conversation> conversationById(const QString& id) const;

signals:
    // After purgeConversationLocally: chat controllers drop their messages.
    void conversationPurged(const QString& conversationId);

private:
    friend QCoro::Task<void> purgeConversationLocally(ProviderContainer*, QString, QList<Message>);
    QCoro::Task<void> build();
    QCoro::Task<QList<Conversation>> fetch();
    QCoro::Task<void> storeAndRefresh(std::optional<JsonNode> message);

    ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<ConversationsNotifier> conversationsProvider;

// "message:new" {message}: the message map when there is one.
std::optional<JsonNode> newMessageMapFromPayload(const JsonNode& payload);

// Every listener of "message:new" that stores the message calls this first,
// so whether the message is new is decided before anyone stores it
// (IncomingMessageLedger).
void noteIncomingMessage(ProviderContainer& container, const JsonNode& payload);

using ConversationByIdNotifier = DerivedNotifier<std::optional<Conversation>>;
extern const Family<ConversationByIdNotifier, QString> conversationByIdProvider;

// The list without the conversations hidden from the chat list; loading and
// error pass through.
using VisibleChatsNotifier = DerivedNotifier<ConversationsState>;
extern const Provider<VisibleChatsNotifier> visibleChatsProvider;

// After a conversation was deleted or emptied: evicts the media of the given
// messages from the media cache, removes the conversation's cached messages,
// outbox rows and draft, forgets its hidden media and tells its chat
// controller to drop what it holds.
QCoro::Task<void> purgeConversationLocally(ProviderContainer* container, QString conversationId,
                                           QList<Message> messages);

// Sticker packs: from the server when online (kept as the snapshot
// "sticker_packs"), from the snapshot when offline or when the request
// fails; offline without a snapshot gives an empty list.
using StickerPacksState = AsyncValue<QList<StickerPack>>;
class StickerPacksNotifier : public StateNotifier<StickerPacksState> {
    Q_OBJECT
public:
    static constexpr const char* kSnapshotKey = "sticker_packs";
    explicit StickerPacksNotifier(ProviderContainer& container);
    ~StickerPacksNotifier() override;
    QCoro::Task<void> reload();

private:
    QCoro::Task<QList<StickerPack>> load();
    ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
extern const Provider<StickerPacksNotifier> stickerPacksProvider;
