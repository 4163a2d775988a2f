// The home's ticket card: its minute tick and dismiss on the app's clock
// (which ticket it shows and its texts: tests/journal).

#include "chat_client_fixture.h"
#include "core/db/local_db.h"
#include "core/journal/journal_home_dismissed.h"
#include "core/journal/journal_home_ticket.h"
#include "core/session/offline_retry.h"
#include "core/shell/localizations.h"
#include "journal_rows.h"
#include "screens/home/home_ticket_card.h"
#include "services/journal/journal_notifier.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 kMin = 60 * 1000;
constexpr qint64 kHour = 60 * kMin;

const QDateTime kNow = kTicketTestNow;

class TicketCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        client = std::make_unique<ChatClient>(dir.path(), QUrl("http://127.0.0.1:9"));
        awaitTask(client->db().init());
    }
    void store(const JournalItemRow& row) {
        ASSERT_TRUE(awaitTask(client->db().saveJournalItem(row)));
    }
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
};

TEST_F(TicketCardTest, TurnsFromUpcomingToRecentOnTheMinuteTickAndGoesTwoHoursAfter) {
    const QDateTime now = client->clock.now();
    JournalItemRow row = ticketRow("t1", 0, "");
    row.ticketDateMs = now.toMSecsSinceEpoch() + 2 * kMin;
    store(row);
    HomeUpcomingTicketCardModel card(client->container);
    ASSERT_TRUE(waitFor([&] { return card.shown(); }));
    EXPECT_EQ(card.heading(), "Upcoming ticket");
    EXPECT_EQ(card.title(), "Untitled");
    EXPECT_EQ(card.detail(), "Flight · In 2m");
    EXPECT_FALSE(card.isPast());

    client->clock.advance(3 * kMin);
    EXPECT_TRUE(card.isPast());
    EXPECT_EQ(card.heading(), "Recent ticket");
    EXPECT_EQ(card.detail(), "Flight · 1m ago");

    client->clock.advance(2 * kHour);
    EXPECT_FALSE(card.shown());

    client->container.read(appLocalizationsProvider).setLocale("hu");
    EXPECT_EQ(card.heading(), "Közelgő jegy");
}

TEST_F(TicketCardTest, DismissingARecentTicketHidesItForGood) {
    JournalItemRow row = ticketRow("t2", 0);
    row.ticketDateMs = client->clock.now().toMSecsSinceEpoch() - 30 * kMin;
    store(row);
    {
        HomeUpcomingTicketCardModel card(client->container);
        ASSERT_TRUE(waitFor([&] { return card.shown(); }));
        ASSERT_TRUE(card.isPast());
        card.dismiss();
        EXPECT_FALSE(card.shown());
    }
    // A new store reads the dismissed ids back.
    JournalHomeDismissedTicketsNotifier reread;
    EXPECT_TRUE(reread.state().contains("t2"));
}

TEST_F(TicketCardTest, ComingBackToTheForegroundReadsTheJournalAgainAtOnce) {
    HomeUpcomingTicketCardModel card(client->container);
    auto& journal = client->container.read(journalProvider);
    ASSERT_TRUE(waitFor([&] { return journal.state().hasValue(); }));
    // The card reads the journal once more when it starts; that read has to be over before the
    // ticket is stored, or it would show the ticket without any foreground change. Reads run one
    // after another, so one more read ending means the card's has ended too.
    FakeClock::settle();
    awaitTask(journal.refresh());
    EXPECT_FALSE(card.shown());
    // A ticket stored while the app was away (as a sync would).
    auto& foreground = client->container.read(appInForegroundProvider);
    foreground.setBackground();
    JournalItemRow row = ticketRow("t3", 0, "Ferry to Split");
    row.ticketDateMs = client->clock.now().toMSecsSinceEpoch() + 90 * kMin;
    store(row);
    FakeClock::settle();
    EXPECT_FALSE(card.shown());
    foreground.setForeground();
    ASSERT_TRUE(waitFor([&] { return card.shown(); }));
    EXPECT_EQ(card.title(), "Ferry to Split");
    EXPECT_TRUE(card.tickRunning());
}

}  // namespace
