/*
 * Turns dated tickets into local notifications and takes them back again. The sync waits until
 * notifications are ready, cancels what belongs to items that left the list, then cancels and
 * rebuilds the reminders of each listed item. Scheduling and cancelling meet through the
 * notification id, which is computed from the item and the offset, so no list of ids has to be
 * kept between runs. m_tracked holds the items that got a reminder in this process; cancelAll()
 * and the search for departed items go by it.
 */
#include "services/journal/journal_reminders.h"

#include "core/base/clock.h"
#include "core/journal/journal_home_ticket.h"
#include "core/shell/localizations.h"
#include "l10n/app_localizations.h"
#include "services/notifications/notification_service.h"

#include <QCryptographicHash>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcJournalReminders, "quillo.journal.reminders")

namespace {

const TextPair kFlight{"Flight", "Repülő"};
const TextPair kFerry{"Ferry", "Komp"};
const TextPair kTrain{"Train", "Vonat"};
const TextPair kOther{"Other", "Egyéb"};
const TextPair kIn3Hours{"in 3 hours", "3 óra múlva"};
const TextPair kIn2Hours{"in 2 hours", "2 óra múlva"};
const TextPair kIn1Hour{"in 1 hour", "1 óra múlva"};
const TextPair kIn15Minutes{"in 15 minutes", "15 perc múlva"};

const TextPair& categoryText(TicketCategory category) {
    switch (category) {
        case TicketCategory::flight:
            return kFlight;
        case TicketCategory::ferry:
            return kFerry;
        case TicketCategory::train:
            return kTrain;
        case TicketCategory::other:
            break;
    }
    return kOther;
}

// The default serves the 15-minute offset. An offset added to kJournalReminderOffsetsMinutes needs
// a case here too, or its reminder would read "in 15 minutes".
const TextPair& leadText(int offsetMinutes) {
    switch (offsetMinutes) {
        case 180:
            return kIn3Hours;
        case 120:
            return kIn2Hours;
        case 60:
            return kIn1Hour;
        default:
            return kIn15Minutes;
    }
}

}  // namespace

// For item "ab" and offset 60 the hashed bytes are "23:journal_ticket_reminder2:ab2:60". Changing
// this form would leave reminders scheduled under the old ids out of reach of cancel().
int journalTicketReminderNotificationId(const QString& localId, int offsetMinutes) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part :
         {QStringLiteral("journal_ticket_reminder"), localId, QString::number(offsetMinutes)}) {
        const QByteArray bytes = part.toUtf8();
        // Length-prefixed, so ("ab", "c") and ("a", "bc") differ.
        hash.addData(QByteArray::number(bytes.size()) + ':' + bytes);
    }
    const QByteArray digest = hash.result();
    // The first four digest bytes make the number; the mask clears the top bit, so 0xffffffff
    // becomes 2147483647 and not -1.
    return static_cast<int>(qFromBigEndian<quint32>(digest.constData()) & 0x7fffffffU);
}

QString journalTicketReminderPayload(const QString& localId) {
    return NotificationService::kJournalTicketPrefix + localId;
}

QList<JournalReminderTime> upcomingTicketReminderTimes(const QDateTime& now,
                                                       const QDateTime& ticketTime) {
    QList<JournalReminderTime> times;
    for (int offset : kJournalReminderOffsetsMinutes) {
        const QDateTime fireAt = ticketTime.addSecs(-60LL * offset);
        // With a ticket at 12:00 and now at 10:00, 09:00 is past and 10:00 equals now, so only
        // 11:00 and 11:45 are kept.
        if (fireAt > now) times.append({fireAt, offset});
    }
    return times;
}

JournalTicketReminders::JournalTicketReminders(NotificationService& notifications,
                                               LocalizationsNotifier& l10n, Clock& clock)
    : m_notifications(notifications), m_l10n(l10n), m_clock(clock) {}

QCoro::Task<void> JournalTicketReminders::cancel(QString localId) {
    NotificationLayer& layer = m_notifications.layer();
    for (int offset : kJournalReminderOffsetsMinutes) {
        // The try stands inside the loop, so a failure for one offset still lets the remaining
        // ones be cancelled.
        try {
            auto cancelling =
                layer.cancelScheduled(journalTicketReminderNotificationId(localId, offset));
            co_await std::move(cancelling);
        } catch (const std::exception& e) {
            qCWarning(lcJournalReminders).noquote()
                << "cancel journal ticket reminder failed:" << e.what();
        }
    }
    m_tracked.remove(localId);
}

QCoro::Task<void> JournalTicketReminders::cancelAll() {
    // A copy, because cancel() removes the id from m_tracked while this loop is still going over
    // the set.
    const QSet<QString> tracked = m_tracked;
    for (const QString& localId : tracked) {
        auto cancelling = cancel(localId);
        co_await std::move(cancelling);
    }
}

QCoro::Task<void> JournalTicketReminders::sync(bool enabled, QList<JournalItem> items) {
    auto readying = m_notifications.ensureReady();
    co_await std::move(readying);
    const AppLocalizations& texts = m_l10n.texts();
    // Read once, after the wait for readiness, so that all items are measured against the same
    // moment.
    const QDateTime now = m_clock.now();

    QSet<QString> listed;
    for (const JournalItem& item : items) listed.insert(item.localId);
    // The difference is a new set, so cancel() may change m_tracked during the loop. After a
    // restart m_tracked is empty and this finds nothing.
    const QSet<QString> gone = m_tracked - listed;
    for (const QString& localId : gone) {
        auto cancelling = cancel(localId);
        co_await std::move(cancelling);
    }

    NotificationLayer& layer = m_notifications.layer();
    for (const JournalItem& item : items) {
        // Comes before the conditions below, so a ticket that was deleted, lost its date or turned
        // into another kind loses its old reminders, and so do all items when reminders are
        // disabled.
        auto cancelling = cancel(item.localId);
        co_await std::move(cancelling);
        if (!enabled || item.deleted || item.kind != JournalKind::ticket || !item.ticketDateMs)
            continue;
        const QDateTime ticketTime = QDateTime::fromMSecsSinceEpoch(*item.ticketDateMs, Qt::UTC);
        if (now >= ticketTime) continue;
        const QString title = item.title.isEmpty() ? texts.journalUntitled() : item.title;
        const QString category = texts.text(categoryText(item.ticketCategory));
        const QString date = formatTicketDate(*item.ticketDateMs);
        for (const JournalReminderTime& time : upcomingTicketReminderTimes(now, ticketTime)) {
            NotificationRequest request;
            request.id = journalTicketReminderNotificationId(item.localId, time.offsetMinutes);
            request.title = texts.journalTicketReminderTitle();
            request.body = texts.journalTicketReminderBody(
                title, category, texts.text(leadText(time.offsetMinutes)), date);
            request.payload = journalTicketReminderPayload(item.localId);
            try {
                auto scheduling = layer.schedule(std::move(request), time.fireAt);
                co_await std::move(scheduling);
                // Reached only when scheduling succeeded; one reminder out of four is enough to
                // track the item.
                m_tracked.insert(item.localId);
            } catch (const std::exception& e) {
                qCWarning(lcJournalReminders).noquote()
                    << "schedule journal ticket reminder failed:" << e.what();
            }
        }
    }
}

const Provider<JournalTicketReminders> journalTicketRemindersProvider{[](ProviderContainer& c) {
    return std::make_unique<JournalTicketReminders>(c.read(notificationServiceProvider),
                                                    c.read(appLocalizationsProvider),
                                                    c.read(clockProvider).clock());
}};
