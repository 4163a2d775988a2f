/*
 * Turns socket events into desktop notifications and routes a clicked notification back to a
 * screen. The three socket handlers filter their events first; messages and reactions then share
 * showMessageNotification, which applies the throttle and keeps the history, while kitten alerts
 * go straight to the layer. Nothing is shown until ensureReady has run a successful initLocal. A
 * coroutine that touches members after a wait holds a QPointer to the service and stops once the
 * service is gone. Clicks travel the other way through dispatchNotificationPayload, which calls
 * the registered handler or parks the target until one is bound.
 */
#include "services/notifications/notification_service.h"

#include "core/location/kitten_in_chat_alert.h"
#include "core/location/kitten_tracking_notifier.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/chat/chat_search.h"
#include "core/chat/conversations_notifier.h"
#include "core/chat/incoming_message_ledger.h"
#include "core/db/local_db.h"
#include "core/emoji/emoji_catalog.h"
#include "core/media/media_prefetch.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/people/users_notifier.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "services/notifications/notification_texts.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

Q_LOGGING_CATEGORY(lcNotifications, "quillo.notifications")

namespace {

// The result points into the payload, so it is valid only while that payload lives. A missing
// message and one that is not an object both give null.
const JsonNode* messageObject(const JsonNode& payload) {
    const JsonNode* message = payload.find(u"message");
    return message && message->isObject() ? message : nullptr;
}

// A missing key is none; a present one that is not a text is the event's
// fault and fails the handler.
std::optional<QString> optionalText(const JsonNode& payload, std::u16string_view key) {
    const JsonNode* value = payload.find(key);
    if (!value || value->isNull()) return std::nullopt;
    if (!value->isString())
        throw std::runtime_error(
            "\"" + QString::fromUtf16(key.data(), qsizetype(key.size())).toStdString() +
            "\" is not a text");
    return value->toString();
}

// The message is taken by value so that the coroutine frame owns it after the handler that
// launched the task has ended. The database is only a pointer and must outlive the write.
QCoro::Task<void> storeMessage(LocalDb* db, JsonNode message) {
    auto storing = db->upsertMessageNodes({message});
    co_await std::move(storing);
}

}  // namespace

NotificationIdentity NotificationService::identity() {
    // The installation registers the same activator for its shortcut.
    return {QStringLiteral("Quillo"), QStringLiteral("brontel.quillo"),
            QStringLiteral("6F4C1B2A-9D3E-4C57-8A61-2B7E5D0F93C4")};
}

int NotificationService::messageNotificationId(const QString& conversationId) {
    // FNV-1a over the UTF-16 units: the same number in every run, so a
    // notification shown by one run is cancelled by the next.
    quint32 hash = 2166136261u;
    // Each round mixes in a whole 16-bit unit, and the unsigned product wraps modulo 2^32. An
    // empty id skips the loop and keeps the start value.
    for (const QChar c : conversationId) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    // Clearing the top bit keeps the id from being negative: "a" hashes to 0xE40C292C and becomes
    // 0x640C292C.
    return int(hash & 0x7FFFFFFFu);
}

// The container, the layer and the clock are held by reference, and the layer also gets the
// clock's address, so all three must stay alive as long as they are used here.
NotificationService::NotificationService(ProviderContainer& container, NotificationLayer& layer)
    : m_container(container), m_layer(layer), m_clock(container.read(clockProvider).clock()) {
    // Reminders scheduled through the layer run on the app's clock.
    m_layer.setSchedulerClock(&m_clock);
}

NotificationService::~NotificationService() {
    unbindIncomingMessages();
}

QString NotificationService::text(const TextPair& pair) const {
    return m_container.read(appLocalizationsProvider).text(pair);
}

// The two steps fail differently. If the layer does not initialise, m_initialised stays false and
// later notifications are dropped; if only the launch payload cannot be read, that one click is
// lost and the service still counts as ready.
void NotificationService::initLocal() {
    try {
        m_layer.initialize(
            identity(), [this](const QString& payload) { dispatchNotificationPayload(payload); });
    } catch (const std::exception& e) {
        qCWarning(lcNotifications).noquote()
            << "Local notifications unavailable: " + QString::fromUtf8(e.what());
        return;
    }
    try {
        const std::optional<QString> launch = m_layer.launchPayload();
        // With no handler registered yet, the dispatch parks the launch target and the matching
        // bind call delivers it.
        if (launch && !launch->isEmpty()) dispatchNotificationPayload(*launch);
    } catch (const std::exception& e) {
        qCWarning(lcNotifications).noquote()
            << "notification launch details unavailable: " + QString::fromUtf8(e.what());
    }
    m_initialised = true;
}

