/*
 * Keeps the message list of one conversation, newest first, by merging the local database, server
 * pages, socket events and queued outbox rows. Start-up shows the cache, then the queued messages,
 * then the server's latest page; later events and older pages are merged into the same state.
 * Server messages are stored in the database as received, while the state holds their opened form
 * without those hidden by clearedAt. Work runs in coroutines that can outlast the controller, so
 * one that uses members after a wait first copies m_alive and checks it on resuming. State may
 * also change during a wait, so merges read the current list again afterwards.
 */
#include "core/chat/chat_controller.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/chat/chat_search.h"
#include "core/chat/conversations_notifier.h"
#include "core/chat/message_merge.h"
#include "core/chat/outbox_service.h"
#include "core/db/local_db.h"
#include "core/media/media_prefetch.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"
#include "core/shell/offline_banner.h"
#include "e2e/e2e_service.h"
#include "models/iso_time.h"
#include "models/json/json_text.h"

#include <QHash>
#include <QLoggingCategory>
#include <QUrlQuery>

#include <algorithm>

Q_LOGGING_CATEGORY(lcChat, "quillo.chat")

using namespace message_merge;

namespace {

QString messagesPath(const QString& conversationId) {
    return QStringLiteral("/api/conversations/%1/messages").arg(conversationId);
}

// One message nested too deeply to read comes back as null and is skipped
// like any other unreadable row; it keeps its place in the page's count.
QList<JsonNode> messageNodes(const ApiResponse& response) {
    int skipped = 0;
    const JsonNode answer = parseJsonTextSkippingDeepItems(response.bytes, &skipped);
    if (skipped > 0)
        qCWarning(lcChat).noquote()
            << QStringLiteral("skipped %1 messages nested too deeply to read").arg(skipped);
    const JsonNode* list = answer.find(u"messages");
    // Throwing keeps a malformed answer apart from an empty page. An empty list would be taken as
    // the end of the history, while an exception lets fetchOlder turn to the cache and
    // reloadLatest keep what is shown.
    if (!list || !list->isArray()) throw std::runtime_error("answer without \"messages\"");
    return list->items();
}

// The reference points into the payload, so a coroutine must copy the message before its first
// wait.
const JsonNode& requireMessage(const JsonNode& payload) {
    const JsonNode* message = payload.find(u"message");
    if (!message || !message->isObject()) throw std::runtime_error("payload without \"message\"");
    return *message;
}

}  // namespace

ChatController::ChatController(ProviderContainer& container, QString conversationId)
    : m_container(container), m_conversationId(std::move(conversationId)) {
    SocketService& socket = container.read(socketProvider);
    // Events of all conversations arrive here; onMessageEvent does the filtering by id. It takes
    // the payload by value, so its frame has its own copy after the signal has returned.
    connect(&socket.onMessageNew(), &SocketEventStream::received, this, [this](const JsonNode& p) {
        noteIncomingMessage(m_container, p);
        fireAndForget(onMessageEvent(p, true), "message:new");
    });
    // Edits and reactions carry the whole message and merge like a new one, but with isNew false
    // they neither prefetch media nor trigger a read receipt.
    const auto changed = [this](const JsonNode& p) {
        fireAndForget(onMessageEvent(p, false), QStringLiteral("message change"));
    };
    connect(&socket.onMessageEdited(), &SocketEventStream::received, this, changed);
    connect(&socket.onMessageReacted(), &SocketEventStream::received, this, changed);
    connect(&socket.onMessageDeleted(), &SocketEventStream::received, this,
            [this](const JsonNode& p) { onDeleted(p); });
    connect(&socket.onReceiptRead(), &SocketEventStream::received, this,
            [this](const JsonNode& p) { onReceiptRead(p); });
    connect(&socket.onReceiptDelivered(), &SocketEventStream::received, this,
            [this](const JsonNode& p) { onReceiptDelivered(p); });
    // Events sent while the socket was down are made up for by reloading the latest page. The
    // reload and the outbox flush are started independently, and neither waits for the other to
    // finish.
    connect(&socket, &SocketService::onConnectedChanged, this, [this](bool connected) {
        if (!connected) return;
        fireAndForget(reloadLatest(), QStringLiteral("Chat reload on connect"));
        fireAndForget(m_container.read(outboxServiceProvider).flush(),
                      QStringLiteral("Outbox flush on connect"));
        markRead();
    });
    auto& conversations = container.read(conversationsProvider);
    connect(&conversations, &ConversationsNotifier::conversationPurged, this,
            [this](const QString& id) {
                if (id == m_conversationId) clearLocal();
            });
    m_conversation = container.acquire(conversationByIdProvider, m_conversationId);
    // The flag is recorded before listening starts, so the first notification with an unchanged
    // flag does not cause every message to be opened again.
    if (const auto& known = m_conversation->state()) m_e2eFlag = known->e2eEnabled;
    m_conversation->listen(
        this, [this](const std::optional<Conversation>&, const std::optional<Conversation>& next) {
            onConversationChanged(next);
        });
    // One timer serves all the calls of markRead, so messages arriving in a burst can share a
    // receipt instead of sending one each.
    m_readTimer = container.read(clockProvider).clock().createTimer(this);
    m_readTimer->setSingleShot(true);
    connect(m_readTimer.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(sendReadReceipt(), QStringLiteral("Read receipt")); });
    // Queued rather than called directly: a QCoro task runs at once up to its first suspension,
    // which would put part of the loading inside this constructor. With `this` as context, the
    // call is dropped if the controller is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { fireAndForget(startUp(), QStringLiteral("Chat start-up")); },
        Qt::QueuedConnection);
}

