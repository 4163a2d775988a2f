// The journal notifier with a signed-in client against the dev server: its
// debounces on the virtual clock, commands, and a ticket made on another
// client reaching this one and reminding on the recording layer.

#include "services/journal/journal_notifier.h"
#include "chat_client_fixture.h"
#include "core/journal/journal_repository.h"
#include "core/prefs/journal_prefs.h"
#include "e2e/device_key_store.h"
#include "models/json/json_text.h"
#include "platform/recording_notification_layer.h"
#include "services/journal/journal_reminders.h"
#include "services/journal/journal_sync_service.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kNoticeMin = 60 * 1000;

class JournalNotifierTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
        // The override comes before the sign-in and before anything reads the journal, so the
        // notifier works with the recording layer from the start. The container takes ownership,
        // and the raw pointer is valid as long as anna's container lives.
        layer = &static_cast<RecordingNotificationLayer&>(anna->container.overrideWith(
            notificationLayerProvider,
            std::unique_ptr<NotificationLayer>(std::make_unique<RecordingNotificationLayer>())));
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    }
    JournalNotifier& journal() { return anna->container.read(journalProvider); }
    // The notifier built, its first sync over and its view published.
    void ready() {
        // Reading the provider is what builds the notifier. Waiting for both its value and the end
        // of the sync keeps first-load work out of the counts that the tests take afterwards.
        auto& notifier = journal();
        auto& service = anna->container.read(journalSyncServiceProvider);
        ASSERT_TRUE(waitFor([&] { return notifier.state().hasValue() && !service.syncing(); }));
        FakeClock::settle();
    }
    // Raises the socket's signal inside this process with an empty object, so a test decides
    // exactly when a notice comes without the server taking part.
    void announceChange() {
        emit anna->socket().onJournalChanged().received(parseJsonText(QByteArray("{}")));
    }

    // Declared before the client, so it is destroyed after it: the client's files lie in this
    // directory.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
    RecordingNotificationLayer* layer = nullptr;
};

// Each notice starts the wait again. The last one comes at 200 ms and the loop ends at 300, so 299
// more make 399 ms since the last notice and one more makes 400. A wait counted from the first
// notice would have run out at 400 ms on the clock, well before the first check.
TEST_F(JournalNotifierTest, ABurstOfChangeNoticesRefreshesOnce) {
    ready();
    const int before = journal().refreshRuns();
    for (int i = 0; i < 3; ++i) {
        announceChange();
        anna->clock.advance(100);
    }
    anna->clock.advance(299);
    EXPECT_EQ(journal().refreshRuns(), before);
    anna->clock.advance(1);
    EXPECT_EQ(journal().refreshRuns(), before + 1);
}

TEST_F(JournalNotifierTest, ANoticeDuringASyncRunsItOnceMoreAndTheRefreshWaits) {
    ready();
    // Forgets the requests made by ready(), so that the count below starts from zero.
    server().control("clear-requests");
    auto& service = anna->container.read(journalSyncServiceProvider);
    // Started but not awaited, so the refresh on the next line meets a sync that is still running.
    auto running = service.sync();
    awaitTask(journal().refresh());
    EXPECT_FALSE(service.syncing());
    // One request belongs to the sync already running and one to the extra round that the refresh
    // asked for. Joining the running sync would give 1 and could miss a change made after its
    // request.
    EXPECT_EQ(requestCount(server(), "GET", "/api/journal/vault"), 2);
    awaitTask(std::move(running));
}

TEST_F(JournalNotifierTest, CommandsStoreAtOnceAndRemindersFollowWithOneDebounce) {
    ready();
    // The commands' sync waits at its first request, so no change notice of
    // its own refreshes the journal while the debounce is counted.
    server().control("delay-next", {{"path", "/api/journal/vault"}, {"ms", 3000}});
    JournalItem ticket = awaitTask(journal().createItem(JournalKind::ticket));
    EXPECT_TRUE(ticket.title.isEmpty());
    ASSERT_EQ(journal().state().value->items.size(), 1);
    const int runs = journal().reminderSyncRuns();
    // Four hours ahead leaves all the reminder offsets (180, 120, 60 and 15 minutes) still to
    // come, hence the four scheduled ids expected below.
    const qint64 departs = anna->clock.now().toMSecsSinceEpoch() + 4 * 60 * kNoticeMin;
    ticket = ticket.copyWith({.title = "Ferry", .ticketDateMs = departs});
    awaitTask(journal().saveItem(ticket));
    anna->clock.advance(200);
    awaitTask(journal().saveItem(ticket.copyWith({.title = "Ferry to Split"})));
    // The second save starts the wait again: at this point 549 ms have passed since the first save
    // but 349 since the second, and the run is due at 350. Both saves together therefore add one
    // run.
    anna->clock.advance(349);
    EXPECT_EQ(journal().reminderSyncRuns(), runs);
    anna->clock.advance(1);
    // The clock starts the run, but the scheduling itself is asynchronous, so the result is waited
    // for and not read straight away.
    ASSERT_TRUE(waitFor([&] { return layer->scheduledIds().size() == 4; }));
    EXPECT_EQ(journal().reminderSyncRuns(), runs + 1);
    EXPECT_EQ(journal().state().value->items.at(0).title, "Ferry to Split");

    // The switch off takes every reminder back; on brings them again.
    anna->container.read(journalTicketRemindersEnabledProvider).setEnabled(false);
    // A change of the switch goes through the same 350 ms wait as a save.
    anna->clock.advance(350);
    ASSERT_TRUE(waitFor([&] { return layer->scheduledIds().isEmpty(); }));
    anna->container.read(journalTicketRemindersEnabledProvider).setEnabled(true);
    anna->clock.advance(350);
    ASSERT_TRUE(waitFor([&] { return layer->scheduledIds().size() == 4; }));

    // The view loses the item as soon as the command is done, while the four reminders are taken
    // back a little later and have to be waited for.
    awaitTask(journal().deleteItem(ticket.localId));
    EXPECT_TRUE(journal().state().value->items.isEmpty());
    ASSERT_TRUE(waitFor([&] { return layer->scheduledIds().isEmpty(); }));
}