QCoro::Task<void> NotificationService::ensureReady() {
    // The layer initialises synchronously, so the first call completes the
    // one attempt before any other caller can ask.
    if (!m_initStarted) {
        // Set before the attempt, so a failed initialisation is not tried again. The task
        // completes normally either way, and callers learn the outcome from initialised().
        m_initStarted = true;
        initLocal();
    }
    co_return;
}

QCoro::Task<void> NotificationService::registerToken() {
    auto ready = ensureReady();
    co_await std::move(ready);
}

QCoro::Task<void> NotificationService::unregisterToken() {
    auto ready = ensureReady();
    co_await std::move(ready);
}

void NotificationService::updateLifecycle(bool resumed) {
    // This flag also makes notifications silent while the app is in front. Going to the background
    // leaves a running grace period untouched.
    m_foreground = resumed;
    if (resumed) armGrace();
}

void NotificationService::armGrace() {
    // Monotonic time keeps a change of the system clock from stretching or cutting the grace.
    // Arming again replaces the end instead of adding to it: armed at 0 ms and again at 3000 ms,
    // it ends at 8000 ms.
    m_graceUntilMs = m_clock.monotonicMs() + kGraceMs;
}

bool NotificationService::graceActive() const {
    // No end is set before the first arming, which counts as inactive. The end itself is outside:
    // armed at 1000 ms, the grace holds at 5999 ms and is over at 6000 ms.
    return m_graceUntilMs && m_clock.monotonicMs() < *m_graceUntilMs;
}

void NotificationService::bindIncomingMessages() {
    // Dropping the old connections first makes a repeated bind harmless; otherwise each event
    // would be handled once per bind.
    unbindIncomingMessages();
    armGrace();
    SocketService& socket = m_container.read(socketProvider);
    // The signals deliver the payload by reference, but the handlers take it by value, so each
    // coroutine keeps its own copy after the signal has returned.
    m_subscriptions.append(connect(&socket.onMessageNew(), &SocketEventStream::received, this,
                                   [this](const JsonNode& payload) {
                                       fireAndForget(onSocketMessage(payload),
                                                     QStringLiteral("message notification"));
                                   }));
    m_subscriptions.append(connect(&socket.onMessageReacted(), &SocketEventStream::received, this,
                                   [this](const JsonNode& payload) {
                                       fireAndForget(onSocketReaction(payload),
                                                     QStringLiteral("reaction notification"));
                                   }));
    m_subscriptions.append(connect(&socket.onKittenAlert(), &SocketEventStream::received, this,
                                   [this](const JsonNode& payload) {
                                       fireAndForget(onKittenAlert(payload),
                                                     QStringLiteral("pet zone notification"));
                                   }));
    m_bound = true;
}

void NotificationService::unbindIncomingMessages() {
    // This stops new events only. A handler that is already waiting is not cancelled and may still
    // show its notification.
    for (const auto& c : std::as_const(m_subscriptions)) disconnect(c);
    m_subscriptions.clear();
    m_bound = false;
}

// An unknown user becomes "Someone", and an unknown conversation counts as a direct one, so the
// title is then just the sender. Sender "Mia" in the group "Family" gives the English title "Mia
// in Family".
NotificationService::Names NotificationService::namesFor(const QString& userId,
                                                         const QString& conversationId) const {
    Names names;
    const auto user = m_container.read(usersProvider).userById(userId);
    if (!user)
        names.senderName = text(NotificationTexts::someone);
    else
        names.senderName = user->isBot ? QStringLiteral("Nivora") : user->displayName;
    const auto conversation =
        m_container.read(conversationsProvider).conversationById(conversationId);
    names.isGroup = conversation && conversation->type == QLatin1String("group");
    if (names.isGroup) {
        names.groupName = conversation->name.value_or(QString());
        if (names.groupName->isEmpty()) names.groupName = text(NotificationTexts::group);
        // Both values go into one arg call, which replaces them in a single pass, so a name that
        // itself contains "%2" is not filled in.
        names.title = text(NotificationTexts::groupTitle).arg(names.senderName, *names.groupName);
    } else {
        names.title = names.senderName;
    }
    return names;
}