// Suspended coroutines hold their own copies of the m_alive pointer, so they can still read this
// false after the object has gone.
ChatController::~ChatController() {
    *m_alive = false;
}

// Empty when nobody is signed in. Callers test for that before they decide whether a message or
// receipt is the user's own.
QString ChatController::myUserId() const {
    const auto& me = m_container.read(sessionProvider).state().me;
    return me ? me->id : QString();
}

// Returns a copy, so the result stays valid after setMessages has replaced the list it came from.
std::optional<Message> ChatController::find(const QString& id) const {
    for (const Message& m : state().messages)
        if (m.id == id) return m;
    return std::nullopt;
}

// Replaces the list only. copyWith takes messages, loading, loadingMore and hasMore in that order,
// and an omitted or nullopt argument keeps its present value.
void ChatController::setMessages(QList<Message> messages) {
    setState(state().copyWith(std::move(messages)));
}

// Warms the media cache with what others sent; decides and fails on its own.
void ChatController::prefetchMedia(const QList<Message>& list) {
    const QString me = myUserId();
    MediaPrefetch::instance().prefetchMessages(
        &m_container.read(apiProvider), list,
        me.isEmpty() ? std::nullopt : std::optional<QString>(me));
}

void ChatController::upsert(const Message& message) {
    // The namespace must be spelled out: inside the class, plain `upsert` finds the member
    // function and hides the merge function.
    setMessages(message_merge::upsert(state().messages, message, myUserId()));
}

// The order matters. The cache fills the list before the network answers, restoreQueued compares
// its rows with that list to avoid showing a message twice, and the reload then keeps the queued
// messages, because it carries over whatever its page does not contain.
QCoro::Task<void> ChatController::startUp() {
    auto alive = m_alive;
    auto started = m_started;
    auto cache = loadFromCache();
    co_await std::move(cache);
    if (!*alive) co_return;
    auto restoring = restoreQueued();
    co_await std::move(restoring);
    if (!*alive) co_return;
    // reloadLatest handles a failed request itself, so start-up also completes without a
    // connection.
    auto reload = reloadLatest();
    co_await std::move(reload);
    if (!*alive) co_return;
    *started = true;
    emit startedChanged();
    markRead();
}

// Hides what the user cleared, the cutoff included: a message created exactly at clearedAt is
// removed. The conversation is looked up on every call, so a clear that happens during a fetch
// counts as soon as the list is filtered again. For an unknown conversation the list passes
// unchanged.
QList<Message> ChatController::filterVisible(QList<Message> list) const {
    const auto conversation =
        m_container.read(conversationsProvider).conversationById(m_conversationId);
    if (!conversation || !conversation->clearedAt) return list;
    const QDateTime cutoff = *conversation->clearedAt;
    list.removeIf([&](const Message& m) { return m.createdAt <= cutoff; });
    return list;
}

