#pragma once
// The messages of one conversation, newest first: shown from the local cache,
// replaced by the server's newest page, extended by older pages and kept live
// from the socket. Sending shows an optimistic "temp_" message at once and
// delivers it in the background (socket with acknowledgement, HTTP when the
// socket is down, a reload after a lost acknowledgement); what fails stays
// in the list as failed and waits in the outbox.
#include "core/base/providers.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "models/conversation.h"
#include "models/json/json_node.h"
#include "models/message.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppTimer;

struct ChatState {
    QList<Message> messages = {};
    bool loading = true;
    bool loadingMore = false;
    bool hasMore = true;

    ChatState copyWith(std::optional<QList<Message>> newMessages = std::nullopt,
                       std::optional<bool> newLoading = std::nullopt,
                       std::optional<bool> newLoadingMore = std::nullopt,
                       std::optional<bool> newHasMore = std::nullopt) const {
        return {newMessages ? *newMessages : messages, newLoading.value_or(loading),
                newLoadingMore.value_or(loadingMore), newHasMore.value_or(hasMore)};
    }
    bool operator==(const ChatState&) const = default;
};

class ChatController : public StateNotifier<ChatState> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    static constexpr int kReadReceiptDelayMs = 600;

    ChatController(ProviderContainer& container, QString conversationId);
    ~ChatController() override;

    const QString& conversationId() const { return m_conversationId; }

    // Whether the cache read and the first reload have ended.
    bool started() const { return *m_started; }
    QCoro::Task<void> loadMore();
    QCoro::Task<void> refreshLatest();
    QCoro::Task<void> ingestServerMessage(QJsonObject map);
    void clearLocal();

    // False without a signed-in user; true once the optimistic message shows.
    // Throws RecordParseError for a payload whose objects are unreadable.
    QCoro::Task<bool> send(QJsonObject payload);
    // Delivers a queued message unless the server already holds it. Throws
    // when it could not be delivered or checked (the row then stays), and
    // while the same message is being sent by another caller. `account`: the
    // user the row was queued for (empty: whoever is signed in now); it is
    // never sent as anybody else.
    QCoro::Task<void> sendQueued(QString id, QJsonObject payload,
                                 std::optional<OutboxAnchor> anchor = std::nullopt,
                                 QString account = {});
    QCoro::Task<void> retrySend(QString messageId);

    QCoro::Task<void> edit(QString messageId, QString text);
    QCoro::Task<void> deleteMessage(QString messageId);
    QCoro::Task<void> react(QString messageId, QString emoji);
    void markRead();
    // Each waits `receiveLimit` for the service's answer.
    QCoro::Task<QString> translate(QString messageId, QString targetLocale,
                                   std::chrono::milliseconds receiveLimit);
    QCoro::Task<QString> transcribe(QString messageId, std::chrono::milliseconds receiveLimit);

    // Which of the user's messages can be the delivered copy of a send: by
    // the anchor's server time and id when it has one, else (a send written
    // before the conversation was ever loaded) by this device's clock.
    struct CopyBound {
        std::optional<QDateTime> notBefore;
        std::optional<QString> afterId;
    };
    static CopyBound boundOf(const std::optional<OutboxAnchor>& anchor,
                             const std::optional<QDateTime>& localStart);

    // The id a message has now: a sent message's temporary id becomes the
    // server's once it is confirmed, while a menu opened on it may still
    // hold the old one.
    QString currentId(const QString& id) const { return m_confirmedIds.value(id, id); }

signals:
    // The cache read and the first reload have ended (started() is true).
    void startedChanged();

private:
    struct OlderPage {
        QList<Message> messages;  // opened and filtered
        int size = 0;             // as many as came, before the filter
        bool fromServer = false;
    };

    QCoro::Task<void> startUp();
    QCoro::Task<OlderPage> fetchOlder(QDateTime cursor, bool inclusive, int limit);
    QCoro::Task<void> loadFromCache();
    QCoro::Task<void> reloadLatest();
    // The newest page merged into the list; throws what went wrong. Gives
    // the oldest time of the page when it was full (older ones may exist).
    QCoro::Task<std::optional<QDateTime>> fetchLatest();
    QCoro::Task<std::optional<Message>> searchServerCopy(QJsonObject payload, CopyBound bound,
                                                         QDateTime cursor);
    QCoro::Task<void> restoreQueued();
    QCoro::Task<void> reresolveAllMessages();
    void onConversationChanged(const std::optional<Conversation>& conversation);
    QCoro::Task<QList<Message>> parseAndOpen(QList<JsonNode> maps);
    QCoro::Task<Message> resolveE2eMessage(Message message,
                                           std::optional<QString> fallbackPlaintext = {});
    QCoro::Task<QList<Message>> resolveE2eMessages(QList<Message> list);
    QList<Message> filterVisible(QList<Message> list) const;
    void prefetchMedia(const QList<Message>& list);

    QCoro::Task<void> onMessageEvent(JsonNode payload, bool isNew);
    void onDeleted(const JsonNode& payload);
    void onReceiptRead(const JsonNode& payload);
    void onReceiptDelivered(const JsonNode& payload);

    QCoro::Task<void> finishSend(QString tempId, QJsonObject payload, QDateTime startedAt,
                                 std::optional<OutboxAnchor> anchor, QString account);
    QCoro::Task<QJsonObject> deliverPayload(QString tempId, QJsonObject payload, CopyBound bound,
                                            QString account);
    // The newest message the server is known to hold; none before the
    // conversation was ever loaded.
    std::optional<OutboxAnchor> anchorNow() const;
    QCoro::Task<std::optional<Conversation>> conversationForSend();
    void finalizeWithServerMessage(const QString& tempId, Message server);
    std::optional<Message> findDeliveredDuplicate(const QJsonObject& payload,
                                                  const CopyBound& bound) const;
    void removeMessage(const QString& id);
    void removeMessageLocally(const QString& id);
    Message optimisticMessage(const QJsonObject& payload, const QString& id,
                              const QDateTime& createdAt, const QString& me) const;
    void outboxChanged();
    void upsert(const Message& message);
    void setMessages(QList<Message> messages);
    QString myUserId() const;
    std::optional<Message> find(const QString& id) const;
    QCoro::Task<void> sendReadReceipt();
    // What the server marked read for us: the messages of `seen` still listed.
    void markOwnRead(const QList<Message>& seen);

    ProviderContainer& m_container;
    QString m_conversationId;
    std::unique_ptr<AppTimer> m_readTimer;
    FamilyRef<ConversationByIdNotifier> m_conversation;
    std::optional<bool> m_e2eFlag;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<bool> m_started = std::make_shared<bool>(false);
    // Temporary id → server id of the messages sent while this chat lives.
    QHash<QString, QString> m_confirmedIds;
};

extern const Family<ChatController, QString> chatProvider;

// Thrown by a delivery whose chat controller went away before the message
// left: the message stays queued and the outbox delivers it.
class ChatClosedError : public std::runtime_error {
public:
    ChatClosedError() : std::runtime_error("The conversation was closed") {}
};

// Thrown by a delivery into an encrypted conversation when its flag or its
// partner cannot be learnt: the message stays queued rather than go in clear.
class ChatEncryptionUnknownError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
