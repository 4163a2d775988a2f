#pragma once
// Desktop notifications for other people's messages and for reactions to the
// signed-in user's messages, and the routing of a clicked notification to
// the right screen. The root binds it to the socket after sign-in and
// unbinds it at sign-out; the chat screen dismisses a conversation's
// notification when it shows that conversation; the home registers the
// navigation handlers (a click that comes earlier is parked until then).
//
// No notification for: the conversation on screen, a message that was
// already stored, the first 5 s after binding or a resume, and a second one
// under the same key (the conversation, or "reaction:" + conversation) within
// 45 s.

#include "core/base/providers.h"
#include "models/message.h"
#include "platform/notification_layer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcNotifications)

class Clock;
class JsonNode;

// One line of a conversation's notification history.
struct NotifiedLine {
    QString text;
    QDateTime time;
    QString personKey;
    QString personName;
    QByteArray personIcon;
};

// What showMessageNotification shows.
struct MessageNotification {
    QString body;
    QString conversationId;
    std::optional<QString> groupName;
    bool isGroup = false;
    QString senderId;
    QString senderName;
    bool silent = false;
    QString title;
    std::optional<QString> emojiId;
    // The conversation id when none.
    std::optional<QString> throttleKey;
};

class NotificationService : public QObject {
    Q_OBJECT
public:
    static constexpr int kGraceMs = 5000;
    static constexpr int kThrottleMs = 45000;
    static constexpr int kHistoryLines = 6;
    static inline const QString kKittenTrackingPayload = QStringLiteral("kitten_tracking");
    // The one notification of the pets' zone alerts: a newer one replaces it.
    static constexpr int kKittenAlertNotificationId = 0x4B495454;
    static inline const QString kJournalTicketPrefix = QStringLiteral("journal_ticket:");

    static NotificationIdentity identity();
    static int messageNotificationId(const QString& conversationId);

    NotificationService(ProviderContainer& container, NotificationLayer& layer);
    ~NotificationService() override;

    // Initialises the layer once; every caller gets the same outcome.
    QCoro::Task<void> ensureReady();
    bool initialised() const { return m_initialised; }
    // Push messaging does not exist here: both only make sure local
    // notifications are ready.
    QCoro::Task<void> registerToken();
    QCoro::Task<void> unregisterToken();

    // Whether the app is in the foreground ("resumed"); a resume re-arms the
    // 5 s grace.
    void updateLifecycle(bool resumed);

    // The layer underneath, for reminders scheduled at an instant.
    NotificationLayer& layer() { return m_layer; }
    bool foreground() const { return m_foreground; }

    void bindIncomingMessages();
    void unbindIncomingMessages();
    bool bound() const { return m_bound; }

    QCoro::Task<void> showMessageNotification(MessageNotification notification);
    QCoro::Task<void> dismissConversationNotification(QString conversationId);
    QList<NotifiedLine> history(const QString& conversationId) const {
        return m_history.value(conversationId);
    }

    // A clicked notification or a launch payload: "kitten_tracking",
    // "journal_ticket:<id>" or a conversation id.
    void dispatchNotificationPayload(const QString& payload);
    void bindConversationOpened(std::function<void(const QString&)> handler);
    void bindJournalTicketOpened(std::function<void(const QString&)> handler);
    void bindKittenTrackingOpened(std::function<void()> handler);
    void clearNavigationHandlers();

    // The notification body of a message, in the active language.
    QString previewFor(const Message& message) const;

private:
    struct Names {
        QString senderName;
        bool isGroup = false;
        std::optional<QString> groupName;
        QString title;
    };

    QCoro::Task<void> onSocketMessage(JsonNode payload);
    QCoro::Task<void> onSocketReaction(JsonNode payload);
    // A pet's zone alert ("kitten:alert"), while the user may see the pets,
    // has zone alerts on and has not snoozed them; clicking it opens the pets.
    QCoro::Task<void> onKittenAlert(JsonNode payload);
    void initLocal();
    Names namesFor(const QString& userId, const QString& conversationId) const;
    bool graceActive() const;
    void armGrace();
    bool shouldNotify(const QString& key);
    QString text(const class TextPair& pair) const;

    ProviderContainer& m_container;
    NotificationLayer& m_layer;
    Clock& m_clock;
    bool m_initStarted = false;
    bool m_initialised = false;
    bool m_foreground = true;
    bool m_bound = false;
    QList<QMetaObject::Connection> m_subscriptions;
    std::optional<qint64> m_graceUntilMs;
    QHash<QString, QList<NotifiedLine>> m_history;
    QHash<QString, qint64> m_lastNotifiedMs;

    std::function<void(const QString&)> m_conversationOpened;
    std::function<void(const QString&)> m_journalTicketOpened;
    std::function<void()> m_kittenTrackingOpened;
    std::optional<QString> m_parkedConversation;
    std::optional<QString> m_parkedTicket;
    bool m_parkedKittenTracking = false;
};

extern const Provider<NotificationService> notificationServiceProvider;
