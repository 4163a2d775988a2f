// Sending, delivery and retry, and the operations on existing messages.
#include "core/base/async.h"
#include "core/chat/account_scope.h"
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
#include <QTimer>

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
    const std::optional<OutboxAnchor> anchor = anchorNow();
    upsert(optimistic);
    fireAndForget(finishSend(optimistic.id, payload, now, anchor, me), QStringLiteral("Chat send"));
    co_return true;
}

std::optional<OutboxAnchor> ChatController::anchorNow() const {
    for (const Message& m : state().messages)
        if (!m.hasTemporaryId() && !m.pending && !m.failed)
            return OutboxAnchor{m.id, m.createdAt.toMSecsSinceEpoch()};
    // Loaded and empty: nothing visible on the server yet, back to where the
    // user's view of the conversation starts.
    if (!*m_started) return std::nullopt;
    const auto conversation =
        m_container.read(conversationsProvider).conversationById(m_conversationId);
    const qint64 cutoff =
        conversation && conversation->clearedAt ? conversation->clearedAt->toMSecsSinceEpoch() : 0;
    return OutboxAnchor{QString(), cutoff};
}

ChatController::CopyBound ChatController::boundOf(const std::optional<OutboxAnchor>& anchor,
                                                  const std::optional<QDateTime>& localStart) {
    if (anchor) return {QDateTime::fromMSecsSinceEpoch(anchor->afterAtMs), anchor->afterId};
    return {localStart, std::nullopt};
}

void ChatController::outboxChanged() {
    emit m_container.read(outboxServiceProvider).outboxChanged();
}

