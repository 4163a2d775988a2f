// Sending, delivery and retry, and the operations on existing messages.
#include "core/base/async.h"
#include "core/chat/chat_controller.h"
#include "core/chat/conversations_notifier.h"
#include "core/chat/message_merge.h"
#include "core/chat/outbox_service.h"
#include "core/db/local_db.h"
#include "core/diagnostics/composer_send_debug_log.h"
#include "core/media/sent_media_local.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"
#include "e2e/e2e_service.h"
#include "models/iso_time.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScopeGuard>

Q_DECLARE_LOGGING_CATEGORY(lcChat)

using namespace message_merge;

namespace {

// Deliveries that take this long are written to the send log.
constexpr qint64 kChatSlowSendMs = 3000;

template <class R>
std::optional<R> readPart(const QJsonObject& payload, const char* key) {
    const QJsonValue v = payload.value(QLatin1String(key));
    if (!v.isObject()) return std::nullopt;
    return R::fromJson(v.toObject());
}

QString sentMessageIdOf(const JsonNode& map) {
    const JsonNode* id = map.find(u"id");
    return id && id->isString() ? id->toString() : QString();
}

}  // namespace

Message ChatController::optimisticMessage(const QJsonObject& payload, const QString& id,
                                          const QDateTime& createdAt, const QString& me) const {
    Message optimistic;
    optimistic.media = readPart<MediaInfo>(payload, "media");
    optimistic.location = readPart<LocationInfo>(payload, "location");
    optimistic.contact = readPart<ContactInfo>(payload, "contact");
    optimistic.sticker = readPart<StickerRef>(payload, "sticker");
    optimistic.emoji = readPart<AnimatedEmojiRef>(payload, "emoji");
    optimistic.id = id;
    optimistic.conversationId = m_conversationId;
    optimistic.senderId = me;
    optimistic.type = payload.value("type").toString(QStringLiteral("text"));
    if (payload.value("text").isString()) optimistic.text = payload.value("text").toString();
    const QJsonValue replyToId = payload.value("replyToId");
    if (replyToId.isString()) {
        ReplyRef ref;
        ref.messageId = replyToId.toString();
        if (auto quoted = find(ref.messageId)) {
            ref.senderId = quoted->senderId;
            ref.preview = replyPreviewFromMessage(*quoted);
            ref.type = quoted->type;
            ref.thumbUrl = replyThumbFromMessage(*quoted);
        } else {
            ref.preview = QStringLiteral("🔒 Encrypted message");
            ref.type = QStringLiteral("text");
        }
        optimistic.replyTo = ref;
    }
    optimistic.createdAt = createdAt;
    optimistic.pending = true;
    return optimistic;
}

QCoro::Task<bool> ChatController::send(QJsonObject payload) {
    const QString me = myUserId();
    if (me.isEmpty()) co_return false;
    const QDateTime now = QDateTime::currentDateTime();
    Message optimistic =
        optimisticMessage(payload, Message::temporaryId(now.toMSecsSinceEpoch() * 1000), now, me);
    // Two sends within one microsecond must not share an id.
    while (find(optimistic.id)) optimistic.id += u'0';
    payload.insert("conversationId", m_conversationId);
    upsert(optimistic);
    fireAndForget(finishSend(optimistic.id, payload, now), QStringLiteral("Chat send"));
    co_return true;
}

void ChatController::outboxChanged() {
    emit m_container.read(outboxServiceProvider).outboxChanged();
}

QCoro::Task<void> ChatController::finishSend(QString tempId, QJsonObject payload,
                                             QDateTime startedAt) {
    auto alive = m_alive;
    LocalDb& db = m_container.read(localDbProvider);
    QElapsedTimer elapsed;
    elapsed.start();
    QString failure;
    try {
        auto delivering = deliverPayload(tempId, payload, startedAt);
        co_await std::move(delivering);
        auto removing = db.removeOutbox(tempId);
        co_await std::move(removing);
        if (*alive) outboxChanged();
        logComposerSendIfSlow(
            elapsed.elapsed(),
            QStringLiteral("chat.send delivered %1 type=%2")
                .arg(tempId, payload.value("type").toString(QStringLiteral("text"))),
            kChatSlowSendMs);
        co_return;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!*alive) co_return;
    if (findDeliveredDuplicate(payload, startedAt)) {
        removeMessage(tempId);
        auto removing = db.removeOutbox(tempId);
        co_await std::move(removing);
        if (*alive) outboxChanged();
        co_return;
    }
    if (auto optimistic = find(tempId)) {
        Message failed;
        failed.id = tempId;
        failed.conversationId = optimistic->conversationId;
        failed.senderId = optimistic->senderId;
        failed.type = optimistic->type;
        failed.text = optimistic->text;
        failed.media = optimistic->media;
        failed.location = optimistic->location;
        failed.contact = optimistic->contact;
        failed.sticker = optimistic->sticker;
        failed.emoji = optimistic->emoji;
        failed.createdAt = optimistic->createdAt;
        failed.pending = true;
        failed.failed = true;
        upsert(failed);
    }
    payload.insert("conversationId", m_conversationId);
    auto queueing = db.enqueueOutbox(m_conversationId, tempId, failure, payload);
    co_await std::move(queueing);
    if (*alive) outboxChanged();
    logComposerSendSuspicious(
        QStringLiteral("chat.send queued %1 (outbox): %2").arg(tempId, failure));
}

