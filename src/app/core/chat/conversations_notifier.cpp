/*
 * Keeps the conversation list, stored on the device as a snapshot so that it can be shown before
 * the server answers, and derives the other views from it. Socket events and the commands that
 * change something end in refreshList(), where fetch() asks the server, saves the raw reply and
 * parses it. New messages are written to the local database before that refresh.
 * conversationByIdProvider and visibleChatsProvider are computed from this one list and make no
 * requests. Sticker packs follow the reverse order: server first, snapshot as the fallback.
 */
#include "core/chat/conversations_notifier.h"

#include "core/base/async.h"
#include "core/chat/account_scope.h"
#include "core/chat/chat_api.h"
#include "core/chat/contact_prefs.h"
#include "core/chat/incoming_message_ledger.h"
#include "core/db/local_db.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/offline.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConversations, "quillo.conversations")

namespace {

// An exception from one item abandons the whole list. build() relies on this to turn down a
// snapshot it cannot read.
template <class R>
QList<R> parseMaps(const JsonNode& list) {
    QList<R> out;
    out.reserve(list.items().size());
    for (const JsonNode& item : list.items()) out.append(R::fromJson(item));
    return out;
}

}  // namespace

// Gives nothing when "message" is absent or is not an object; the callers then skip the message
// but can still refresh the list.
std::optional<JsonNode> newMessageMapFromPayload(const JsonNode& payload) {
    const JsonNode* message = payload.find(u"message");
    if (!message || !message->isObject()) return std::nullopt;
    return *message;
}

// The answer of the ledger is dropped; the call is made for its effect there. It has to run before
// storeAndRefresh() writes the same message, because the question is whether it was stored
// earlier.
void noteIncomingMessage(ProviderContainer& container, const JsonNode& payload) {
    const auto message = newMessageMapFromPayload(payload);
    if (!message) return;
    const JsonNode* id = message->find(u"id");
    if (id && id->isString())
        container.read(incomingMessageLedgerProvider).wasStoredBefore(id->toString());
}

ConversationsNotifier::ConversationsNotifier(ProviderContainer& container)
    : StateNotifier<ConversationsState>(ConversationsState::loading()), m_container(container) {
    SocketService& socket = container.read(socketProvider);
    const auto refetch = [this](const JsonNode&) {
        fireAndForget(refreshList(), QStringLiteral("Conversations refresh on event"));
    };
    socket.on(QStringLiteral("conversation:new"), this, refetch);
    socket.on(QStringLiteral("conversation:updated"), this, refetch);
    socket.on(QStringLiteral("message:new"), this, [this](const JsonNode& payload) {
        noteIncomingMessage(m_container, payload);
        fireAndForget(storeAndRefresh(newMessageMapFromPayload(payload)),
                      QStringLiteral("Conversations refresh on message"));
    });
    // Messages and changes that arrived while the socket was down raised no event here, so the
    // list is fetched on every new connection.
    connect(&socket, &SocketService::onConnectedChanged, this, [this](bool connected) {
        if (connected)
            fireAndForget(refreshList(), QStringLiteral("Conversations refresh on connect"));
    });
    onSignedOut(container, this, [this] { setState(ConversationsState::loading()); });
    fireAndForget(build(), QStringLiteral("Conversations build"));
}

ConversationsNotifier::~ConversationsNotifier() {
    *m_alive = false;
}

