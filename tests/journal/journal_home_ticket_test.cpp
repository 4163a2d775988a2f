// Which journal ticket the home card shows, and its time texts.

#include "core/journal/journal_home_ticket.h"
#include "journal_rows.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMin = 60 * 1000;
constexpr qint64 kHour = 60 * kMin;

// The tickets built by ticketItem and the calls under test have to count from the same instant.
// With any other "now" the spans in the tables below would no longer be the distance the code
// measures.
const QDateTime kNow = kTicketTestNow;

}  // namespace

// Both windows include their edge: exactly 6h ahead and exactly 2h ago are chosen, one minute
// further is not. A ticket still to come beats a past one even when the past one is closer in
// time, as 5h ahead wins over 1h ago. A departure at this very moment counts as upcoming.
TEST(PickHomeJournalTicket, ChoosesTheNextWithinSixHoursElseTheLastWithinTwoPast) {
    JournalItem note;
    note.localId = "n";
    note.kind = JournalKind::note;
    struct Case {
        const char* name;
        QList<JournalItem> items;
        QSet<QString> dismissed;
        const char* chosen;  // nullptr: none
        bool isPast;
    } cases[] = {
        {"none", {}, {}, nullptr, false},
        {"notes are not tickets", {note}, {}, nullptr, false},
        {"5h59m ahead", {ticketItem("a", 5 * kHour + 59 * kMin)}, {}, "a", false},
        {"exactly 6h ahead", {ticketItem("a", 6 * kHour)}, {}, "a", false},
        {"6h1m ahead", {ticketItem("a", 6 * kHour + kMin)}, {}, nullptr, false},
        {"earlier of two upcoming",
         {ticketItem("b", 3 * kHour), ticketItem("a", kHour)},
         {},
         "a",
         false},
        {"departed 1h30m ago", {ticketItem("a", -(kHour + 30 * kMin))}, {}, "a", true},
        {"exactly 2h ago", {ticketItem("a", -2 * kHour)}, {}, "a", true},
        {"2h1m ago", {ticketItem("a", -(2 * kHour + kMin))}, {}, nullptr, false},
        {"recent loses to an upcoming one",
         {ticketItem("a", -kHour), ticketItem("b", 5 * kHour)},
         {},
         "b",
         false},
        {"later recent wins",
         {ticketItem("a", -90 * kMin), ticketItem("b", -30 * kMin)},
         {},
         "b",
         true},
        {"dismissed left out", {ticketItem("a", -kHour)}, {"a"}, nullptr, false},
        {"departing now is upcoming", {ticketItem("a", 0)}, {}, "a", false},
    };
    for (const Case& c : cases) {
        const auto picked = pickHomeJournalTicket(c.dismissed, kNow, c.items);
        // Where nothing is to be chosen there is no item to look at, so the row ends here and its
        // isPast is not compared.
        if (!c.chosen) {
            EXPECT_FALSE(picked.has_value()) << c.name;
            continue;
        }
        // Asserted, not expected, because the next lines dereference the optional. A failure here
        // ends the whole test, so later rows do not run.
        ASSERT_TRUE(picked.has_value()) << c.name;
        EXPECT_EQ(picked->item.localId, c.chosen) << c.name;
        EXPECT_EQ(picked->isPast, c.isPast) << c.name;
    }
}

// Smaller units are dropped, not rounded: 50h reads "In 2d", and a zero minute part is left out,
// so 2h reads "In 2h". Anything below a minute has wording of its own for each direction.
TEST(FormatJournalHomeTicketRelative, CountsMinutesHoursAndDays) {
    const struct {
        qint64 spanMs;
        bool isPast;
        const char* text;
    } cases[] = {
        {30 * 1000, false, "Now"},
        {59 * kMin, false, "In 59m"},
        {5 * kHour + 59 * kMin, false, "In 5h 59m"},
        {2 * kHour, false, "In 2h"},
        {50 * kHour, false, "In 2d"},
        {30 * 1000, true, "Just now"},
        {5 * kMin, true, "5m ago"},
        {kHour + 30 * kMin, true, "1h 30m ago"},
        {3 * kHour, true, "3h ago"},
        {24 * kHour, true, "1d ago"},
    };
    for (const auto& c : cases) {
        // The table holds spans as positive numbers, and isPast decides on which side of now the
        // departure lies.
        const QDateTime departure = c.isPast ? kNow.addMSecs(-c.spanMs) : kNow.addMSecs(c.spanMs);
        EXPECT_EQ(formatJournalHomeTicketRelative(departure, kNow, c.isPast), c.text) << c.text;
    }
}

TEST(FormatTicketDate, UsesTheLocalTimeOfTheZone) {
    const QTimeZone budapest("Europe/Budapest");
    // Budapest is one hour ahead of UTC in December, so the expected 13:00 stands for 12:00 UTC.
    // The zone is passed in, which keeps the result free of the machine's own setting.
    EXPECT_EQ(formatTicketDate(kNow.toMSecsSinceEpoch(), budapest), "Mon, 14 Dec 2026 · 13:00");
}