QCoro::Task<Message> ChatController::resolveE2eMessage(Message message,
                                                       std::optional<QString> fallback) {
    if (message.encrypted) {
        auto alive = m_alive;
        E2eService& e2e = m_container.read(e2eServiceProvider);
        // Runs alongside the decryption, which does not wait for the key refresh to finish.
        fireAndForget(e2e.ensureMyKeysFresh(), QStringLiteral("E2e keys"));
        auto opening = e2e.decryptIncoming(message, m_conversationId);
        message = co_await std::move(opening);
        // Gone meanwhile: the caller checks too and drops the result.
        if (!*alive) co_return message;
        // The fallback is used only if decryption leaves no text; text that was opened is never
        // overwritten.
        if (message.text.value_or(QString()).isEmpty() && fallback && !fallback->isEmpty())
            message.text = fallback;
    }
    co_return enrichReplyPreview(message, state().messages);
}

// Opens the messages one after another and keeps their order and number, so result i belongs to
// input i. reresolveAllMessages relies on that.
QCoro::Task<QList<Message>> ChatController::resolveE2eMessages(QList<Message> list) {
    auto alive = m_alive;
    QList<Message> opened;
    opened.reserve(list.size());
    for (Message& m : list) {
        // Checked before each message because resolveE2eMessage reads members straight away.
        // Throwing ends the callers' work too, where a shortened list could be mistaken for a
        // complete one.
        if (!*alive) throw ChatClosedError();
        auto one = resolveE2eMessage(std::move(m));
        opened.append(co_await std::move(one));
    }
    // A second pass over the finished list: in a newest-first page a reply comes before the
    // message it quotes, so on the first pass the quoted message had not been opened yet.
    for (Message& m : opened) m = enrichReplyPreview(m, opened);
    co_return opened;
}

// A stored row that no longer reads as a message is dropped, so one bad row
// cannot keep the conversation from loading.
QCoro::Task<QList<Message>> ChatController::parseAndOpen(QList<JsonNode> maps) {
    // The result can be shorter than the input, so callers that judge whether a page was full must
    // count the raw nodes beforehand.
    QList<Message> parsed;
    parsed.reserve(maps.size());
    for (const JsonNode& map : maps) {
        try {
            parsed.append(Message::fromJson(map));
        } catch (const std::exception& e) {
            qCWarning(lcChat).noquote() << "skipping unreadable message:" << e.what();
            const JsonNode* id = map.find(u"id");
            if (id && id->isString())
                fireAndForget(
                    [](LocalDb* db, QString bad) -> QCoro::Task<void> {
                        auto t = db->deleteMessage(bad);
                        co_await std::move(t);
                    }(&m_container.read(localDbProvider), id->toString()),
                    QStringLiteral("Drop unreadable message"));
        }
    }
    auto opening = resolveE2eMessages(std::move(parsed));
    co_return co_await std::move(opening);
}

QCoro::Task<void> ChatController::loadFromCache() {
    auto alive = m_alive;
    auto reading = m_container.read(localDbProvider).loadMessageNodes(m_conversationId, kPageSize);
    QList<JsonNode> maps = co_await std::move(reading);
    if (!*alive || maps.isEmpty()) co_return;
    auto opening = parseAndOpen(std::move(maps));
    QList<Message> opened = co_await std::move(opening);
    if (!*alive) co_return;
    QList<Message> list = filterVisible(std::move(opened));
    if (list.isEmpty()) co_return;
    // Events may have filled the list while the cache was read and opened; that newer content must
    // not be replaced by stored rows. hasMore is left for the server's answer to decide.
    if (state().messages.isEmpty()) setState(state().copyWith(list, false));
    prefetchMedia(list);
}

QCoro::Task<void> ChatController::refreshLatest() {
    auto t = reloadLatest();
    co_await std::move(t);
}

QCoro::Task<void> ChatController::reloadLatest() {
    auto alive = m_alive;
    // The controller may be gone when the failure arrives: the log keeps its
    // own copy of the id.
    const QString conversationId = m_conversationId;
    try {
        auto fetching = fetchLatest();
        co_await std::move(fetching);
    } catch (const std::exception& e) {
        qCInfo(lcChat).noquote() << "reload of" << conversationId << "failed:" << e.what();
        // The list stays as it was and only the loading flag is cleared, so a failed reload does
        // not blank the chat.
        if (*alive) setState(state().copyWith(std::nullopt, false));
    }
}