// Shows the snapshot when there is a readable one and lets a background refresh replace it.
// Without one it waits for the server, and only on that path can the state become an error.
QCoro::Task<void> ConversationsNotifier::build() {
    auto alive = m_alive;
    auto loading = m_container.read(localDbProvider).loadSnapshotNode(kSnapshotKey);
    const std::optional<JsonNode> snapshot = co_await std::move(loading);
    if (!*alive) co_return;
    if (snapshot) {
        try {
            // Parsed before the refresh is started: if this throws, no request is under way yet
            // and the fetch below is the only one.
            QList<Conversation> cached = parseMaps<Conversation>(*snapshot);
            fireAndForget(refreshList(), QStringLiteral("Conversations refresh after snapshot"));
            setState(ConversationsState::data(std::move(cached)));
            co_return;
        } catch (const std::exception& e) {
            qCWarning(lcConversations).noquote()
                << "conversations snapshot unreadable:" << e.what();
        }
    }
    try {
        auto fetching = fetch();
        QList<Conversation> list = co_await std::move(fetching);
        if (*alive) setState(ConversationsState::data(std::move(list)));
    } catch (const std::exception& e) {
        // An event may have triggered a successful refresh in the meantime, and its list is worth
        // more than this error.
        if (*alive && !state().hasValue())
            setState(ConversationsState::failure(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<QList<Conversation>> ConversationsNotifier::fetch() {
    auto alive = m_alive;
    const QString account = signedInAccount(m_container);
    auto request = ChatApi::conversations(&m_container.read(apiProvider));
    const JsonNode list = co_await std::move(request);
    // The lines below use m_container, which must not be touched once the notifier is gone. The
    // empty list returned here goes nowhere, since build() and refreshList() check the flag again
    // before they publish.
    if (!*alive) co_return {};
    // Placed before the save, so a reply that fails the check is not written as the snapshot and
    // shown at the next start.
    ensureSameAccount(m_container, account);
    auto saving = m_container.read(localDbProvider).saveSnapshotNode(kSnapshotKey, list);
    co_await std::move(saving);
    co_return parseMaps<Conversation>(list);
}

// A failure is only logged, and the list on screen stays as it was. The commands below can
// therefore wait for it without failing after the server has done its part.
QCoro::Task<void> ConversationsNotifier::refreshList() {
    auto alive = m_alive;
    try {
        auto fetching = fetch();
        QList<Conversation> list = co_await std::move(fetching);
        if (*alive) setState(ConversationsState::data(std::move(list)));
    } catch (const std::exception& e) {
        if (*alive)
            qCInfo(lcConversations).noquote() << "conversations refresh failed:" << e.what();
    }
}

// The message is stored first, so it is already in the local database when the refreshed list
// reaches the screens. A payload without a usable message still refreshes the list.
QCoro::Task<void> ConversationsNotifier::storeAndRefresh(std::optional<JsonNode> message) {
    auto alive = m_alive;
    if (message) {
        auto storing = m_container.read(localDbProvider).upsertMessageNodes({*message});
        co_await std::move(storing);
        if (!*alive) co_return;
    }
    auto refreshing = refreshList();
    co_await std::move(refreshing);
}

// The list is refreshed before the conversation is returned, so when that refresh succeeds the
// caller can also find it through conversationById(). If it fails, the conversation still comes
// back, because it is read from the reply to the first request.
QCoro::Task<Conversation> ConversationsNotifier::openDirect(QString userId) {
    auto request = ChatApi::openDirect(&m_container.read(apiProvider), userId);
    const JsonNode body = co_await std::move(request);
    auto refreshing = refreshList();
    co_await std::move(refreshing);
    co_return Conversation::fromJson(ChatApi::mapAt(body, u"conversation"));
}

QCoro::Task<Conversation> ConversationsNotifier::createGroup(QString name, QStringList memberIds) {
    auto request = ChatApi::createGroup(&m_container.read(apiProvider), name, memberIds);
    const JsonNode body = co_await std::move(request);
    auto refreshing = refreshList();
    co_await std::move(refreshing);
    co_return Conversation::fromJson(ChatApi::mapAt(body, u"conversation"));
}

// Works on the server and the list alone. The messages and media files on this device are left to
// purgeConversationLocally().
QCoro::Task<void> ConversationsNotifier::deleteForMe(QString conversationId) {
    auto request = ChatApi::deleteForMe(&m_container.read(apiProvider), conversationId);
    co_await std::move(request);
    auto refreshing = refreshList();
    co_await std::move(refreshing);
}

QCoro::Task<void> ConversationsNotifier::clearChat(QString conversationId) {
    auto request = ChatApi::clearChat(&m_container.read(apiProvider), conversationId);
    co_await std::move(request);
    auto refreshing = refreshList();
    co_await std::move(refreshing);
}

// The server's answer is kept across the refresh and returned, so the caller gets the new state
// even if the list could not be reloaded.
QCoro::Task<ConversationMeState> ConversationsNotifier::setHiddenFromChats(QString conversationId,
                                                                           bool hidden) {
    auto request =
        ChatApi::setHiddenFromChats(&m_container.read(apiProvider), conversationId, hidden);
    ConversationMeState result = co_await std::move(request);
    auto refreshing = refreshList();
    co_await std::move(refreshing);
    co_return result;
}

QCoro::Task<ConversationMeState> ConversationsNotifier::meState(QString conversationId) {
    auto request = ChatApi::meState(&m_container.read(apiProvider), conversationId);
    co_return co_await std::move(request);
}

// An empty list counts as loaded data, not as loading. The snapshot and the server are not
// touched, so the next successful refresh fills the list again.
void ConversationsNotifier::clearLocalList() {
    setState(ConversationsState::data({}));
}

// Returns a copy, so a later refresh does not change what the caller holds. Nothing is found while
// the list is loading or has failed.
std::optional<Conversation> ConversationsNotifier::conversationById(const QString& id) const {
    if (!state().value) return std::nullopt;
    for (const Conversation& c : *state().value)
        if (c.id == id) return c;
    return std::nullopt;
}

const Provider<ConversationsNotifier> conversationsProvider{
    [](ProviderContainer& c) { return std::make_unique<ConversationsNotifier>(c); }};

const Family<ConversationByIdNotifier, QString> conversationByIdProvider{
    [](ProviderContainer& c, const QString& id) {
        auto& list = c.read(conversationsProvider);
        // The id is captured by value because the parameter is a reference that need not outlive
        // this call. The list is both read by the function and passed as the notifier to follow.
        return std::make_unique<ConversationByIdNotifier>(
            [&list, id] { return list.conversationById(id); },
            std::initializer_list<NotifierBase*>{&list});
    }};

const Provider<VisibleChatsNotifier> visibleChatsProvider{[](ProviderContainer& c) {
    auto& list = c.read(conversationsProvider);
    return std::make_unique<VisibleChatsNotifier>(
        [&list] {
            // Filters a copy and keeps the order: with B hidden, A, B, C becomes A, C. The full
            // list still has B, so conversationById() finds hidden chats.
            return list.state().whenData([](const QList<Conversation>& all) {
                QList<Conversation> shown;
                for (const Conversation& conv : all)
                    if (!conv.hiddenFromChats) shown.append(conv);
                return shown;
            });
        },
        std::initializer_list<NotifierBase*>{&list});
}};

// The messages are taken by value, as the task waits many times while walking through them. They
// supply the addresses of the cached files, so files that belong to messages not passed in are not
// evicted.
QCoro::Task<void> purgeConversationLocally(ProviderContainer* container, QString conversationId,
                                           QList<Message> messages) {
    ApiClient* api = &container->read(apiProvider);
    MediaCache& cache = MediaCache::instance();
    for (const Message& message : messages) {
        if (message.media) {
            auto evicting = cache.evictUrl(api, message.media->url);
            co_await std::move(evicting);
            if (message.media->thumbUrl) {
                auto evictingThumb = cache.evictUrl(api, *message.media->thumbUrl);
                co_await std::move(evictingThumb);
            }
        }
        if (message.sticker && !message.sticker->url.isEmpty()) {
            auto evictingSticker = cache.evictUrl(api, message.sticker->url);
            co_await std::move(evictingSticker);
        }
    }
    auto purging = container->read(localDbProvider).purgeConversation(conversationId);
    co_await std::move(purging);
    // The hidden set goes with the messages it refers to. The contact's nickname and avatar have
    // keys of their own and stay.
    ContactPrefs().unhideAllMedia(conversationId);
    // Sent last, so listeners find the files, messages and hidden set already removed. An
    // exception in an earlier step means no signal.
    emit container->read(conversationsProvider).conversationPurged(conversationId);
}

StickerPacksNotifier::StickerPacksNotifier(ProviderContainer& container)
    : StateNotifier<StickerPacksState>(StickerPacksState::loading()), m_container(container) {
    fireAndForget(reload(), QStringLiteral("Sticker packs load"));
}

StickerPacksNotifier::~StickerPacksNotifier() {
    *m_alive = false;
}

// Unlike a conversation refresh, a failure here replaces the packs shown so far with the error. It
// gets this far only when load() found no usable snapshot either.
QCoro::Task<void> StickerPacksNotifier::reload() {
    auto alive = m_alive;
    try {
        auto loading = load();
        QList<StickerPack> packs = co_await std::move(loading);
        if (*alive) setState(StickerPacksState::data(std::move(packs)));
    } catch (const std::exception& e) {
        if (*alive) setState(StickerPacksState::failure(QString::fromUtf8(e.what())));
    }
}

QCoro::Task<QList<StickerPack>> StickerPacksNotifier::load() {
    auto alive = m_alive;
    const bool offline = m_container.read(isOfflineProvider).state();
    LocalDb& db = m_container.read(localDbProvider);
    // C++ does not allow co_await inside a catch block, so the exception is kept here and the
    // snapshot is read after the block has ended.
    std::exception_ptr failure;
    if (!offline) {
        try {
            auto request = ChatApi::stickerPacks(&m_container.read(apiProvider));
            const JsonNode list = co_await std::move(request);
            if (!*alive) co_return {};
            auto saving = db.saveSnapshotNode(kSnapshotKey, list);
            co_await std::move(saving);
            co_return parseMaps<StickerPack>(list);
        } catch (...) {
            // Catches any failure of the request, the save or the parsing, and each of them leads
            // to the snapshot.
            failure = std::current_exception();
        }
    }
    auto loading = db.loadSnapshotNode(kSnapshotKey);
    const std::optional<JsonNode> snapshot = co_await std::move(loading);
    if (snapshot) co_return parseMaps<StickerPack>(*snapshot);
    // Offline no request was made, so there is no exception to pass on and the result is an empty
    // list. This return must stay ahead of the rethrow, which needs a non-null pointer.
    if (offline) co_return {};
    std::rethrow_exception(failure);
}

const Provider<StickerPacksNotifier> stickerPacksProvider{
    [](ProviderContainer& c) { return std::make_unique<StickerPacksNotifier>(c); }};
