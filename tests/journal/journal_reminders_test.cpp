// Ticket reminders on a recording notification layer and the app's virtual
// clock: which are scheduled, their texts in both languages, ids that stay
// the same between runs, and taking them back.

#include "services/journal/journal_reminders.h"
#include "await_task.h"
#include "core/base/clock.h"
#include "core/journal/journal_home_ticket.h"
#include "core/shell/localizations.h"
#include "fake_clock.h"
#include "journal_rows.h"
#include "platform/recording_notification_layer.h"
#include "services/notifications/notification_service.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kReminderMin = 60 * 1000;
// Pinned as a number so that a change in how ids are computed fails the test. After such a change,
// reminders scheduled by an earlier run would carry ids that a later run no longer cancels.
constexpr int kGoldenId15 = 304703098;

class JournalRemindersTest : public ::testing::Test {
protected:
    // The overrides are set here, before anything reads the reminders provider, so the service
    // meets the virtual clock, English texts and the recording layer.
    JournalRemindersTest() {
        container.overrideWith(clockProvider, std::make_unique<ClockHolder>(clock));
        container.overrideWith(appLocalizationsProvider,
                               std::make_unique<LocalizationsNotifier>(QStringLiteral("en")));
        layer = &static_cast<RecordingNotificationLayer&>(container.overrideWith(
            notificationLayerProvider,
            std::unique_ptr<NotificationLayer>(std::make_unique<RecordingNotificationLayer>())));
    }
    JournalTicketReminders& reminders() { return container.read(journalTicketRemindersProvider); }
    void sync(QList<JournalItem> items, bool enabled = true) {
        awaitTask(reminders().sync(enabled, std::move(items)));
    }
    // Sorted, because ids do not grow with their offsets and the result is compared as a list with
    // what the layer holds.
    static QList<int> idsOf(const QString& localId, std::initializer_list<int> offsets) {
        QList<int> ids;
        for (int offset : offsets) ids << journalTicketReminderNotificationId(localId, offset);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // Declared before the container, which is given this clock in the constructor, so the clock is
    // destroyed after the container.
    FakeClock clock{kTicketTestNow};
    ProviderContainer container;
    RecordingNotificationLayer* layer = nullptr;
};

// A reminder is scheduled when its time lies strictly ahead. At 90 minutes the 180 and 120 offsets
// have gone by and 60 and 15 remain; at exactly 180 minutes the first would be due this instant
// and is left out. An item that is not a ticket gets none, even with a date.
TEST_F(JournalRemindersTest, OnlyRemindersStillAheadAreScheduled) {
    JournalItem checklist = ticketItem("c", 4 * 60 * kReminderMin);
    checklist.kind = JournalKind::checklist;
    const struct {
        const char* name;
        JournalItem item;
        std::initializer_list<int> offsets;
    } cases[] = {
        {"4 hours ahead", ticketItem("a", 4 * 60 * kReminderMin), {180, 120, 60, 15}},
        {"90 minutes ahead", ticketItem("a", 90 * kReminderMin), {60, 15}},
        {"exactly 3 hours ahead", ticketItem("a", 180 * kReminderMin), {120, 60, 15}},
        {"passed", ticketItem("a", -kReminderMin), {}},
        {"10 minutes ahead", ticketItem("a", 10 * kReminderMin), {}},
        {"a dated checklist", checklist, {}},
    };
    for (const auto& c : cases) {
        sync({ticketItem("a", 4 * 60 * kReminderMin)});  // earlier reminders of "a" to take back
        sync({c.item});
        // Comparing the whole list also shows that the four reminders of the sync before did not
        // stay beside the new ones.
        EXPECT_EQ(layer->scheduledIds(), idsOf(c.item.localId, c.offsets)) << c.name;
    }
}

TEST_F(JournalRemindersTest, TheReminderFiresWithItsTextsAndPayload) {
    JournalItem ticket = ticketItem("t1", 90 * kReminderMin, "Budapest → Lisbon");
    sync({ticket});
    // The 60 minute reminder of a ticket 90 minutes ahead is due after 30 minutes: nothing shows
    // at 29 and one notification at 30. The 15 minute one is still to come then.
    clock.advance(29 * kReminderMin);
    EXPECT_TRUE(layer->shown.isEmpty());
    clock.advance(kReminderMin);
    ASSERT_EQ(layer->shown.size(), 1);
    const NotificationRequest& shown = layer->shown[0];
    EXPECT_EQ(shown.title, "Upcoming ticket");
    // The date is made by the same function that has tests of its own, so this check holds in any
    // time zone of the machine.
    EXPECT_EQ(shown.body, QStringLiteral("Budapest → Lisbon (Flight) — in 1 hour · ") +
                              formatTicketDate(*ticket.ticketDateMs));
    EXPECT_EQ(shown.payload, "journal_ticket:t1");
    EXPECT_EQ(shown.id, journalTicketReminderNotificationId("t1", 60));
}

TEST_F(JournalRemindersTest, TextsInBothLanguagesAndTitles) {
    container.read(appLocalizationsProvider).setLocale("hu");
    // An empty title is replaced by the word for untitled, but a title of one space is kept as it
    // is. That is why the expected text for the second ticket starts with two spaces, the title
    // and the separator.
    JournalItem untitled = ticketItem("u", 20 * kReminderMin, "");
    untitled.ticketCategory = TicketCategory::train;
    JournalItem blank = ticketItem("b", 20 * kReminderMin, " ");
    blank.ticketCategory = TicketCategory::other;
    // Twenty minutes ahead leaves the 15 minute offset alone, so each ticket has one reminder, due
    // after five minutes.
    sync({untitled, blank});
    clock.advance(5 * kReminderMin);
    ASSERT_EQ(layer->shown.size(), 2);
    QStringList bodies{layer->shown[0].body, layer->shown[1].body};
    // Both reminders are due at the same instant, so the bodies are sorted and the check does not
    // depend on which one is shown first.
    bodies.sort();
    const QString date = formatTicketDate(*untitled.ticketDateMs);
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("  (Egyéb) — 15 perc múlva · ") + date,
                                   QStringLiteral("Névtelen (Vonat) — 15 perc múlva · ") + date}));
    EXPECT_EQ(layer->shown[0].title, "Közelgő jegy");
}