// Loads the newest page and merges it into the list. The returned time is that of the oldest
// visible message fetched; nullopt means that the page was short or that nothing in it is visible.
QCoro::Task<std::optional<QDateTime>> ChatController::fetchLatest() {
    auto alive = m_alive;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("limit"), QString::number(kPageSize));
    auto getting = m_container.read(apiProvider).get(messagesPath(m_conversationId), query);
    const ApiResponse response = co_await std::move(getting);
    // Returning nullopt here would read as a finished history, so a closed conversation is
    // reported by an exception.
    if (!*alive) throw std::runtime_error("The conversation was closed");
    QList<JsonNode> maps = messageNodes(response);
    const qsizetype pageSize = maps.size();
    // Stored before parsing on purpose: parseAndOpen deletes the rows it cannot read, and storing
    // them afterwards would bring them back.
    auto storing = m_container.read(localDbProvider).upsertMessageNodes(maps);
    co_await std::move(storing);
    if (!*alive) throw std::runtime_error("The conversation was closed");
    auto opening = parseAndOpen(std::move(maps));
    QList<Message> opened = co_await std::move(opening);
    if (!*alive) throw std::runtime_error("The conversation was closed");
    const QList<Message> fresh = filterVisible(std::move(opened));
    // Maps an id to its index in `fresh`. `next` starts as a copy and is only overwritten in place
    // or appended to, so the indexes hold for it too. With fresh [c, b] and listed [t, b, a],
    // `next` becomes [c, b, t, a], where b is the newer of its two versions.
    QHash<QString, qsizetype> freshAt;
    for (qsizetype i = 0; i < fresh.size(); ++i) freshAt.insert(fresh[i].id, i);
    QList<Message> next = fresh;
    // Pending and failed messages stay visible: they can still be retried
    // or deleted, and their outbox rows still deliver them. What events
    // brought while the page travelled is not undone by it.
    for (const Message& m : state().messages) {
        const auto at = freshAt.constFind(m.id);
        if (at == freshAt.cend())
            next.append(m);
        else
            next[*at] = newerOfFetched(m, next[*at]);
    }
    // Filtered again because the carried-over messages have not been checked against a clear that
    // came in during the fetch.
    next = filterVisible(std::move(next));
    // Appending broke the order, and loadMore takes the last entry as the oldest one.
    sortNewestFirst(next);
    setState(state().copyWith(next, false, std::nullopt, fresh.size() >= kPageSize));
    prefetchMedia(next);
    if (pageSize < kPageSize || fresh.isEmpty()) co_return std::nullopt;
    co_return fresh.last().createdAt;
}

// Pages back from `cursor` (inclusive) through the server's history, down
// to `notBefore`, for the user's delivered copy of `payload`.
QCoro::Task<std::optional<Message>> ChatController::searchServerCopy(QJsonObject payload,
                                                                     CopyBound bound,
                                                                     QDateTime cursor) {
    auto alive = m_alive;
    const QString me = myUserId();
    if (me.isEmpty()) co_return std::nullopt;
    bool inclusive = true;
    for (;;) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("limit"), QString::number(kPageSize));
        // The server's "before" is strict. For a cursor at .500 the inclusive form asks before
        // .501, so messages of that same millisecond are still searched.
        query.addQueryItem(QStringLiteral("before"),
                           isoDateTimeText(inclusive ? cursor.addMSecs(1) : cursor));
        auto getting = m_container.read(apiProvider).get(messagesPath(m_conversationId), query);
        const ApiResponse response = co_await std::move(getting);
        if (!*alive) throw std::runtime_error("The conversation was closed");
        QList<JsonNode> maps = messageNodes(response);
        const qsizetype pageSize = maps.size();
        // Keeps the raw nodes by id, since parseAndOpen consumes the page and the copy found must
        // be stored as it was received.
        QHash<QString, JsonNode> byId;
        for (const JsonNode& map : maps)
            if (const JsonNode* id = map.find(u"id"); id && id->isString())
                byId.insert(id->toString(), map);
        auto opening = parseAndOpen(std::move(maps));
        const QList<Message> page = co_await std::move(opening);
        if (!*alive) throw std::runtime_error("The conversation was closed");
        const QDateTime now = QDateTime::currentDateTime();
        for (const Message& m : page) {
            if (!payloadMatchesMessage(m, payload, me, now, bound.notBefore, bound.afterId))
                continue;
            auto storing = m_container.read(localDbProvider).upsertMessageNodes({byId.value(m.id)});
            co_await std::move(storing);
            co_return m;
        }
        // Ends at a short page, at a page without a readable message, or once the page reaches
        // past notBefore. Without a notBefore only this one page is searched, so the walk cannot
        // run through the whole history.
        if (pageSize < kPageSize || page.isEmpty() || !bound.notBefore ||
            page.last().createdAt < *bound.notBefore)
            co_return std::nullopt;
        // A page made of one millisecond moves on past it.
        inclusive = page.last().createdAt != cursor;
        // Moved only after the comparison above, which needs the old cursor. If the page ended at
        // the cursor's own .500, the next request asks before .500 instead of .501 again; if it
        // ended at .200, the next one asks before .201.
        cursor = page.last().createdAt;
    }
}