// The message is on disk before it leaves, so that an exit at any moment
// loses nothing; the row goes when the server has the message. The chat may
// be left (and this controller go) at any wait: from then on only the
// outbox and the database are touched, and only while they exist.
QCoro::Task<void> ChatController::finishSend(QString tempId, QJsonObject payload,
                                             QDateTime startedAt,
                                             std::optional<OutboxAnchor> anchor, QString account) {
    auto alive = m_alive;
    OutboxService* outbox = &m_container.read(outboxServiceProvider);
    const auto outboxAlive = outbox->aliveToken();
    LocalDb* db = &m_container.read(localDbProvider);
    const QString conversationId = m_conversationId;
    const CopyBound bound = boundOf(anchor, startedAt);
    QElapsedTimer elapsed;
    elapsed.start();
    // No flush picks the row up while this first delivery runs.
    outbox->beginSending(tempId);
    const auto sendingDone = qScopeGuard([outbox, outboxAlive, tempId] {
        if (*outboxAlive) outbox->endSending(tempId);
    });
    auto queueing = db->enqueueOutbox(conversationId, tempId, std::nullopt, payload, anchor);
    co_await std::move(queueing);
    if (!*outboxAlive) co_return;
    emit outbox->outboxChanged();
    std::optional<OutboxService::LanePass> pass;
    {
        auto entering = outbox->enterLane(conversationId);
        pass.emplace(co_await std::move(entering));
    }
    if (!*outboxAlive) co_return;
    // Messages queued before this one (an earlier failure) go first: the
    // outbox sends them in order, this one behind them.
    bool behindOthers = !*alive;
    if (!behindOthers) {
        auto reading = db->loadOutbox(conversationId);
        const QList<OutboxEntry> rows = co_await std::move(reading);
        if (!*outboxAlive) co_return;
        for (const OutboxEntry& row : rows) {
            if (row.id == tempId) break;
            if (!outbox->isSending(row.id)) behindOthers = true;
        }
        behindOthers = behindOthers || !*alive;
    }
    QString failure;
    bool delivered = false;
    if (!behindOthers) {
        try {
            auto delivering = deliverPayload(tempId, payload, bound, account);
            co_await std::move(delivering);
            delivered = true;
        } catch (const ChatClosedError&) {
            behindOthers = true;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!*outboxAlive) co_return;
    }
    if (behindOthers) {
        // Not sent: the outbox sends it, in order, once this pass is done.
        // Until then it shows as not delivered, like the one it waits for.
        if (*alive)
            if (auto shown = find(tempId); shown && !shown->failed) {
                shown->failed = true;
                upsert(*shown);
            }
        pass.reset();
        outbox->endSending(tempId);
        QTimer::singleShot(0, outbox, [outbox] {
            fireAndForget(outbox->flush(), QStringLiteral("Outbox flush after a send"));
        });
        co_return;
    }
    if (delivered) {
        auto removing = db->removeOutbox(tempId);
        co_await std::move(removing);
        if (!*outboxAlive) co_return;
        emit outbox->outboxChanged();
        logComposerSendIfSlow(
            elapsed.elapsed(),
            QStringLiteral("chat.send delivered %1 type=%2")
                .arg(tempId, payload.value("type").toString(QStringLiteral("text"))),
            kChatSlowSendMs);
        co_return;
    }
    if (*alive && findDeliveredDuplicate(payload, bound)) {
        removeMessage(tempId);
        auto removing = db->removeOutbox(tempId);
        co_await std::move(removing);
        if (*outboxAlive) emit outbox->outboxChanged();
        co_return;
    }
    // Only the reason changes: a row another account's sign-in set aside
    // stays with the account that wrote it.
    auto noting = db->noteOutboxFailure(tempId, failure);
    co_await std::move(noting);
    if (!*outboxAlive) co_return;
    // Shown as failed only once this delivery has let go of it: a retry
    // tapped at once must find it free to send, not held by a send that is
    // already over.
    outbox->endSending(tempId);
    if (*alive)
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
    emit outbox->outboxChanged();
    logComposerSendSuspicious(
        QStringLiteral("chat.send queued %1 (outbox): %2").arg(tempId, failure));
    // Left while it was on its way: nobody watches this chat's reconnect,
    // so the outbox looks at once whether the server has it.
    if (!*alive)
        QTimer::singleShot(0, outbox, [outbox] {
            fireAndForget(outbox->flush(), QStringLiteral("Outbox flush after a send"));
        });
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

// After every wait the controller may be gone: nothing of it is touched
// then. A message not yet sent stops with ChatClosedError (it stays queued);
// one the server has answered is stored before the answer is returned.
QCoro::Task<QJsonObject> ChatController::deliverPayload(QString tempId, QJsonObject payload,
                                                        CopyBound bound, QString account) {
    auto alive = m_alive;
    OutboxService* outbox = &m_container.read(outboxServiceProvider);
    const auto outboxAlive = outbox->aliveToken();
    LocalDb* db = &m_container.read(localDbProvider);
    QElapsedTimer elapsed;
    elapsed.start();
    payload.insert("conversationId", m_conversationId);
    const QJsonObject plain = payload;
    std::optional<QString> plaintext;
    auto learning = conversationForSend();
    const std::optional<Conversation> conversation = co_await std::move(learning);
    if (!*alive) throw ChatClosedError();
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
        if (!*alive) throw ChatClosedError();
        payload.insert("conversationId", m_conversationId);
    }
    // Checked in the same turn as the message leaves: a message written by
    // one account never goes out as another.
    const auto ensureAccount = [&] {
        if (account.isEmpty()) account = myUserId();
        ensureSameAccount(m_container, account);
    };
    ApiClient* api = &m_container.read(apiProvider);
    JsonNode serverMap;
    std::optional<QString> timedOut;
    try {
        ensureAccount();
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
        // Whether it arrived is for the newest page to say; without the chat
        // the outbox asks the server later.
        if (!*alive) throw SocketAckTimeoutError(*timedOut);
        auto reloading = reloadLatest();
        co_await std::move(reloading);
        if (*alive)
            if (auto found = findDeliveredDuplicate(plain, bound)) {
                finalizeWithServerMessage(tempId, *found);
                co_return QJsonObject{{"id", found->id}};
            }
        throw SocketAckTimeoutError(*timedOut);
    }
    if (!serverMap.isObject()) {
        if (!*alive) throw ChatClosedError();
        ensureAccount();
        auto posting = api->post(
            QStringLiteral("/api/conversations/%1/messages").arg(m_conversationId), payload);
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
    if (!*outboxAlive) co_return serverMap.toQJsonObject();
    auto storing = db->upsertMessageNodes({serverMap});
    co_await std::move(storing);
    if (!*alive) co_return serverMap.toQJsonObject();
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
    if (tempId != server.id) m_confirmedIds.insert(tempId, server.id);
    setMessages(std::move(next));
    // The sender's views keep showing the file just uploaded, not a download.
    if (server.media && !server.media->url.isEmpty())
        SentMediaLocalRegistry::instance().linkMessage(server.id, server.media->url);
}

std::optional<Message> ChatController::findDeliveredDuplicate(const QJsonObject& payload,
                                                              const CopyBound& bound) const {
    const QString me = myUserId();
    if (me.isEmpty()) return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    for (const Message& m : state().messages)
        if (payloadMatchesMessage(m, payload, me, now, bound.notBefore, bound.afterId)) return m;
    return std::nullopt;
}

QCoro::Task<void> ChatController::sendQueued(QString id, QJsonObject payload,
                                             std::optional<OutboxAnchor> anchor, QString account) {
    auto alive = m_alive;
    OutboxService* outbox = &m_container.read(outboxServiceProvider);
    const auto outboxAlive = outbox->aliveToken();
    LocalDb* db = &m_container.read(localDbProvider);
    if (account.isEmpty()) account = myUserId();
    // The row counts as being sent only once it holds the lane: a newer
    // message that got the lane first then sees this older one still queued
    // and steps behind it, instead of taking it for a delivery under way and
    // overtaking it.
    std::optional<OutboxService::LanePass> pass;
    {
        auto entering = outbox->enterLane(m_conversationId);
        pass.emplace(co_await std::move(entering));
    }
    if (!*outboxAlive) throw ChatClosedError();
    // The flush and the user's retry may both reach one row: the second to
    // get the lane finds the row gone, or its first delivery still under way
    // and leaves it to that one.
    if (!outbox->beginSending(id)) throw std::runtime_error("The message is already being sent");
    const auto done = qScopeGuard([outbox, outboxAlive, id] {
        if (*outboxAlive) outbox->endSending(id);
    });
    if (!*alive) throw ChatClosedError();
    // Sent by another road while this one waited for its turn.
    auto checking = db->hasOutboxRow(id);
    const bool queued = co_await std::move(checking);
    if (!*alive) throw ChatClosedError();
    if (!queued) co_return;
    ensureSameAccount(m_container, account);
    // Without an anchor (written before the conversation was loaded) the
    // row was written after the send began; a copy older than the
    // optimistic message is some other message.
    std::optional<QDateTime> localStart;
    if (auto local = find(id)) localStart = local->createdAt;
    const bool micros = id.startsWith(QLatin1String("temp_"));
    if (!localStart && micros)
        localStart = QDateTime::fromMSecsSinceEpoch(id.mid(5, 16).toLongLong() / 1000);
    const CopyBound bound = boundOf(anchor, localStart);
    bool delivered = findDeliveredDuplicate(payload, bound).has_value();
    try {
        if (!delivered) {
            // The list may not yet show a copy the server holds (an earlier
            // attempt whose answer was lost, a list not loaded yet): the
            // server's history since the send began decides before anything
            // is sent again. Usually the newest page reaches back far enough.
            auto fetching = fetchLatest();
            const std::optional<QDateTime> older = co_await std::move(fetching);
            if (!*alive) throw ChatClosedError();
            delivered = findDeliveredDuplicate(payload, bound).has_value();
            if (!delivered && older && bound.notBefore && *older >= *bound.notBefore) {
                auto searching = searchServerCopy(payload, bound, *older);
                const std::optional<Message> copy = co_await std::move(searching);
                if (!*alive) throw ChatClosedError();
                if (copy) {
                    if (!filterVisible({*copy}).isEmpty()) upsert(*copy);
                    delivered = true;
                }
            }
        }
        if (!delivered) {
            auto delivering = deliverPayload(id, payload, bound, account);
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
    if (*alive && delivered) removeMessage(id);
    if (!*outboxAlive) co_return;
    auto removing = db->removeOutbox(id);
    co_await std::move(removing);
    if (*outboxAlive) emit outbox->outboxChanged();
}

QCoro::Task<void> ChatController::retrySend(QString messageId) {
    auto alive = m_alive;
    auto listed = find(messageId);
    if (!listed) co_return;
    auto reading = m_container.read(localDbProvider).loadOutbox(m_conversationId);
    const QList<OutboxEntry> rows = co_await std::move(reading);
    if (!*alive) co_return;
    std::optional<OutboxEntry> row;
    for (const OutboxEntry& r : rows)
        if (r.id == messageId) row = r;
    if (!row || myUserId().isEmpty()) co_return;
    Message copy = *listed;
    copy.pending = true;
    copy.failed = false;
    upsert(copy);
    // The outbox flush is sending it right now: that delivery decides.
    if (m_container.read(outboxServiceProvider).isSending(messageId)) co_return;
    try {
        auto sending = sendQueued(messageId, row->payload, row->anchor);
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
    auto alive = m_alive;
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
    if (!*alive) co_return;
    const JsonNode* message = ack.find(u"message");
    if (!message || !message->isObject()) co_return;
    auto opening = resolveE2eMessage(Message::fromJson(*message));
    const Message opened = co_await std::move(opening);
    if (*alive) upsert(opened);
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
    auto alive = m_alive;
    auto emitting = m_container.read(socketProvider)
                        .emitWithAck(QStringLiteral("message:react"),
                                     QJsonObject{{"messageId", messageId}, {"emoji", emoji}});
    const JsonNode ack = co_await std::move(emitting);
    if (!*alive) co_return;
    const JsonNode* message = ack.find(u"message");
    if (!message || !message->isObject()) co_return;
    auto storing = m_container.read(localDbProvider).upsertMessageNodes({*message});
    co_await std::move(storing);
    if (!*alive) co_return;
    auto opening = resolveE2eMessage(Message::fromJson(*message));
    const Message opened = co_await std::move(opening);
    if (*alive) upsert(opened);
}

QCoro::Task<QString> ChatController::translate(QString messageId, QString targetLocale,
                                               std::chrono::milliseconds receiveLimit) {
    auto alive = m_alive;
    auto asking = m_container.read(apiProvider)
                      .translateMessage(m_conversationId, messageId, targetLocale, receiveLimit);
    const QString result = co_await std::move(asking);
    if (!*alive) co_return result;
    if (auto m = find(messageId); m && !result.isEmpty()) {
        Message copy = *m;
        copy.translations.insert(targetLocale, result);
        upsert(copy);
    }
    co_return result;
}

QCoro::Task<QString> ChatController::transcribe(QString messageId,
                                                std::chrono::milliseconds receiveLimit) {
    auto alive = m_alive;
    auto asking =
        m_container.read(apiProvider).transcribeMessage(m_conversationId, messageId, receiveLimit);
    const QString result = co_await std::move(asking);
    if (!*alive) co_return result;
    if (auto m = find(messageId); m && !result.isEmpty()) {
        Message copy = *m;
        copy.transcript = result;
        upsert(copy);
    }
    co_return result;
}