QString NotificationService::previewFor(const Message& message) const {
    using namespace NotificationTexts;
    const QString& type = message.type;
    if (type == QLatin1String("text")) {
        // A missing text and one that expands to nothing both end as the generic "New message", so
        // a text message does not give an empty body.
        const QString body =
            message.text ? EmojiCatalog::expandTokensForPlainPreview(*message.text) : QString();
        return body.isEmpty() ? text(newMessage) : body;
    }
    if (type == QLatin1String("emoji")) {
        // An id without a Unicode character falls through to the word "Emoji".
        if (message.emoji)
            if (auto c = EmojiCatalog::unicodeCharForId(message.emoji->id)) return *c;
        return text(NotificationTexts::emoji);
    }
    if (type == QLatin1String("image")) return text(photo);
    if (type == QLatin1String("video")) return text(video);
    if (type == QLatin1String("audio")) return text(voiceMessage);
    if (type == QLatin1String("file")) {
        if (message.media && message.media->name && !message.media->name->isEmpty())
            return *message.media->name;
        return text(file);
    }
    if (type == QLatin1String("location")) return text(location);
    if (type == QLatin1String("contact"))
        return message.contact ? message.contact->name : text(contact);
    if (type == QLatin1String("sticker")) return text(sticker);
    return text(newMessage);
}

// Storing and prefetching come before the checks for the open conversation, the grace period and
// the ledger, so a message that shows no notification is still saved and its media prefetched.
// Only a malformed event, a missing session or the user's own message stops earlier.
QCoro::Task<void> NotificationService::onSocketMessage(JsonNode payload) {
    const JsonNode* map = messageObject(payload);
    if (!map) co_return;
    const JsonNode messageMap = *map;
    const Message message = Message::fromJson(messageMap);
    const auto me = m_container.read(sessionProvider).state().me;
    if (!me) co_return;
    // The user's own messages, also from another device, never notify.
    if (message.senderId == me->id) co_return;
    // Asked before anything stores the message (see IncomingMessageLedger).
    QFuture<bool> wasStored =
        m_container.read(incomingMessageLedgerProvider).wasStoredBefore(message.id);
    fireAndForget(storeMessage(&m_container.read(localDbProvider), messageMap),
                  QStringLiteral("Store notified message"));
    MediaPrefetch::instance().prefetchMessage(&m_container.read(apiProvider), message, me->id);
    // Tested before the wait, so what counts is the conversation on screen when the message
    // arrived.
    if (ChatVisibility::foregroundConversationId == message.conversationId) co_return;
    // The service can be destroyed while the ledger answers. The pointer then reads null, and
    // going on would use members of a dead object.
    QPointer<NotificationService> self(this);
    const bool stored = co_await wasStored;
    if (!self) co_return;
    // The grace is read after the wait: a message that arrives 4.9 s after binding and gets its
    // ledger answer at 5.1 s is no longer held back by it.
    if (graceActive() || stored) co_return;

    const Names names = namesFor(message.senderId, message.conversationId);
    MessageNotification n;
    n.body = previewFor(message);
    n.conversationId = message.conversationId;
    n.groupName = names.groupName;
    n.isGroup = names.isGroup;
    n.senderId = message.senderId;
    n.senderName = names.senderName;
    n.silent = m_foreground;
    n.title = names.title;
    n.emojiId = EmojiCatalog::primaryEmojiIdForMessage(
        message.emoji ? std::optional<QString>(message.emoji->id) : std::nullopt, message.text,
        message.type);
    auto showing = showMessageNotification(std::move(n));
    co_await std::move(showing);
}

QCoro::Task<void> NotificationService::onSocketReaction(JsonNode payload) {
    const JsonNode* map = messageObject(payload);
    if (!map) co_return;
    // The updated message is stored before any check on the reaction, so other people's messages
    // and the user's own reactions reach the database too, even if reading the fields below
    // throws.
    fireAndForget(storeMessage(&m_container.read(localDbProvider), *map),
                  QStringLiteral("Store reacted message"));
    const Message message = Message::fromJson(*map);
    const std::optional<QString> reactedBy = optionalText(payload, u"reactedBy");
    const std::optional<QString> emoji = optionalText(payload, u"emoji");
    if (!reactedBy || !emoji) co_return;
    const auto me = m_container.read(sessionProvider).state().me;
    // Only somebody else's reaction to a message of the signed-in user passes.
    if (!me || message.senderId != me->id || *reactedBy == me->id) co_return;
    // The same user and emoji must be among the reactions the event's message carries, so an event
    // whose message no longer lists that reaction stops here.
    const bool stillThere =
        std::any_of(message.reactions.begin(), message.reactions.end(),
                    [&](const Reaction& r) { return r.userId == *reactedBy && r.emoji == *emoji; });
    if (!stillThere) co_return;
    if (ChatVisibility::foregroundConversationId == message.conversationId) co_return;
    if (graceActive()) co_return;

    const Names names = namesFor(*reactedBy, message.conversationId);
    MessageNotification n;
    n.body = text(NotificationTexts::reacted).arg(names.senderName, *emoji);
    n.conversationId = message.conversationId;
    n.groupName = names.groupName;
    n.isGroup = names.isGroup;
    n.senderId = *reactedBy;
    n.senderName = names.senderName;
    n.silent = m_foreground;
    n.title = names.title;
    // A key of its own keeps reactions from using up the throttle of messages: a message at 0 s
    // and a reaction at 10 s both show, while a second reaction at 30 s is dropped.
    n.throttleKey = QStringLiteral("reaction:") + message.conversationId;
    auto showing = showMessageNotification(std::move(n));
    co_await std::move(showing);
}

