#pragma once
// The journal ticket the home card shows: one that departs within the next
// six hours, else one that departed within the last two (while nothing
// departs in the next six), and the card's time texts.

#include "models/journal_models.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QTimeZone>

#include <optional>

struct JournalHomeTicketSelection {
    JournalItem item;
    bool isPast = false;
};

std::optional<JournalHomeTicketSelection> pickHomeJournalTicket(const QSet<QString>& dismissedIds,
                                                                const QDateTime& now,
                                                                const QList<JournalItem>& items);

// English only: "In 2h 5m", "Now", "1h 30m ago", "Just now", "3d ago".
QString formatJournalHomeTicketRelative(const QDateTime& departure, const QDateTime& now,
                                        bool isPast);

// "Mon, 14 Dec 2026 · 18:30" in the zone's local time.
QString formatTicketDate(qint64 ticketDateMs, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The looks of each ticket category, shared with the journal's ticket screens.
struct TicketCategoryStyle {
    const char* accent;
    const char* soft;
    const char* dark;
    const char* gradient[3];
    const char* icon;  // an app icon name
};
const TicketCategoryStyle& ticketCategoryStyle(TicketCategory category);
