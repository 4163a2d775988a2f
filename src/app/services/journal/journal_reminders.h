#pragma once
// Reminders before a dated ticket: 3 hours, 2 hours, 1 hour and 15 minutes
// before it, as local notifications of this device, rebuilt from the items
// whenever they change. The ids of the reminders scheduled are tracked, so a
// ticket that left the list loses its reminders, and sign-out takes back all.

#include "core/base/providers.h"
#include "models/journal_models.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QSet>

#include <array>

Q_DECLARE_LOGGING_CATEGORY(lcJournalReminders)

class Clock;
class LocalizationsNotifier;
class NotificationService;

inline constexpr std::array<int, 4> kJournalReminderOffsetsMinutes{180, 120, 60, 15};

// The same id for the same item and offset in every run of the program (a
// SHA-256 of the three values, masked to a non-negative 31-bit number).
int journalTicketReminderNotificationId(const QString& localId, int offsetMinutes);
// "journal_ticket:<localId>".
QString journalTicketReminderPayload(const QString& localId);

struct JournalReminderTime {
    QDateTime fireAt;
    int offsetMinutes = 0;
};
// The reminder times, in offset order, that are strictly after now.
QList<JournalReminderTime> upcomingTicketReminderTimes(const QDateTime& now,
                                                       const QDateTime& ticketTime);

class JournalTicketReminders {
public:
    JournalTicketReminders(NotificationService& notifications, LocalizationsNotifier& l10n,
                           Clock& clock);

    // Cancels the reminders of every listed item and of every tracked item
    // no longer listed, then schedules those of the dated, future tickets
    // when enabled. Texts in the app's language. Failures of one reminder
    // are logged and the others still go.
    QCoro::Task<void> sync(bool enabled, QList<JournalItem> items);
    QCoro::Task<void> cancel(QString localId);
    // Every reminder this process scheduled (sign-out).
    QCoro::Task<void> cancelAll();
    QSet<QString> trackedItems() const { return m_tracked; }

private:
    NotificationService& m_notifications;
    LocalizationsNotifier& m_l10n;
    Clock& m_clock;
    QSet<QString> m_tracked;
};

extern const Provider<JournalTicketReminders> journalTicketRemindersProvider;
