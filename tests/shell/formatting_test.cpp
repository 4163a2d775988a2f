/*
 * Checks how instants and days turn into the short texts of the chat, its date chips, day headings
 * and message menu, in English and Hungarian, and how a locale name finds its texts. Most cases
 * are tables measured from one fixed moment in Budapest. The current time or day and the zone are
 * passed in wherever a function needs them, so the results do not depend on the machine's clock or
 * zone. The last test goes down to the two ICU-based formatters with zones ICU may have no name
 * for.
 */
#include "core/shell/formatting.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace {

// Must stay above `kNow`, which is built from it: globals in one source file are initialised from
// top to bottom.
const QTimeZone kZone("Europe/Budapest");

// Takes wall-clock time in Budapest, not UTC: 15:00 in December is 14:00 UTC.
QDateTime local(int y, int mo, int d, int h, int mi, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), kZone);
}

// Monday 2026-12-14 15:00 Budapest.
const QDateTime kNow = local(2026, 12, 14, 15, 0);

struct MessageTimeCase {
    const char* name;
    QDateTime time;
    const char* expected;
};

}  // namespace

TEST(FormatMessageTime, Table) {
    // The steps are "Now" below 60 seconds, then minutes, then the time of day for the same date,
    // a weekday, and a date from 7 days on. Times ahead skip the first two: five minutes from now
    // reads 15:05, and tomorrow gets its weekday.
    const MessageTimeCase cases[] = {
        {"59 s ago", kNow.addSecs(-59), "Now"},
        {"60 s ago", kNow.addSecs(-60), "1m"},
        {"59 min ago", kNow.addSecs(-59 * 60), "59m"},
        {"61 min ago today", kNow.addSecs(-61 * 60), "13:59"},
        {"5 min ahead today", kNow.addSecs(5 * 60), "15:05"},
        {"yesterday evening", local(2026, 12, 13, 21, 30), "Sun"},
        {"6 days ago", local(2026, 12, 8, 15, 30), "Tue"},
        {"exactly 7 days ago", kNow.addDays(-7), "Dec 7"},
        {"8 days ago", kNow.addDays(-8), "Dec 6"},
        {"tomorrow", kNow.addDays(1), "Tue"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMessageTime(c.time, kNow, kZone), QString::fromUtf8(c.expected)) << c.name;
}

// In Hungarian the word for now and the weekdays and dates are Hungarian;
// the minutes and the time of day read the same.
TEST(FormatMessageTime, HungarianTable) {
    // Hungarian short weekdays can be a single letter: V for Sunday (vasárnap), K for Tuesday
    // (kedd).
    const MessageTimeCase cases[] = {
        {"59 s ago", kNow.addSecs(-59), "Most"},
        {"59 min ago", kNow.addSecs(-59 * 60), "59m"},
        {"61 min ago today", kNow.addSecs(-61 * 60), "13:59"},
        {"yesterday evening", local(2026, 12, 13, 21, 30), "V"},
        {"6 days ago", local(2026, 12, 8, 15, 30), "K"},
        {"exactly 7 days ago", kNow.addDays(-7), "dec. 7."},
    };
    // The locale picks the weekday and month names, but the word for now comes from the caller.
    // The English table leaves both out and relies on the defaults.
    for (const auto& c : cases)
        EXPECT_EQ(formatMessageTime(c.time, kNow, kZone, "hu", "Most"),
                  QString::fromUtf8(c.expected))
            << c.name;
    // English through the same door reads as before.
    EXPECT_EQ(formatMessageTime(local(2026, 12, 13, 21, 30), kNow, kZone, "en", "Now"), "Sun");
}

TEST(FormatChatDateChip, TableInBothLanguages) {
    struct Case {
        const char* name;
        QDateTime time;
        const char* en;
        const char* hu;
    };
    // Calendar days count, not elapsed hours: 00:01 on the 13th is almost 39 hours before `kNow`
    // and still yesterday. Two to six days back give the full weekday, seven the numeric date.
    // Tomorrow gets a date too, unlike in `formatMessageTime`.
    const Case cases[] = {
        {"today 00:30 (yesterday in UTC)", local(2026, 12, 14, 0, 30), "Today", "Ma"},
        {"yesterday 00:01", local(2026, 12, 13, 0, 1), "Yesterday", "Tegnap"},
        {"2 days ago", local(2026, 12, 12, 23, 59), "Saturday", "szombat"},
        {"6 days ago", local(2026, 12, 8, 10, 0), "Tuesday", "kedd"},
        {"7 days ago", local(2026, 12, 7, 10, 0), "12/7/2026", "2026. 12. 07."},
        {"tomorrow", local(2026, 12, 15, 10, 0), "12/15/2026", "2026. 12. 15."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatChatDateChip(c.time, "en", "Today", "Yesterday", kNow, kZone),
                  QString::fromUtf8(c.en))
            << c.name;
        EXPECT_EQ(formatChatDateChip(c.time, "hu", "Ma", "Tegnap", kNow, kZone),
                  QString::fromUtf8(c.hu))
            << c.name;
    }
}

TEST(FormatChatDateChip, DaylightSavingChangeKeepsYesterday) {
    // Clocks went back on 2026-10-25; the day after, any time of the 25th is yesterday.
    const QDateTime now = local(2026, 10, 26, 0, 10);
    // The 25th lasts 25 hours, so 00:05 lies 25 hours and 5 minutes back and 23:05 little more
    // than one. 02:05 happens twice that night, and both fall on the 25th.
    for (int hour : {0, 1, 2, 3, 12, 23})
        EXPECT_EQ(formatChatDateChip(local(2026, 10, 25, hour, 5), "en", "Today", "Yesterday", now,
                                     kZone),
                  "Yesterday")
            << hour;
}

TEST(IsSameChatDay, MidnightSplitsDays) {
    // Two minutes apart but on two days, while the next pair is almost 24 hours apart on one. In
    // UTC the first pair is 22:59 and 23:01 on the 13th.
    EXPECT_FALSE(isSameChatDay(local(2026, 12, 13, 23, 59), local(2026, 12, 14, 0, 1), kZone));
    EXPECT_TRUE(isSameChatDay(local(2026, 12, 14, 0, 1), local(2026, 12, 14, 23, 59), kZone));
    // The same instants seen from UTC would fall on one day.
    EXPECT_TRUE(
        isSameChatDay(local(2026, 12, 13, 23, 59), local(2026, 12, 14, 0, 1), QTimeZone::utc()));
}

TEST(FormatDaySectionLabel, Table) {
    const QDate today(2026, 12, 14);
    EXPECT_EQ(formatDaySectionLabel(today, "en", "Today", "Yesterday", today), "Today");
    EXPECT_EQ(formatDaySectionLabel(today.addDays(-1), "hu", "Ma", "Tegnap", today), "Tegnap");
    // Outside today and yesterday the weekday and date are written out, and the year is added only
    // when it differs from today's.
    EXPECT_EQ(formatDaySectionLabel(QDate(2026, 3, 2), "en", "Today", "Yesterday", today),
              "Monday, Mar 2");
    EXPECT_EQ(formatDaySectionLabel(QDate(2025, 3, 2), "en", "Today", "Yesterday", today),
              "Sunday, Mar 2, 2025");
    // Only the names are translated; the order of month, day and year stays as in English.
    EXPECT_EQ(formatDaySectionLabel(QDate(2025, 3, 2), "hu", "Ma", "Tegnap", today),
              QString::fromUtf8("vasárnap, márc. 2, 2025"));
}

TEST(FormatMessageMenuTimestamp, UsesLocalePreferredClock) {
    const QDateTime t = local(2026, 12, 7, 14, 5);
    // The character before PM is a narrow no-break space from ICU's locale data, so an ordinary
    // space here would not match.
    EXPECT_EQ(formatMessageMenuTimestamp(t, "en", kZone), QString::fromUtf8("Dec 7 2:05\u202fPM"));
    EXPECT_EQ(formatMessageMenuTimestamp(t, "hu", kZone), QString::fromUtf8("dec. 7. 14:05"));
}

TEST(AppLocalizations, LookupAndSupport) {
    // The language part alone decides, whether an underscore or a hyphen follows it.
    EXPECT_EQ(lookupAppLocalizations("en_US")->localeName(), "en");
    auto hu = lookupAppLocalizations("hu-HU");
    EXPECT_EQ(hu->localeName(), "hu");
    EXPECT_EQ(hu->journalUntitled(), QString::fromUtf8("Névtelen"));
    EXPECT_EQ(hu->todayLabel(), "Ma");
    EXPECT_EQ(lookupAppLocalizations("en")->journalTicketReminderBody("Train", "Travel", "in 2 h",
                                                                      "Dec 7"),
              QString::fromUtf8("Train (Travel) — in 2 h · Dec 7"));
    EXPECT_TRUE(isSupportedLocale("hu"));
    EXPECT_FALSE(isSupportedLocale("de_DE"));
    // An unsupported language throws instead of falling back to English. `FAIL` catches the case
    // where nothing is thrown, and only the start of the message is compared.
    try {
        lookupAppLocalizations("de_DE");
        FAIL() << "expected an error";
    } catch (const UnsupportedLocaleError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            "AppLocalizations.delegate failed to load unsupported locale \"de_DE\""));
    }
}