// The conversation's record for the encryption decision. Unknown to the
// list: asked of the server, and when that fails too the send fails (and is
// queued) rather than risk going out in the clear.
QCoro::Task<std::optional<Conversation>> ChatController::conversationForSend() {
    if (auto known = m_container.read(conversationsProvider).conversationById(m_conversationId))
        co_return known;
    try {
        auto asking =
            m_container.read(e2eConversationSourceProvider).conversationById(m_conversationId);
        co_return co_await std::move(asking);
    } catch (const std::exception& e) {
        throw ChatEncryptionUnknownError(
            std::string("Could not learn whether the conversation is encrypted: ") + e.what());
    }
}

QCoro::Task<QJsonObject> ChatController::deliverPayload(QString tempId, QJsonObject payload,
                                                        QDateTime startedAt) {
    auto alive = m_alive;
    QElapsedTimer elapsed;
    elapsed.start();
    payload.insert("conversationId", m_conversationId);
    const QJsonObject plain = payload;
    std::optional<QString> plaintext;
    auto learning = conversationForSend();
    const std::optional<Conversation> conversation = co_await std::move(learning);
    if (!conversation)
        throw ChatEncryptionUnknownError("The conversation is not known to the server");
    if (conversation->e2eEnabled) {
        const QString me = myUserId();
        if (me.isEmpty()) throw std::runtime_error("Not signed in");
        const auto partner = E2eService::partnerOf(*conversation, me);
        if (!partner) throw std::runtime_error("No partner in the encrypted conversation");
        if (payload.value("type").toString() == QLatin1String("text") &&
            payload.value("text").isString())
            plaintext = payload.value("text").toString();
        auto wrapping = m_container.read(e2eServiceProvider)
                            .wrapOutgoingPayload(m_conversationId, *partner, payload);
        payload = co_await std::move(wrapping);
        payload.insert("conversationId", m_conversationId);
    }
    JsonNode serverMap;
    std::optional<QString> timedOut;
    try {
        auto emitting =
            m_container.read(socketProvider).emitWithAck(QStringLiteral("message:send"), payload);
        const JsonNode ack = co_await std::move(emitting);
        const JsonNode* message = ack.find(u"message");
        if (!message || !message->isObject()) throw std::runtime_error("ack without \"message\"");
        serverMap = *message;
        logComposerSendIfSlow(
            elapsed.elapsed(),
            QStringLiteral("deliver %1 socket ack id=%2").arg(tempId, sentMessageIdOf(serverMap)),
            kChatSlowSendMs);
    } catch (const SocketNotConnectedError& down) {
        logComposerSendSuspicious(QStringLiteral("deliver %1 socket down → HTTP POST (%2)")
                                      .arg(tempId, QString::fromUtf8(down.what())));
        serverMap = JsonNode();
    } catch (const SocketAckTimeoutError& timeout) {
        logComposerSendSuspicious(
            QStringLiteral("deliver %1 socket ack timeout (30s)").arg(tempId));
        timedOut = QString::fromUtf8(timeout.what());
    }
    if (timedOut) {
        auto reloading = reloadLatest();
        co_await std::move(reloading);
        if (*alive)
            if (auto found = findDeliveredDuplicate(plain, startedAt)) {
                finalizeWithServerMessage(tempId, *found);
                co_return QJsonObject{{"id", found->id}};
            }
        throw SocketAckTimeoutError(*timedOut);
    }
    if (!serverMap.isObject()) {
        auto posting =
            m_container.read(apiProvider)
                .post(QStringLiteral("/api/conversations/%1/messages").arg(m_conversationId),
                      payload);
        const ApiResponse response = co_await std::move(posting);
        const JsonNode answer = response.json();
        const JsonNode* message = answer.find(u"message");
        if (!message || !message->isObject())
            throw std::runtime_error("answer without \"message\"");
        serverMap = *message;
        logComposerSendIfSlow(
            elapsed.elapsed(),
            QStringLiteral("deliver %1 HTTP ok id=%2").arg(tempId, sentMessageIdOf(serverMap)),
            kChatSlowSendMs);
    }
    if (!*alive) co_return serverMap.toQJsonObject();
    auto storing = m_container.read(localDbProvider).upsertMessageNodes({serverMap});
    co_await std::move(storing);
    auto opening = resolveE2eMessage(Message::fromJson(serverMap), plaintext);
    Message opened = co_await std::move(opening);
    if (*alive) finalizeWithServerMessage(tempId, opened);
    co_return serverMap.toQJsonObject();
}

