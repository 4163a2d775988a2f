#pragma once
// Calendar steps on dates rather than on 24-hour spans, so a daylight-saving
// change never moves a day: "yesterday" stays the date before, a month back
// stays a month back, and a span of days counts dates, not hours / 24.
//
// "A date-time's own calendar date" is the date its fields carry as they
// stand: a UTC time keeps its UTC date, a local time its local date.

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

// The date `months` calendar months before `date`, its day clamped to the
// length of that month (31 July minus five months is 29 February in a leap
// year, 28 February otherwise).
QDate calendarMonthsBack(const QDate& date, int months);

// Whole calendar days from `from` to `to`; negative when `to` comes first.
qint64 calendarDaysBetween(const QDate& from, const QDate& to);

// The date the value's own fields carry.
QDate ownCalendarDate(const QDateTime& time);

// The calendar date of the instant as it reads in `zone`.
QDate calendarDateIn(const QDateTime& time, const QTimeZone& zone);

// The first moment of `date` in `zone` (midnight, or the first valid time
// when a daylight-saving change skips midnight there).
QDateTime localMidnight(const QDate& date, const QTimeZone& zone);

// A date-time whose fields name a local time (Qt::LocalTime, as parsed from a
// text without a zone designator) read as those same fields in `zone`; one
// that names an instant (UTC, an offset, a zone) converted to `zone`. So a
// text without a zone means the given zone's wall clock, whatever zone the
// process itself runs in.
QDateTime wallTimeIn(const QDateTime& time, const QTimeZone& zone);

// Whole days between two date-times by their own fields as wall-clock
// readings (a time of day counts as part of a day), truncated toward zero:
// 1 March 09:00 to 3 March 08:00 is one day, 1 to 31 March is 30 days even
// when the clocks moved forward between them.
qint64 wallClockDaysBetween(const QDateTime& from, const QDateTime& to);