TEST_F(JournalNotifierTest, AnAttachmentForAnItemNotShownIsStillStored) {
    ready();
    const QString source = dir.path() + "/scan.png";
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    // No item is created under this id. The attachment has to be copied and stored all the same,
    // and must not make an item appear in the view.
    const QString itemId = newJournalLocalId();
    const JournalAttachment a =
        awaitTask(journal().addAttachment("scan.png", itemId, "image/png", source));
    EXPECT_EQ(a.itemLocalId, itemId);
    EXPECT_TRUE(QFile::exists(a.localPath));
    EXPECT_EQ(awaitTask(anna->db().loadJournalAttachments(itemId)).size(), 1);
    EXPECT_TRUE(journal().state().value->items.isEmpty());

    // Stored at once (dirty until a sync takes it up) and shown; the sync it
    // starts may already have marked it synced.
    awaitTask(journal().saveProfile({"+36 30 123", "", 0, false}));
    EXPECT_EQ(awaitTask(anna->db().loadJournalProfile())->phone, "+36 30 123");
    // The profile was handed in with stamp 0, so a value above 0 shows that the notifier stamps it
    // on saving. A stored 0 would count as older than a profile from the server.
    EXPECT_GT(awaitTask(anna->db().loadJournalProfile())->updatedAtMs, 0);
    EXPECT_TRUE(waitFor([&] { return journal().state().value->profile.phone == "+36 30 123"; }));
}

TEST_F(JournalNotifierTest, ATicketMadeOnAnotherClientArrivesAndReminds) {
    ready();
    // The item has to arrive sealed for this account, so the server is given the identity seed of
    // the signed-in client.
    const QString seed = QString::fromLatin1(
        anna->container.read(deviceKeyStoreProvider).exportIdentitySeed().toBase64());
    const QString id = newJournalLocalId();
    // Of the four offsets only 60 and 15 minutes are still ahead at 70 minutes, which gives two
    // scheduled ids. The first of them is due 10 minutes from now.
    const qint64 departs = anna->clock.now().toMSecsSinceEpoch() + 70 * kNoticeMin;
    // The server tells Anna's socket with "journal:changed".
    server().control("journal-seal", {{"userId", demo::kAdminId},
                                      {"identitySeed", seed},
                                      {"item", QJsonObject{{"clientId", id},
                                                           {"kind", "ticket"},
                                                           {"title", "Night train"},
                                                           {"ticketCategory", "train"},
                                                           {"ticketDateMs", departs}}}});
    auto shown = [&] {
        if (!journal().state().value) return false;
        for (const JournalItem& i : journal().state().value->items)
            if (i.localId == id) return true;
        return false;
    };
    // The debounces run on the virtual clock, which stands still unless it is moved. Each poll
    // therefore moves it on by 50 ms while the network work goes on in real time.
    ASSERT_TRUE(waitFor([&] {
        anna->clock.advance(50);
        return shown();
    }));
    ASSERT_TRUE(waitFor([&] {
        anna->clock.advance(50);
        return layer->scheduledIds().size() == 2;
    }));
    // Eleven minutes pass the reminder due at ten and stay far from the next one, due at 55. The
    // polls above used up a little of the time as well, which the spare minute allows for.
    anna->clock.advance(11 * kNoticeMin);
    ASSERT_TRUE(waitFor([&] { return !layer->shown.isEmpty(); }));
    EXPECT_EQ(layer->shown.last().payload, "journal_ticket:" + id);
    // Compared up to the separator, since the date that follows depends on the time zone of the
    // machine.
    EXPECT_TRUE(layer->shown.last().body.startsWith("Night train (Train) — in 1 hour · "));
}

}  // namespace
