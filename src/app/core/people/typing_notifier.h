#pragma once
// Who is typing in which conversation, from the socket's "typing" events. An
// entry goes 12 s after its user's last "typing" event unless renewed; a
// conversation whose set empties keeps its (empty) entry.
#include "core/base/providers.h"

#include <QHash>
#include "models/json/json_node.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class AppTimer;
class Clock;
class SocketService;

using TypingState = QHash<QString, QSet<QString>>;

// "typing" {conversationId, userId, typing}.
struct TypingEvent {
    QString conversationId;
    QString userId;
    bool typing = false;
};
std::optional<TypingEvent> typingEventFromPayload(const JsonNode& payload);

class TypingNotifier : public StateNotifier<TypingState> {
    Q_OBJECT
public:
    static constexpr int kExpiryMs = 12000;

    TypingNotifier(SocketService& socket, Clock& clock);
    ~TypingNotifier() override;

    // The typing users of one conversation (empty when it has no entry).
    QSet<QString> typingIn(const QString& conversationId) const;

private:
    void apply(const TypingEvent& event);
    void set(const QString& conversationId, const QString& userId, bool typing);

    Clock& m_clock;
    std::map<QString, std::unique_ptr<AppTimer>> m_expiry;
};

extern const Provider<TypingNotifier> typingProvider;

// The typing set of one conversation, following the typing map.
using TypingForConversationNotifier = DerivedNotifier<QSet<QString>>;
extern const Family<TypingForConversationNotifier, QString> typingForConversationProvider;