// Asking also records, so call this only when the notification will really be attempted. A refused
// call leaves the recorded time alone: with one shown at 0 s, a try at 30 s is refused and one at
// 45 s passes, so steady traffic still shows up regularly.
bool NotificationService::shouldNotify(const QString& key) {
    const qint64 now = m_clock.monotonicMs();
    const auto last = m_lastNotifiedMs.constFind(key);
    if (last != m_lastNotifiedMs.constEnd() && now - *last < kThrottleMs) return false;
    m_lastNotifiedMs.insert(key, now);
    return true;
}

QCoro::Task<void> NotificationService::showMessageNotification(MessageNotification n) {
    // Leaving before the throttle is asked means that an event dropped for lack of a ready layer
    // does not block the next one.
    if (!m_initialised) co_return;
    // The throttle is taken before the first wait, so of two overlapping
    // events only the first shows anything.
    if (!shouldNotify(n.throttleKey.value_or(n.conversationId))) co_return;
    QPointer<NotificationService> self(this);
    std::optional<QByteArray> icon;
    const bool withEmoji = n.emojiId && !n.emojiId->isEmpty();
    if (withEmoji) {
        auto loading = EmojiCatalog::stillPngBytesFor(*n.emojiId);
        icon = co_await std::move(loading);
        if (!self) co_return;
    }
    // The reference into the hash is taken after the icon wait, because another coroutine could
    // change the hash meanwhile and leave it dangling. Throttled messages never get this far, so
    // the history holds only lines that were about to be shown; past six lines the oldest goes.
    QList<NotifiedLine>& lines = m_history[n.conversationId];
    lines.append({n.body, m_clock.now(), n.senderId, n.senderName, icon.value_or(QByteArray())});
    while (lines.size() > kHistoryLines) lines.removeFirst();

    NotificationRequest request;
    // Messages and reactions of a conversation share this id, which is also the one
    // dismissConversationNotification cancels.
    request.id = messageNotificationId(n.conversationId);
    request.title = n.title;
    request.body = n.body;
    request.payload = n.conversationId;
    request.silent = n.silent;
    // The emoji becomes the logo only if its image was loaded and its id belongs to a pack. The
    // history line above keeps the image in either case.
    if (withEmoji && icon && EmojiCatalog::packIdForId(*n.emojiId)) {
        request.logoPng = *icon;
        request.logoAlt = QStringLiteral("emoji");
    }
    try {
        // If showing fails, the history line and the throttle entry stay, so the next event under
        // the same key still waits out its 45 s.
        auto showing = m_layer.show(std::move(request));
        co_await std::move(showing);
    } catch (const std::exception& e) {
        qCWarning(lcNotifications).noquote()
            << "notification failed: " + QString::fromUtf8(e.what());
    }
}

