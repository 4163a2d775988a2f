// Calendar steps that a daylight-saving change cannot move.

#include "core/base/calendar_days.h"

#include <gtest/gtest.h>

namespace {
const QTimeZone kCalendarBudapest("Europe/Budapest");
}

TEST(CalendarDaysTest, MonthsBackClampTheDayToTheMonth) {
    struct Case {
        QDate from;
        int months;
        QDate expected;
    };
    // The month is found first and only then is the day clamped: 31 July 2024 less 5 months lands
    // in February, whose last day is the 29th. 31 January 2024 less 25 months is December 2021,
    // which has a 31st, so the day stays.
    const Case cases[] = {
        {{2024, 7, 31}, 5, {2024, 2, 29}},                                       // leap year
        {{2023, 7, 31}, 5, {2023, 2, 28}},  {{2025, 3, 15}, 5, {2024, 10, 15}},  // across the year
        {{2025, 5, 31}, 5, {2024, 12, 31}}, {{2024, 3, 31}, 1, {2024, 2, 29}},
        {{2024, 1, 1}, 12, {2023, 1, 1}},   {{2024, 1, 31}, 25, {2021, 12, 31}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calendarMonthsBack(c.from, c.months), c.expected)
            << c.from.toString(Qt::ISODate).toStdString();
    // An invalid date stays invalid rather than turning into some real day.
    EXPECT_FALSE(calendarMonthsBack(QDate(), 5).isValid());
}

TEST(CalendarDaysTest, DaysCountDatesAcrossDaylightSavingChanges) {
    // 31 March 2024 has 23 hours in Budapest, 27 October 25.
    EXPECT_EQ(calendarDaysBetween({2024, 3, 30}, {2024, 4, 1}), 2);
    EXPECT_EQ(calendarDaysBetween({2024, 10, 27}, {2024, 10, 26}), -1);
    const QDateTime before = localMidnight({2024, 3, 30}, kCalendarBudapest);
    const QDateTime after = localMidnight({2024, 4, 1}, kCalendarBudapest);
    // 24 hours for 30 March and 23 for 31 March make 47, so whole periods of 24 hours would count
    // 1 day where the calendar has 2.
    EXPECT_EQ(before.secsTo(after), 47 * 3600) << "the hours really are short";
    EXPECT_EQ(wallClockDaysBetween(before, after), 2);
    // Only full days count: 1 March 09:00 to 3 March 08:00 is one day and 23 hours, so 1. The
    // reversed pair below drops the part day towards zero as well, giving -1 and not -2.
    EXPECT_EQ(
        wallClockDaysBetween(QDateTime({2024, 3, 1}, {9, 0}), QDateTime({2024, 3, 3}, {8, 0})), 1);
    EXPECT_EQ(
        wallClockDaysBetween(QDateTime({2024, 3, 3}, {8, 0}), QDateTime({2024, 3, 1}, {9, 0})), -1);
}

TEST(CalendarDaysTest, OwnDatesAndWallTimesInAZone) {
    const QDateTime lateUtc({2024, 5, 2}, {23, 30}, QTimeZone::utc());
    EXPECT_EQ(ownCalendarDate(lateUtc), QDate(2024, 5, 2)) << "a UTC time keeps its UTC date";
    // Budapest is two hours ahead of UTC in May, so 23:30 UTC is already 01:30 on the next day
    // there.
    EXPECT_EQ(calendarDateIn(lateUtc, kCalendarBudapest), QDate(2024, 5, 3));
    // A time without a zone is the zone's wall clock, whatever the process's zone.
    const QDateTime wall({2024, 5, 2}, {23, 30}, Qt::LocalTime);
    const QDateTime inBudapest = wallTimeIn(wall, kCalendarBudapest);
    EXPECT_EQ(inBudapest.date(), QDate(2024, 5, 2));
    EXPECT_EQ(inBudapest.time(), QTime(23, 30));
    EXPECT_EQ(inBudapest.toUTC().time(), QTime(21, 30));
    // Skipped by the spring-forward change: the first valid moment after it.
    const QDateTime gap =
        wallTimeIn(QDateTime({2024, 3, 31}, {2, 30}, Qt::LocalTime), kCalendarBudapest);
    EXPECT_TRUE(gap.isValid());
    EXPECT_EQ(gap.date(), QDate(2024, 3, 31));
    EXPECT_EQ(localMidnight({2024, 3, 31}, kCalendarBudapest).time(), QTime(0, 0));
}