// Messages still queued from an earlier run (or that left the list) show as
// failed, so that nothing the user wrote disappears before the outbox
// delivers it, and it can be retried or deleted meanwhile.
QCoro::Task<void> ChatController::restoreQueued() {
    auto alive = m_alive;
    auto reading = m_container.read(localDbProvider).loadOutbox(m_conversationId);
    const QList<OutboxEntry> rows = co_await std::move(reading);
    if (!*alive) co_return;
    const QString me = myUserId();
    if (me.isEmpty()) co_return;
    for (const OutboxEntry& row : rows) {
        // Already listed, for example because the message was sent in this run; its present state
        // is kept.
        if (find(row.id)) continue;
        QDateTime createdAt = QDateTime::fromMSecsSinceEpoch(row.createdAtMs);
        // An id of this form carries its creation time as 16 digits of microseconds:
        // temp_1700000000123456 gives 1700000000123 ms. If those characters are not a number the
        // conversion yields 0, and the row's own time stays in use.
        if (row.id.startsWith(QLatin1String("temp_")))
            if (const qint64 micros = row.id.mid(5, 16).toLongLong(); micros > 0)
                createdAt = QDateTime::fromMSecsSinceEpoch(micros / 1000);
        // Delivered by a flush while the rows were read.
        if (findDeliveredDuplicate(row.payload, boundOf(row.anchor, createdAt))) continue;
        try {
            Message bubble = optimisticMessage(row.payload, row.id, createdAt, me);
            // A row that the outbox is sending right now appears as pending rather than failed.
            bubble.failed = !m_container.read(outboxServiceProvider).isSending(row.id);
            upsert(bubble);
        } catch (const std::exception& e) {
            qCWarning(lcChat).noquote() << "queued message" << row.id << "unreadable:" << e.what();
        }
    }
}

void ChatController::onConversationChanged(const std::optional<Conversation>& conversation) {
    const std::optional<bool> flag =
        conversation ? std::optional<bool>(conversation->e2eEnabled) : std::nullopt;
    // A conversation that is momentarily unknown leaves the remembered flag alone, so its return
    // with the same flag does not reopen anything.
    if (!flag || flag == m_e2eFlag) return;
    m_e2eFlag = flag;
    if (!state().messages.isEmpty())
        fireAndForget(reresolveAllMessages(), QStringLiteral("Reopen messages"));
}

// After the encryption flag changed, messages that could not be opened
// before are tried again. Messages that arrived or changed meanwhile keep
// their newer state.
QCoro::Task<void> ChatController::reresolveAllMessages() {
    auto alive = m_alive;
    // The snapshot serves twice: as the input to open, and later as the measure of which messages
    // have changed in the meantime.
    const QList<Message> before = state().messages;
    auto opening = resolveE2eMessages(before);
    const QList<Message> opened = co_await std::move(opening);
    if (!*alive) co_return;
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < before.size(); ++i) at.insert(before[i].id, i);
    QList<Message> next = state().messages;
    bool changed = false;
    for (Message& m : next) {
        const auto it = at.constFind(m.id);
        // Skips a message that was not in the snapshot, one that changed while the others were
        // opened, and one for which opening made no difference. If nothing is left to replace, no
        // new state is published.
        if (it == at.constEnd() || !(before[*it] == m) || opened[*it] == m) continue;
        m = opened[*it];
        changed = true;
    }
    if (changed) setMessages(std::move(next));
}