// Zone alerts use neither the grace period nor the throttle, and they leave no line in the
// history.
QCoro::Task<void> NotificationService::onKittenAlert(JsonNode payload) {
    if (!m_initialised) co_return;
    const KittenTrackingState& tracking = m_container.read(kittenTrackingProvider).state();
    if (!tracking.hasAccess || !tracking.geofenceAlertsEnabled) co_return;
    // A snooze that ends exactly now no longer holds the alert back.
    if (tracking.alertSnoozeUntil && *tracking.alertSnoozeUntil > m_clock.now()) co_return;
    std::optional<KittenInChatAlert> alert;
    try {
        alert = kittenInChatAlertFromPayload(payload);
    } catch (const std::exception& e) {
        qCWarning(lcNotifications).noquote()
            << "pet zone alert dropped: " + QString::fromUtf8(e.what());
        co_return;
    }
    if (!alert) co_return;
    // The open chat shows it in its own banner.
    if (m_container.exists(kittenInChatAlertProvider) &&
        m_container.read(kittenInChatAlertProvider).state() == alert)
        co_return;
    NotificationRequest request;
    request.id = kKittenAlertNotificationId;
    request.title = alert->title;
    request.body = alert->body;
    request.payload = kKittenTrackingPayload;
    request.silent = m_foreground;
    try {
        auto showing = m_layer.show(std::move(request));
        co_await std::move(showing);
    } catch (const std::exception& e) {
        qCWarning(lcNotifications).noquote()
            << "notification failed: " + QString::fromUtf8(e.what());
    }
}

QCoro::Task<void> NotificationService::dismissConversationNotification(QString conversationId) {
    if (conversationId.isEmpty()) co_return;
    // Cleared before the first wait, so the history goes even when the layer is unavailable or the
    // cancel fails.
    m_history.remove(conversationId);
    QPointer<NotificationService> self(this);
    auto ready = ensureReady();
    co_await std::move(ready);
    if (!self || !m_initialised) co_return;
    try {
        // The message throttle is lifted only after the cancel succeeds. From then on a new
        // message can notify at once instead of waiting out the rest of the 45 s.
        auto cancelling = m_layer.cancel(messageNotificationId(conversationId));
        co_await std::move(cancelling);
        if (!self) co_return;
        // The reaction throttle of the conversation stays.
        m_lastNotifiedMs.remove(conversationId);
    } catch (const std::exception& e) {
        qCWarning(lcNotifications).noquote()
            << "dismiss notification failed: " + QString::fromUtf8(e.what());
    }
}

// The fixed payload and the prefix are tested first, because whatever is left is taken as a
// conversation id. "journal_ticket:42" opens ticket "42", and the bare prefix does nothing. Each
// kind has one parking slot, so a later click of the same kind replaces an earlier one.
void NotificationService::dispatchNotificationPayload(const QString& payload) {
    if (payload.isEmpty()) return;
    if (payload == kKittenTrackingPayload) {
        if (m_kittenTrackingOpened)
            m_kittenTrackingOpened();
        else
            m_parkedKittenTracking = true;
        return;
    }
    if (payload.startsWith(kJournalTicketPrefix)) {
        const QString ticketId = payload.mid(kJournalTicketPrefix.size());
        if (ticketId.isEmpty()) return;
        if (m_journalTicketOpened)
            m_journalTicketOpened(ticketId);
        else
            m_parkedTicket = ticketId;
        return;
    }
    if (m_conversationOpened)
        m_conversationOpened(payload);
    else
        m_parkedConversation = payload;
}

// A parked click is delivered inside this call, so the handler must be ready to run when it is
// passed in. An empty handler leaves the click parked.
void NotificationService::bindConversationOpened(std::function<void(const QString&)> handler) {
    m_conversationOpened = std::move(handler);
    if (m_conversationOpened && m_parkedConversation) {
        // The slot is emptied before the handler runs, so a handler that binds again does not
        // receive the same id twice.
        const QString id = *std::exchange(m_parkedConversation, std::nullopt);
        m_conversationOpened(id);
    }
}

void NotificationService::bindJournalTicketOpened(std::function<void(const QString&)> handler) {
    m_journalTicketOpened = std::move(handler);
    if (m_journalTicketOpened && m_parkedTicket) {
        const QString id = *std::exchange(m_parkedTicket, std::nullopt);
        m_journalTicketOpened(id);
    }
}

void NotificationService::bindKittenTrackingOpened(std::function<void()> handler) {
    m_kittenTrackingOpened = std::move(handler);
    if (m_kittenTrackingOpened && m_parkedKittenTracking) {
        // Cleared before the call for the same reason as the parked ids: a nested bind must not
        // open the screen again.
        m_parkedKittenTracking = false;
        m_kittenTrackingOpened();
    }
}

// Clicks that come after this are parked again for the next bind. Targets already parked are kept.
void NotificationService::clearNavigationHandlers() {
    m_conversationOpened = nullptr;
    m_journalTicketOpened = nullptr;
    m_kittenTrackingOpened = nullptr;
}

const Provider<NotificationService> notificationServiceProvider{[](ProviderContainer& c) {
    return std::make_unique<NotificationService>(c, c.read(notificationLayerProvider));
}};