void ChatController::finalizeWithServerMessage(const QString& tempId, Message server) {
    if (server.text.value_or(QString()).isEmpty())
        if (auto local = find(tempId); local && !local->text.value_or(QString()).isEmpty())
            server.text = local->text;
    QList<Message> next;
    bool placed = false;
    for (const Message& m : state().messages) {
        if (m.id == server.id || m.id == tempId) {
            if (!placed) next.append(server);
            placed = true;
            continue;
        }
        next.append(m);
    }
    if (!placed) next.prepend(server);
    sortNewestFirst(next);
    setMessages(std::move(next));
    // The sender's views keep showing the file just uploaded, not a download.
    if (server.media && !server.media->url.isEmpty())
        SentMediaLocalRegistry::instance().linkMessage(server.id, server.media->url);
}

std::optional<Message> ChatController::findDeliveredDuplicate(
    const QJsonObject& payload, const std::optional<QDateTime>& notBefore) const {
    const QString me = myUserId();
    if (me.isEmpty()) return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    for (const Message& m : state().messages)
        if (payloadMatchesMessage(m, payload, me, now, notBefore)) return m;
    return std::nullopt;
}

QCoro::Task<void> ChatController::sendQueued(QString id, QJsonObject payload) {
    auto alive = m_alive;
    // The flush and the user's retry may both reach one row: only one of
    // them sends it, the other fails and leaves the row to the first.
    auto sending = m_sending;
    if (sending->contains(id)) throw std::runtime_error("The message is already being sent");
    sending->insert(id);
    const auto done = qScopeGuard([sending, id] { sending->remove(id); });
    // The row was written after the send began; a copy older than the
    // optimistic message is some other message.
    std::optional<QDateTime> notBefore;
    if (auto local = find(id)) notBefore = local->createdAt;
    const bool micros = id.startsWith(QLatin1String("temp_"));
    if (!notBefore && micros)
        notBefore = QDateTime::fromMSecsSinceEpoch(id.mid(5, 16).toLongLong() / 1000);
    bool delivered = findDeliveredDuplicate(payload, notBefore).has_value();
    try {
        if (!delivered) {
            // The list may not yet show a copy the server holds (an earlier
            // attempt whose answer was lost, a list not loaded yet): the
            // server's history since the send began decides before anything
            // is sent again. Usually the newest page reaches back far enough.
            auto fetching = fetchLatest();
            const std::optional<QDateTime> older = co_await std::move(fetching);
            delivered = findDeliveredDuplicate(payload, notBefore).has_value();
            if (!delivered && older && notBefore && *older >= *notBefore) {
                auto searching = searchServerCopy(payload, *notBefore, *older);
                const std::optional<Message> copy = co_await std::move(searching);
                if (copy) {
                    if (*alive && !filterVisible({*copy}).isEmpty()) upsert(*copy);
                    delivered = true;
                }
            }
        }
        if (!delivered) {
            auto delivering = deliverPayload(id, payload, notBefore.value_or(QDateTime()));
            co_await std::move(delivering);
        }
    } catch (...) {
        // Whoever started this resend, the bubble shows that it failed.
        if (*alive)
            if (auto shown = find(id); shown && shown->hasTemporaryId() && !shown->failed) {
                shown->pending = true;
                shown->failed = true;
                upsert(*shown);
            }
        throw;
    }
    if (delivered) removeMessage(id);
    if (!*alive) co_return;
    auto removing = m_container.read(localDbProvider).removeOutbox(id);
    co_await std::move(removing);
    if (*alive) outboxChanged();
}