// One older page of `limit` messages, from the server or, when that fails,
// from the local cache. `inclusive` also asks for the messages of the
// cursor's own millisecond.
QCoro::Task<ChatController::OlderPage> ChatController::fetchOlder(QDateTime cursor, bool inclusive,
                                                                  int limit) {
    auto alive = m_alive;
    const QDateTime bound = inclusive ? cursor.addMSecs(1) : cursor;
    OlderPage page;
    try {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("limit"), QString::number(limit));
        query.addQueryItem(QStringLiteral("before"), isoDateTimeText(bound));
        auto getting = m_container.read(apiProvider).get(messagesPath(m_conversationId), query);
        const ApiResponse response = co_await std::move(getting);
        if (!*alive) co_return page;
        QList<JsonNode> maps = messageNodes(response);
        auto storing = m_container.read(localDbProvider).upsertMessageNodes(maps);
        co_await std::move(storing);
        if (!*alive) co_return page;
        // Counts the raw rows before unreadable and cleared ones are dropped, because loadMore
        // uses the size to judge whether more history lies behind the page.
        page.size = int(maps.size());
        auto opening = parseAndOpen(std::move(maps));
        QList<Message> opened = co_await std::move(opening);
        if (!*alive) co_return page;
        page.messages = filterVisible(std::move(opened));
        // Set as the last step, so a failure earlier on does not mark the cached page below as
        // coming from the server.
        page.fromServer = true;
        co_return page;
    } catch (const std::exception& e) {
        qCInfo(lcChat).noquote() << "older page from the server failed:" << e.what();
    }
    // The exception may have arrived after the controller was destroyed, ChatClosedError being one
    // such case, so this check must come before m_container is used.
    if (!*alive) co_return page;
    auto reading = m_container.read(localDbProvider)
                       .loadMessageNodes(m_conversationId, limit, bound.toMSecsSinceEpoch());
    QList<JsonNode> maps = co_await std::move(reading);
    if (!*alive) co_return page;
    // Overwrites the size that a server attempt may have left behind if it failed after counting
    // its rows.
    page.size = int(maps.size());
    auto opening = parseAndOpen(std::move(maps));
    QList<Message> opened = co_await std::move(opening);
    if (!*alive) co_return page;
    page.messages = filterVisible(std::move(opened));
    co_return page;
}

QCoro::Task<void> ChatController::loadMore() {
    // loadingMore doubles as a lock: it is set before the first wait, so a second call made during
    // a fetch returns here.
    if (!state().hasMore || state().messages.isEmpty() || state().loadingMore) co_return;
    auto alive = m_alive;
    setState(state().copyWith(std::nullopt, std::nullopt, true));
    const QDateTime cursor = state().messages.last().createdAt;
    // Reads the list at the time it is called, which is after the wait, so messages that arrived
    // during the fetch are recognised as well.
    const auto unknownOf = [this](const QList<Message>& page) {
        QSet<QString> have;
        for (const Message& m : state().messages) have.insert(m.id);
        QList<Message> added;
        for (const Message& m : page)
            if (!have.contains(m.id)) added.append(m);
        return added;
    };
    // The server's "before" is strict and times are in milliseconds: asking
    // before the oldest message's time would skip the messages that share
    // its millisecond but fell on the next page. So the page starts at that
    // millisecond, one longer for each listed message of it, and what the
    // list already holds is dropped.
    int tied = 0;
    // If three listed messages share the cursor's millisecond, the page is asked for three rows
    // more than kPageSize, leaving room for a full page of older ones. The cap keeps a large tie
    // from growing the request without limit.
    for (const Message& m : state().messages) tied += m.createdAt == cursor;
    const int limit = std::min(kPageSize + tied, 2 * kPageSize);
    auto fetching = fetchOlder(cursor, true, limit);
    OlderPage page = co_await std::move(fetching);
    if (!*alive) co_return;
    QList<Message> added = unknownOf(page.messages);
    if (added.isEmpty() && page.size >= kPageSize) {
        // A whole page of that one millisecond, all known: step past it
        // rather than ask for the same page forever.
        auto stepping = fetchOlder(cursor, false, kPageSize);
        page = co_await std::move(stepping);
        if (!*alive) co_return;
        added = unknownOf(page.messages);
    }
    // The server could not be reached and the cache has nothing older, so paging stops. A later
    // successful reload sets hasMore again from its own page.
    if (!page.fromServer && added.isEmpty()) {
        setState(state().copyWith(std::nullopt, std::nullopt, false, false));
        co_return;
    }
    // The list is shared with the previous state, so this copies it anyway;
    // an exact block keeps the copy from growing into the next power of two,
    // which held a third more than the history at every page.
    QList<Message> next;
    next.reserve(state().messages.size() + added.size());
    next.append(state().messages);
    next.append(std::move(added));
    // A full page may have more behind it (a server may answer fewer than
    // the longer page asked for).
    setState(state().copyWith(next, std::nullopt, false, page.size >= kPageSize));
    prefetchMedia(added);
}

