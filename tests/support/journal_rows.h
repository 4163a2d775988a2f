#pragma once
// Journal rows for tests: a ticket departing a while from a fixed moment.

#include "models/journal_models.h"

#include <QDateTime>

inline const QDateTime kTicketTestNow(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);

// A flight ticket departing `offsetMs` after kTicketTestNow (before it when negative).
inline JournalItemRow ticketRow(const QString& id, qint64 offsetMs,
                                const QString& title = QStringLiteral("Trip")) {
    JournalItemRow row;
    row.localId = id;
    row.kind = QStringLiteral("ticket");
    row.title = title;
    row.ticketCategory = QStringLiteral("flight");
    row.ticketDateMs = kTicketTestNow.toMSecsSinceEpoch() + offsetMs;
    return row;
}

// The same ticket as the journal's record.
inline JournalItem ticketItem(const QString& id, qint64 offsetMs,
                              const QString& title = QStringLiteral("Trip")) {
    return JournalItem::fromRow(ticketRow(id, offsetMs, title));
}