QCoro::Task<void> ChatController::retrySend(QString messageId) {
    auto alive = m_alive;
    auto listed = find(messageId);
    if (!listed) co_return;
    auto reading = m_container.read(localDbProvider).loadOutbox(m_conversationId);
    const QList<OutboxEntry> rows = co_await std::move(reading);
    if (!*alive) co_return;
    std::optional<QJsonObject> payload;
    for (const OutboxEntry& row : rows)
        if (row.id == messageId) payload = row.payload;
    if (!payload || myUserId().isEmpty()) co_return;
    Message copy = *listed;
    copy.pending = true;
    copy.failed = false;
    upsert(copy);
    // The outbox flush is sending it right now: that delivery decides.
    if (m_sending->contains(messageId)) co_return;
    try {
        auto sending = sendQueued(messageId, *payload);
        co_await std::move(sending);
    } catch (...) {
        if (*alive) {
            copy.failed = true;
            upsert(copy);
        }
        throw;
    }
}

QCoro::Task<void> ChatController::edit(QString messageId, QString text) {
    const auto conversation =
        m_container.read(conversationsProvider).conversationById(m_conversationId);
    // Edits are not wrapped, so an encrypted conversation refuses them
    // rather than put the new text on the wire in the clear.
    if (!conversation || conversation->e2eEnabled)
        throw std::runtime_error("Messages of an encrypted conversation cannot be edited");
    auto emitting = m_container.read(socketProvider)
                        .emitWithAck(QStringLiteral("message:edit"),
                                     QJsonObject{{"messageId", messageId}, {"text", text}});
    const JsonNode ack = co_await std::move(emitting);
    const JsonNode* message = ack.find(u"message");
    if (!message || !message->isObject()) co_return;
    auto opening = resolveE2eMessage(Message::fromJson(*message));
    upsert(co_await std::move(opening));
}

QCoro::Task<void> ChatController::deleteMessage(QString messageId) {
    auto alive = m_alive;
    const auto message = find(messageId);
    const QString me = myUserId();
    if (message && !me.isEmpty() && removeInsteadOfTombstone(*message, me)) {
        removeMessageLocally(messageId);
        if (message->pending || message->failed || message->hasTemporaryId()) {
            // Its outbox row would otherwise deliver it after all.
            auto removing = m_container.read(localDbProvider).removeOutbox(messageId);
            co_await std::move(removing);
            if (*alive) outboxChanged();
            co_return;
        }
    }
    auto emitting =
        m_container.read(socketProvider)
            .emitWithAck(QStringLiteral("message:delete"), QJsonObject{{"messageId", messageId}});
    co_await std::move(emitting);
}

QCoro::Task<void> ChatController::react(QString messageId, QString emoji) {
    auto emitting = m_container.read(socketProvider)
                        .emitWithAck(QStringLiteral("message:react"),
                                     QJsonObject{{"messageId", messageId}, {"emoji", emoji}});
    const JsonNode ack = co_await std::move(emitting);
    const JsonNode* message = ack.find(u"message");
    if (!message || !message->isObject()) co_return;
    auto storing = m_container.read(localDbProvider).upsertMessageNodes({*message});
    co_await std::move(storing);
    auto opening = resolveE2eMessage(Message::fromJson(*message));
    upsert(co_await std::move(opening));
}

QCoro::Task<QString> ChatController::translate(QString messageId, QString targetLocale,
                                               std::chrono::milliseconds receiveLimit) {
    auto asking = m_container.read(apiProvider)
                      .translateMessage(m_conversationId, messageId, targetLocale, receiveLimit);
    const QString result = co_await std::move(asking);
    if (auto m = find(messageId); m && !result.isEmpty()) {
        Message copy = *m;
        copy.translations.insert(targetLocale, result);
        upsert(copy);
    }
    co_return result;
}

QCoro::Task<QString> ChatController::transcribe(QString messageId,
                                                std::chrono::milliseconds receiveLimit) {
    auto asking =
        m_container.read(apiProvider).transcribeMessage(m_conversationId, messageId, receiveLimit);
    const QString result = co_await std::move(asking);
    if (auto m = find(messageId); m && !result.isEmpty()) {
        Message copy = *m;
        copy.transcript = result;
        upsert(copy);
    }
    co_return result;
}
