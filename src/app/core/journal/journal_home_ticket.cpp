/*
 * Chooses which journal ticket to show for a given moment and builds the texts and colours that go
 * with it. The picker filters and sorts a copy of the tickets, then reports whether the chosen one
 * has already departed; that flag has the same meaning as the isPast argument of the relative-time
 * formatter. The code reads no clock, so the caller passes now in.
 */
#include "core/journal/journal_home_ticket.h"

#include "core/shell/formatting.h"

#include <algorithm>

namespace {
constexpr qint64 kMinuteMs = 60 * 1000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kAheadMs = 6 * kHourMs;
constexpr qint64 kBehindMs = 2 * kHourMs;
}  // namespace

std::optional<JournalHomeTicketSelection> pickHomeJournalTicket(const QSet<QString>& dismissedIds,
                                                                const QDateTime& now,
                                                                const QList<JournalItem>& items) {
    QList<JournalItem> tickets;
    for (const JournalItem& item : items) {
        // Undated tickets are dropped here, which is what lets the sort and the loops below
        // dereference ticketDateMs without checking it.
        if (item.kind != JournalKind::ticket || !item.ticketDateMs) continue;
        if (dismissedIds.contains(item.localId)) continue;
        tickets.append(item);
    }
    if (tickets.isEmpty()) return std::nullopt;
    std::sort(tickets.begin(), tickets.end(), [](const JournalItem& a, const JournalItem& b) {
        return *a.ticketDateMs < *b.ticketDateMs;
    });
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const bool anotherDepartsSoon =
        std::any_of(tickets.begin(), tickets.end(), [nowMs](const JournalItem& t) {
            return *t.ticketDateMs > nowMs && *t.ticketDateMs <= nowMs + kAheadMs;
        });
    const JournalItem* upcoming = nullptr;
    const JournalItem* recent = nullptr;
    // The walk runs from earliest to latest, so upcoming keeps the first match (the soonest
    // departure) while recent is overwritten until it holds the latest one. At 12:00 with tickets
    // at 10:30, 11:00 and 19:00, the last is over six hours ahead and skipped, and 11:00 wins.
    for (const JournalItem& ticket : tickets) {
        const qint64 t = *ticket.ticketDateMs;
        if (nowMs < t - kAheadMs) continue;
        // A ticket departing exactly now still counts as upcoming, in line with isPast being false
        // for it below.
        if (t >= nowMs) {
            if (!upcoming) upcoming = &ticket;
        } else if (nowMs <= t + kBehindMs && !anotherDepartsSoon) {
            recent = &ticket;
        }
    }
    const JournalItem* chosen = upcoming ? upcoming : recent;
    if (!chosen) return std::nullopt;
    // The item is copied out because chosen points into the local tickets list, which ends with
    // this call.
    return JournalHomeTicketSelection{*chosen, nowMs > *chosen->ticketDateMs};
}

QString formatJournalHomeTicketRelative(const QDateTime& departure, const QDateTime& now,
                                        bool isPast) {
    // The subtraction is turned round for past departures so the span is normally positive.
    // 7,500,000 ms gives 125 minutes and 2 hours, leaving 5, so the text reads "2h 5m". A negative
    // span falls under the one-minute case.
    const qint64 span = isPast ? departure.msecsTo(now) : now.msecsTo(departure);
    const qint64 minutes = span / kMinuteMs;
    const qint64 hours = span / kHourMs;
    const qint64 restMinutes = minutes - hours * 60;
    QString amount;
    if (span < kMinuteMs) return isPast ? QStringLiteral("Just now") : QStringLiteral("Now");
    if (span < kHourMs)
        amount = QStringLiteral("%1m").arg(minutes);
    else if (span >= 24 * kHourMs)
        amount = QStringLiteral("%1d").arg(span / (24 * kHourMs));
    else if (restMinutes == 0)
        amount = QStringLiteral("%1h").arg(hours);
    else
        amount = QStringLiteral("%1h %2m").arg(hours).arg(restMinutes);
    return isPast ? amount + QStringLiteral(" ago") : QStringLiteral("In ") + amount;
}

QString formatTicketDate(qint64 ticketDateMs, const QTimeZone& zone) {
    return formatPattern(QDateTime::fromMSecsSinceEpoch(ticketDateMs, Qt::UTC),
                         QStringLiteral("EEE, d MMM yyyy · HH:mm"), QStringLiteral("en"), zone);
}

const TicketCategoryStyle& ticketCategoryStyle(TicketCategory category) {
    static const TicketCategoryStyle styles[] = {
        {"#6FB1F0", "#E8F2FE", "#4A90D9", {"#93C5FD", "#6FB1F0", "#4A90D9"}, "flight"},
        {"#5CCBB4", "#E6F7F2", "#3BA894", {"#7EDFC8", "#5CCBB4", "#3BA894"}, "directions_boat"},
        {"#7C6FF0", "#EDE9FF", "#5E52C4", {"#ABA0FF", "#7C6FF0", "#5E52C4"}, "train"},
        {"#FF9800", "#FFF3E0", "#E65100", {"#FFB74D", "#FF9800", "#E65100"}, "confirmation_number"},
    };
    // The enumerator's integer value is the index, so the order of the entries must follow the
    // declaration of TicketCategory. The table is static, which keeps the returned reference valid
    // after the call.
    return styles[static_cast<int>(category)];
}
