/*
 * Derives card texts, colours, columns, ticket groups and picker dates from the arguments, keeping
 * no state between calls. Title and subtitle share one note between them: when the title falls
 * back to the body's first line, the subtitle starts after that line. For tickets, the range
 * limits the day the picker opens on, and the chosen day and time become the milliseconds that the
 * grouping compares with now.
 */
#include "screens/journal/journal_card_rules.h"

#include <QCryptographicHash>

#include <algorithm>
#include <array>

QString journalNoteCardTitle(const JournalItem& item, const QString& fallback) {
    const QString title = item.title.trimmed();
    if (!title.isEmpty()) return title;
    const QString body = item.body.trimmed();
    if (body.isEmpty()) return fallback;
    // The body is already trimmed, so its first line cannot be blank.
    const QString first = body.section(QLatin1Char('\n'), 0, 0).trimmed();
    // 48 characters stay whole; 49 become 45 and the ellipsis, 46 in all.
    if (first.size() > 48) return first.left(45) + QStringLiteral("\u2026");
    return first;
}

QString journalNoteCardSubtitle(const JournalItem& item) {
    const QString body = item.body.trimmed();
    if (body.isEmpty()) return {};
    const QString title = item.title.trimmed();
    if (!title.isEmpty()) return body == title ? QString() : body;
    QStringList lines;
    for (const QString& line : body.split(QLatin1Char('\n'))) {
        const QString kept = line.trimmed();
        if (!kept.isEmpty()) lines << kept;
    }
    // The first kept line already serves as the title: "a", a blank line, "b" and "c" give "b" and
    // "c".
    if (lines.size() <= 1) return {};
    lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

QColor journalNoteCardColor(const QString& cardTitle) {
    static const std::array<QRgb, 5> pastels{0xFFFDEAF2, 0xFFEDE9FF, 0xFFE8F2FE, 0xFFE6F7F2,
                                             0xFFFFF3E0};
    // A digest rather than qHash: qHash is seeded per process, and a card
    // must keep its colour from one start to the next.
    const QByteArray digest = QCryptographicHash::hash(cardTitle.toUtf8(), QCryptographicHash::Md5);
    // The first four bytes form one number, highest byte first: 0, 0, 0, 7 give 7, and 7 % 5 picks
    // index 2. Adding or reordering pastels changes the colours of existing cards.
    const quint32 value = (quint32(quint8(digest[0])) << 24) | (quint32(quint8(digest[1])) << 16) |
                          (quint32(quint8(digest[2])) << 8) | quint32(quint8(digest[3]));
    return QColor::fromRgba(pastels[value % pastels.size()]);
}

int journalNoteColumns(double windowWidth) {
    return windowWidth >= 720 ? 3 : 2;
}

JournalTicketGroups groupJournalTickets(const QList<JournalItem>& tickets, qint64 nowMs) {
    JournalTicketGroups groups;
    for (const JournalItem& ticket : tickets) {
        if (!ticket.ticketDateMs || *ticket.ticketDateMs >= nowMs)
            groups.upcoming << ticket;
        else
            groups.past << ticket;
    }
    std::stable_sort(groups.upcoming.begin(), groups.upcoming.end(),
                     [](const JournalItem& a, const JournalItem& b) {
                         if (a.ticketDateMs && b.ticketDateMs)
                             return *a.ticketDateMs < *b.ticketDateMs;
                         // Reached when at least one date is missing. If just one ticket has a
                         // date, it goes first; two undated ones fall through to the update time.
                         if (a.ticketDateMs != b.ticketDateMs) return bool(a.ticketDateMs);
                         return a.updatedAtMs > b.updatedAtMs;
                     });
    std::stable_sort(groups.past.begin(), groups.past.end(),
                     [](const JournalItem& a, const JournalItem& b) {
                         // Reading the dates unchecked relies on the split above, which puts
                         // undated tickets in upcoming.
                         return *a.ticketDateMs > *b.ticketDateMs;
                     });
    return groups;
}

QString journalChecklistProgress(const JournalItem& item) {
    const auto checked = std::count_if(item.checklistItems.begin(), item.checklistItems.end(),
                                       [](const JournalChecklistEntry& e) { return e.checked; });
    return QStringLiteral("%1 / %2").arg(checked).arg(item.checklistItems.size());
}

JournalDateRange journalTicketPickerRange(const QDate& today) {
    // A day in 2025 gives 1 January 2024 to 1 January 2030.
    return {QDate(today.year() - 1, 1, 1), QDate(today.year() + 5, 1, 1)};
}

QDate journalTicketPickerStart(const QDate& initial, const JournalDateRange& range) {
    // An invalid date, as for a ticket without one, opens at the start of the range.
    if (!initial.isValid() || initial < range.first) return range.first;
    if (initial > range.last) return range.last;
    return initial;
}

qint64 journalTicketDateMs(const QDate& day, int hour, int minute, const QTimeZone& zone) {
    const QTime time = hour < 0 ? QTime(0, 0) : QTime(hour, minute);
    return QDateTime(day, time, zone).toMSecsSinceEpoch();
}