// Each sync is given the full list: an item missing from it loses its reminders, as "a" does in
// the second call. Two tickets with four offsets each make the 8 of the first check.
TEST_F(JournalRemindersTest, TicketsThatLeftTheListAndSignOutTakeTheirRemindersBack) {
    sync({ticketItem("a", 4 * 60 * kReminderMin), ticketItem("b", 4 * 60 * kReminderMin)});
    EXPECT_EQ(layer->scheduledIds().size(), 8);
    sync({ticketItem("b", 4 * 60 * kReminderMin)});
    EXPECT_EQ(layer->scheduledIds(), idsOf("b", {180, 120, 60, 15}));
    for (int id : idsOf("a", {180, 120, 60, 15})) EXPECT_TRUE(layer->cancelled.contains(id));
    // With reminders switched off the ticket is still in the list, yet its reminders are taken
    // back.
    sync({ticketItem("b", 4 * 60 * kReminderMin)}, false);
    EXPECT_TRUE(layer->scheduledIds().isEmpty());
    sync({ticketItem("b", 4 * 60 * kReminderMin)});
    awaitTask(reminders().cancelAll());
    EXPECT_TRUE(layer->scheduledIds().isEmpty());
    EXPECT_TRUE(reminders().trackedItems().isEmpty());
    // Five hours go past all four due times of a ticket four hours ahead, so a reminder left
    // behind would show here.
    clock.advance(5 * 60 * kReminderMin);
    EXPECT_TRUE(layer->shown.isEmpty());
}

TEST_F(JournalRemindersTest, IdsAreTheSameInEveryRunAndNonNegative) {
    // Fixed values: a later run must cancel what an earlier one scheduled.
    EXPECT_EQ(journalTicketReminderNotificationId("AAAAAAAAAAAAAAAAAAAAAA==", 15), kGoldenId15);
    // Two ids with four offsets give 8 different values. If two fell together, scheduling or
    // cancelling one reminder would hit the other.
    QSet<int> seen;
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b")}) {
        for (int offset : kJournalReminderOffsetsMinutes) {
            const int value = journalTicketReminderNotificationId(id, offset);
            EXPECT_GE(value, 0);
            seen.insert(value);
        }
    }
    EXPECT_EQ(seen.size(), 8);
}

TEST_F(JournalRemindersTest, ASchedulingFailureIsLoggedAndTheOthersStillGo) {
    // A time equal to now is not ahead, and asking the layer for it directly fails. The sync has
    // to leave such reminders out by itself.
    awaitFailure<NotificationLayerError>(
        layer->schedule(NotificationRequest{.id = 1}, clock.now()));
    // From here cancelling fails with this text. The sync must still finish and schedule both
    // reminders of the ticket.
    layer->failCancelWith = "bus gone";
    sync({ticketItem("a", 90 * kReminderMin)});
    EXPECT_EQ(layer->scheduledIds(), idsOf("a", {60, 15}));
}

}  // namespace
