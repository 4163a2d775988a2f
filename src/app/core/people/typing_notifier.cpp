/*
 * Keeps a map from conversation to typing users, fed by socket events and cleaned up by one
 * single-shot timer per user and conversation. Each valid event passes through apply(), which
 * updates the map and then replaces or drops that pair's timer. A timer that runs out clears the
 * user just as a stop event would. The per-conversation provider derives its set from this map.
 */
#include "core/people/typing_notifier.h"

#include "core/base/clock.h"
#include "core/net/socket_service.h"

// Both ids must be strings or the event is dropped; a missing or non-boolean "typing" counts as
// stopped.
std::optional<TypingEvent> typingEventFromPayload(const JsonNode& payload) {
    const JsonNode* conversationId = payload.find(u"conversationId");
    const JsonNode* userId = payload.find(u"userId");
    if (!conversationId || !conversationId->isString() || !userId || !userId->isString())
        return std::nullopt;
    const JsonNode* typing = payload.find(u"typing");
    return TypingEvent{conversationId->toString(), userId->toString(),
                       typing && typing->isBool() && typing->toBool()};
}

TypingNotifier::TypingNotifier(SocketService& socket, Clock& clock) : m_clock(clock) {
    socket.on(QStringLiteral("typing"), this, [this](const JsonNode& payload) {
        if (auto event = typingEventFromPayload(payload)) apply(*event);
    });
}

TypingNotifier::~TypingNotifier() = default;

QSet<QString> TypingNotifier::typingIn(const QString& conversationId) const {
    return state().value(conversationId);
}

void TypingNotifier::apply(const TypingEvent& event) {
    set(event.conversationId, event.userId, event.typing);
    const QString key = event.conversationId + u':' + event.userId;
    // Destroys the pair's earlier timer, so an old deadline cannot end a renewed entry: events at
    // 0 s and 10 s expire at 22 s, not at 12 s.
    m_expiry.erase(key);
    if (!event.typing) return;
    std::unique_ptr<AppTimer> timer = m_clock.createTimer(this);
    timer->setSingleShot(true);
    connect(timer.get(), &AppTimer::timeout, this,
            [this, key, conversationId = event.conversationId, userId = event.userId] {
                set(conversationId, userId, false);
                // Deleting the timer from inside its own signal is left to the event loop.
                auto it = m_expiry.find(key);
                if (it != m_expiry.end()) {
                    // Ownership is released before the erase; otherwise erasing the entry would
                    // delete the timer at once.
                    it->second.release()->deleteLater();
                    m_expiry.erase(it);
                }
            });
    timer->start(kExpiryMs);
    m_expiry[key] = std::move(timer);
}

void TypingNotifier::set(const QString& conversationId, const QString& userId, bool typing) {
    TypingState next = state();
    // Creates an empty set when the conversation has no entry yet, even for a stop event.
    QSet<QString>& users = next[conversationId];
    if (typing)
        users.insert(userId);
    else
        users.remove(userId);
    setState(std::move(next));
}

const Provider<TypingNotifier> typingProvider{[](ProviderContainer& c) {
    return std::make_unique<TypingNotifier>(c.read(socketProvider), c.read(clockProvider).clock());
}};

const Family<TypingForConversationNotifier, QString> typingForConversationProvider{
    [](ProviderContainer& c, const QString& conversationId) {
        // The derived notifier keeps a reference to the typing notifier and also lists it as the
        // source it follows.
        auto& typing = c.read(typingProvider);
        return std::make_unique<TypingForConversationNotifier>(
            [&typing, conversationId] { return typing.typingIn(conversationId); },
            std::initializer_list<NotifierBase*>{&typing});
    }};