// Used when the conversation is purged: the list is emptied and all three flags are cleared, so
// neither a loading state nor a further page remains. The database is not touched here.
void ChatController::clearLocal() {
    setState(ChatState{{}, false, false, false});
}

QCoro::Task<void> ChatController::onMessageEvent(JsonNode payload, bool isNew) {
    auto alive = m_alive;
    // A copy, not a reference, because the raw node is still needed for storing after the wait.
    const JsonNode map = requireMessage(payload);
    Message message = Message::fromJson(map);
    if (message.conversationId != m_conversationId) co_return;
    auto opening = resolveE2eMessage(std::move(message));
    Message opened = co_await std::move(opening);
    if (!*alive) co_return;
    // Stores the node as it arrived, not the opened message, and does not hold up the display. As
    // in parseAndOpen, the values are parameters so that they outlive the lambda.
    fireAndForget(
        [](LocalDb* db, JsonNode m) -> QCoro::Task<void> {
            auto t = db->upsertMessageNodes({m});
            co_await std::move(t);
        }(&m_container.read(localDbProvider), map),
        QStringLiteral("Store message"));
    upsert(opened);
    if (!isNew) co_return;
    prefetchMedia({opened});
    markRead();
}

QCoro::Task<void> ChatController::ingestServerMessage(QJsonObject map) {
    if (map.value("conversationId").toString() != m_conversationId) co_return;
    // Wraps the bare message in the {"message": ...} form that requireMessage expects, then takes
    // the same path as an edit.
    auto t = onMessageEvent(
        JsonNode::object({{QStringLiteral("message"), JsonNode::fromQJson(map)}}), false);
    co_await std::move(t);
}

void ChatController::onDeleted(const JsonNode& payload) {
    const JsonNode* conversationId = payload.find(u"conversationId");
    if (!conversationId || !conversationId->isString() ||
        conversationId->toString() != m_conversationId)
        return;
    const JsonNode* messageId = payload.find(u"messageId");
    if (!messageId || !messageId->isString()) {
        qCWarning(lcChat) << "message:deleted without a messageId";
        return;
    }
    const auto message = find(messageId->toString());
    if (!message) return;
    const QString me = myUserId();
    // Some deletions leave no trace for this user: the message then goes from both the list and
    // the database instead of becoming a tombstone.
    if (!me.isEmpty() && removeInsteadOfTombstone(*message, me)) {
        removeMessageLocally(message->id);
        return;
    }
    QList<Message> next = state().messages;
    for (Message& m : next)
        if (m.id == message->id) m = tombstoneOf(m);
    setMessages(std::move(next));
    // The stored row repeats the id, sender and original time but carries no text, and its type is
    // "text" whatever the message was before.
    const QJsonObject row{{"id", message->id},
                          {"conversationId", message->conversationId},
                          {"senderId", message->senderId},
                          {"type", "text"},
                          {"deleted", true},
                          {"createdAt", isoDateTimeText(message->createdAt)}};
    fireAndForget(
        [](LocalDb* db, QJsonObject r) -> QCoro::Task<void> {
            auto t = db->upsertMessages({r});
            co_await std::move(t);
        }(&m_container.read(localDbProvider), row),
        QStringLiteral("Store tombstone"));
}

// Takes the event's own time if it is a valid ISO date; a missing, non-string or unreadable value
// falls back to the present moment.
static QDateTime receiptTime(const JsonNode& payload) {
    const JsonNode* at = payload.find(u"at");
    if (at && at->isString()) {
        const QDateTime parsed = QDateTime::fromString(at->toString(), Qt::ISODateWithMs);
        if (parsed.isValid()) return parsed;
    }
    return QDateTime::currentDateTime();
}

