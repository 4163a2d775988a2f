#pragma once
// What the notes screen shows of each item, as plain functions so that the
// rules are tested without pixels: card texts and colours, the number of
// note columns, the ticket groups and their order.

#include "models/journal_models.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

// The trimmed title; else the fallback when there is no body; else the
// body's first line, cut to 45 characters and "…" when longer than 48.
QString journalNoteCardTitle(const JournalItem& item, const QString& fallback);
// The body under a title (none when it repeats the title); without a title,
// the body's other non-empty lines.
QString journalNoteCardSubtitle(const JournalItem& item);
// One of five pastels, the same for the same title.
QColor journalNoteCardColor(const QString& cardTitle);
// Three columns from 720 logical pixels of window width, else two.
int journalNoteColumns(double windowWidth);

struct JournalTicketGroups {
    QList<JournalItem> upcoming;  // dated by date, then undated newest first
    QList<JournalItem> past;      // most recent first
};
// Upcoming: no date, or a date not earlier than now.
JournalTicketGroups groupJournalTickets(const QList<JournalItem>& tickets, qint64 nowMs);

// "2 / 5".
QString journalChecklistProgress(const JournalItem& item);

// The ticket date picker's selectable days: 1 January of the year before
// now's, to 1 January of the fifth year after.
struct JournalDateRange {
    QDate first;
    QDate last;
};
JournalDateRange journalTicketPickerRange(const QDate& today);
// The day the picker opens on: the ticket's day clamped into the range, so a
// date stored long ago still opens the picker.
QDate journalTicketPickerStart(const QDate& initial, const JournalDateRange& range);
// The chosen day at the chosen time in local time; 00:00 when the time
// picker was dismissed (hour < 0).
qint64 journalTicketDateMs(const QDate& day, int hour, int minute,
                           const QTimeZone& zone = QTimeZone::systemTimeZone());
