/*
 * Runs each row of one table of last-seen ages through formatSeenStatus and
 * formatPeoplePresenceLabel, in English and in Hungarian. The moment and the time zone are passed
 * in, so the expected texts do not hang on the machine's clock or zone. An online person gets the
 * online text whatever the last-seen time, and a missing or future time gives empty texts.
 */
#include "core/people/presence_texts.h"

#include <gtest/gtest.h>

namespace {

struct PresenceCase {
    const char* name;
    bool online;
    // Counted back from kNow; a negative value lies ahead of it, so -30 stands for 15:30:30.
    std::optional<qint64> secondsAgo;  // nothing: no last-seen time
    const char* seenEn;
    const char* seenHu;
    const char* labelEn;
    const char* labelHu;
};

// The date patterns are applied as written ("MMM d", "MMM d, y"), in both
// languages. Now is Monday 2026-12-14 15:30 in Budapest.
const QTimeZone kZone("Europe/Budapest");
const QDateTime kNow(QDate(2026, 12, 14), QTime(15, 30), kZone);

constexpr qint64 kMinute = 60;
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 86400;

// The calendar day decides and not 24 hours: 15 h 20 min ago is 00:10 today, 15 h 40 min ago is
// 23:50 yesterday. Minutes and hours are cut, so 59 min 59 s gives 59 and 90 min gives 1h, yet 30
// s still gives the label 1m.
const PresenceCase kCases[] = {
    {"online", true, 5 * kMinute, "Online now", "Jelenleg online", "Online", "Online"},
    {"never seen", false, std::nullopt, "", "", "", ""},
    {"in the future", false, -30, "", "", "", ""},
    {"30 s", false, 30, "Seen just now", "Épp most látta", "1m ago", "1 perce"},
    {"1 min", false, kMinute, "Seen 1 minute ago", "1 perce látta", "1m ago", "1 perce"},
    {"59 min", false, 59 * kMinute + 59, "Seen 59 minutes ago", "59 perce látta", "59m ago",
     "59 perce"},
    {"90 min", false, 90 * kMinute, "Seen today at 14:00", "Ma látta 14:00-kor", "1h ago",
     "1 órája"},
    {"today 00:10", false, 15 * kHour + 20 * kMinute, "Seen today at 00:10", "Ma látta 0:10-kor",
     "15h ago", "15 órája"},
    {"yesterday 23:50 (under a day)", false, 15 * kHour + 40 * kMinute, "Seen yesterday at 23:50",
     "Tegnap látta 23:50-kor", "Yesterday", "Tegnap"},
    {"3 days", false, 3 * kDay, "Seen Friday at 15:30", "Látta: péntek 15:30-kor", "Friday",
     "péntek"},
    {"10 days", false, 10 * kDay, "Seen Dec 4 at 15:30", "Látta: dec. 4 15:30-kor", "Dec 4",
     "dec. 4"},
    {"20 days, same year", false, 20 * kDay, "Seen Nov 24 at 15:30", "Látta: nov. 24 15:30-kor",
     "Nov 24", "nov. 24"},
    {"previous year", false, 400 * kDay, "Seen Nov 9, 2025 at 15:30",
     "Látta: nov. 9, 2025 15:30-kor", "Nov 9", "nov. 9"},
};

}  // namespace

TEST(PresenceTextsTest, SeenStatusAndPeopleLabelInBothLanguages) {
    const AppLocalizationsEn en;
    const AppLocalizationsHu hu;
    for (const PresenceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::optional<QDateTime> seen;
        // Handed over in UTC, so the formatters have to convert: 90 minutes ago is 13:00 UTC and
        // must read 14:00.
        if (c.secondsAgo) seen = kNow.addSecs(-*c.secondsAgo).toUTC();
        EXPECT_EQ(formatSeenStatus(en, seen, "en", c.online, kNow, kZone),
                  QString::fromUtf8(c.seenEn));
        EXPECT_EQ(formatSeenStatus(hu, seen, "hu", c.online, kNow, kZone),
                  QString::fromUtf8(c.seenHu));
        EXPECT_EQ(formatPeoplePresenceLabel(en, seen, "en", c.online, kNow, kZone),
                  QString::fromUtf8(c.labelEn));
        EXPECT_EQ(formatPeoplePresenceLabel(hu, seen, "hu", c.online, kNow, kZone),
                  QString::fromUtf8(c.labelHu));
    }
}
