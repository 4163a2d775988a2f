/*
 * Does date arithmetic on calendar fields and reads date-times in a given zone. calendarDateIn
 * takes its date from wallTimeIn, so both treat a time without a zone alike.
 */
#include "core/base/calendar_days.h"

QDate calendarMonthsBack(const QDate& date, int months) {
    if (!date.isValid()) return {};
    int year = date.year();
    int month = date.month() - months;
    // 15 January 2024 less 3 months gives month -2, which becomes October 2023; a negative count
    // goes through the second loop instead.
    while (month < 1) {
        month += 12;
        --year;
    }
    while (month > 12) {
        month -= 12;
        ++year;
    }
    // Year 0 does not exist in the proleptic Gregorian calendar Qt uses.
    if (year == 0) year = months > 0 ? -1 : 1;
    const int days = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, qMin(date.day(), days));
}

qint64 calendarDaysBetween(const QDate& from, const QDate& to) {
    return from.daysTo(to);
}

QDate ownCalendarDate(const QDateTime& time) {
    return time.date();
}

QDate calendarDateIn(const QDateTime& time, const QTimeZone& zone) {
    return wallTimeIn(time, zone).date();
}

QDateTime localMidnight(const QDate& date, const QTimeZone& zone) {
    return date.startOfDay(zone);
}

QDateTime wallTimeIn(const QDateTime& time, const QTimeZone& zone) {
    // An invalid local time goes on, since it may be invalid only because the process's own zone
    // skips it.
    if (!time.isValid() && time.timeSpec() != Qt::LocalTime) return time;
    if (time.timeSpec() == Qt::LocalTime) {
        QDateTime inZone(time.date(), time.time(), zone);
        // A wall time that the zone skips (inside a spring-forward gap):
        // the first valid moment after it.
        if (!inZone.isValid()) inZone = QDateTime(time.date(), time.time().addSecs(3600), zone);
        return inZone;
    }
    return time.toTimeZone(zone);
}

qint64 wallClockDaysBetween(const QDateTime& from, const QDateTime& to) {
    // Labelling both readings UTC makes every day 24 hours long.
    const QDateTime a(from.date(), from.time(), QTimeZone::utc());
    const QDateTime b(to.date(), to.time(), QTimeZone::utc());
    return a.msecsTo(b) / (24LL * 60 * 60 * 1000);
}