// A system zone ICU has no name for still gives local times: its offset at
// that instant is used, not GMT.
TEST(FormatTimes, ZonesIcuCannotNameUseTheirOffset) {
    const QDateTime instant(QDate(2026, 1, 15), QTime(22, 10), QTimeZone::utc());
    struct Case {
        QTimeZone zone;
        const char* time;
        const char* date;
    };
    // 22:10 UTC moves to 03:40 the next day at +5:30 (19800 seconds), to 19:10 the same day at -3
    // hours and to 00:10 the next day at +2. Falling back to GMT would show 22:10 in every row.
    // Budapest is the named zone for comparison.
    const Case cases[] = {
        {QTimeZone(19800), "03:40", "1/16/2026"},  // "UTC+05:30"
        {QTimeZone(-3 * 3600), "19:10", "1/15/2026"},
        {QTimeZone("Quillo/Custom", 2 * 3600, "Custom", "CUS"), "00:10", "1/16/2026"},
        {QTimeZone("Europe/Budapest"), "23:10", "1/15/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone.id().toStdString());
        ASSERT_TRUE(c.zone.isValid());
        // The pattern is used literally, while the skeleton only names the fields and lets the
        // locale choose their order and separators.
        EXPECT_EQ(formatPattern(instant, "HH:mm", "en", c.zone), QString::fromLatin1(c.time));
        EXPECT_EQ(formatSkeleton(instant, "yMd", "en", c.zone), QString::fromLatin1(c.date));
    }
}