void ChatController::onReceiptRead(const JsonNode& payload) {
    const JsonNode* conversationId = payload.find(u"conversationId");
    if (!conversationId || !conversationId->isString() ||
        conversationId->toString() != m_conversationId)
        return;
    const JsonNode* userId = payload.find(u"userId");
    if (!userId || !userId->isString()) return;
    const QString me = myUserId();
    if (me.isEmpty()) return;
    // The bound is the creation time of the named message. It stays unset if the event names none
    // or if that message is not in the loaded list.
    std::optional<QDateTime> bound;
    const JsonNode* until = payload.find(u"untilMessageId");
    if (until && until->isString())
        if (auto m = find(until->toString())) bound = m->createdAt;
    setMessages(
        withReadReceipts(state().messages, me, userId->toString(), receiptTime(payload), bound));
}

void ChatController::onReceiptDelivered(const JsonNode& payload) {
    const JsonNode* userId = payload.find(u"userId");
    if (!userId || !userId->isString()) return;
    const QString me = myUserId();
    // A delivery to the user's own account says nothing about the other members, so it is ignored;
    // onReceiptRead, by contrast, does accept the user's own id.
    if (me.isEmpty() || userId->toString() == me) return;
    // The event names no conversation: it counts only where the recipient
    // is a member.
    const auto conversation =
        m_container.read(conversationsProvider).conversationById(m_conversationId);
    if (!conversation || !conversation->members.contains(userId->toString())) return;
    setMessages(
        withDeliveryReceipts(state().messages, me, userId->toString(), receiptTime(payload)));
}

// Marks only messages in `seen`, the list as it was before the receipt went out. One that arrived
// while the acknowledgement was under way stays unread until the next receipt.
void ChatController::markOwnRead(const QList<Message>& seen) {
    const QString me = myUserId();
    if (me.isEmpty()) return;
    QSet<QString> ids;
    for (const Message& m : seen) ids.insert(m.id);
    const QList<Message> read =
        withOwnReadReceipts(state().messages, me, QDateTime::currentDateTimeUtc());
    QList<Message> next = state().messages;
    bool changed = false;
    for (int i = 0; i < next.size(); ++i) {
        // Both lists are read at the same index, so withOwnReadReceipts must return the same
        // messages in the same order.
        if (!ids.contains(next[i].id) || read[i] == next[i]) continue;
        next[i] = read[i];
        changed = true;
    }
    if (changed) setMessages(std::move(next));
}

// Changes the visible list only; removeMessageLocally also deletes the stored row, without which
// the message would return with the next load from the cache.
void ChatController::removeMessage(const QString& id) {
    QList<Message> next = state().messages;
    next.removeIf([&](const Message& m) { return m.id == id; });
    setMessages(std::move(next));
}

void ChatController::removeMessageLocally(const QString& id) {
    removeMessage(id);
    fireAndForget(
        [](LocalDb* db, QString doomed) -> QCoro::Task<void> {
            auto t = db->deleteMessage(doomed);
            co_await std::move(t);
        }(&m_container.read(localDbProvider), id),
        QStringLiteral("Delete message"));
}

void ChatController::markRead() {
    const bool focused = m_container.read(windowFocusedProvider).state();
    // Being loaded is not enough: the conversation must be in the foreground, a test that also
    // takes the window's focus into account.
    if (!ChatVisibility::isConversationForeground(m_conversationId, focused)) return;
    m_readTimer->start(kReadReceiptDelayMs);
}

QCoro::Task<void> ChatController::sendReadReceipt() {
    auto alive = m_alive;
    try {
        // Everything loaded by now is what the server marks read.
        const QList<Message> seen = state().messages;
        auto emitting = m_container.read(socketProvider)
                            .emitWithAck(QStringLiteral("receipt:read"),
                                         QJsonObject{{"conversationId", m_conversationId}});
        co_await std::move(emitting);
        if (!*alive) co_return;
        // Reached only once the awaited emit has succeeded. After a failure the messages stay
        // unmarked, and the next markRead can try again.
        markOwnRead(seen);
        auto refreshing = m_container.read(conversationsProvider).refreshList();
        co_await std::move(refreshing);
    } catch (const std::exception& e) {
        qCInfo(lcChat).noquote() << "read receipt not sent:" << e.what();
    }
}

const Family<ChatController, QString> chatProvider{[](ProviderContainer& c, const QString& id) {
    return std::make_unique<ChatController>(c, id);
}};
