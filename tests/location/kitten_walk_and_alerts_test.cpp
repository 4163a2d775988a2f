// Today's walk against the dev server (the poll with the zone's offset, the
// merge with the pets' own distances, the schedule in virtual time) and the
// zone alerts shown in the open chat (the switch, the chat in front, 7.5 s,
// replacement), plus the map switches' defaults.
#include "await_task.h"
#include "chat_client_fixture.h"
#include "core/chat/chat_search.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_in_chat_alert.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "models/json/json_text.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Runs the walk and alert providers of a ChatClient against the dev server. The polled walks and
// the pets' own distances reach the walk notifier by different ways, HTTP and socket, and the
// tests check what its state makes of the two.
class KittenWalkTest : public DevServerTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;

    void SetUp() override {
        DevServerTest::SetUp();
        setPreloadedKittenTrackingCache(std::nullopt);
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    void TearDown() override {
        // This is static and would carry an open chat over into the next test.
        ChatVisibility::foregroundConversationId.reset();
        client.reset();
    }
    // Sets the zone explicitly, so the day key and the offset sent do not depend on the machine.
    // Real tracking is switched on before the walk provider is read, because the walk also draws
    // on the pets' data.
    KittenDailyWalkNotifier& walkIn(const QTimeZone& zone) {
        EXPECT_TRUE(client->signIn(demo::kAdminEmail));
        client->useRealKittenTracking();
        auto& walk = client->container.read(kittenDailyWalkProvider);
        walk.setTimeZone(zone);
        return walk;
    }
    int walkPolls() { return requestCount(server(), "GET", "/api/tractive/pets/daily-walk"); }
};

}  // namespace

TEST_F(KittenWalkTest, ThePollSendsTheZonesOffsetAndTakesTheServersDay) {
    // A fixed day from the server, so the dayKey check shows that the answer's day is taken and
    // not one worked out locally.
    server().control("tractive", {{"walkDay", "2026-12-14"}});
    // Budapest is one hour ahead, so 60. St. John's is 3 h 30 min behind, so -(3 * 60 + 30) =
    // -210, which covers both the sign and an offset that is not a whole hour.
    for (const auto& [zoneName, query] : {std::pair{"Europe/Budapest", "offsetMinutes=60"},
                                          std::pair{"America/St_Johns", "offsetMinutes=-210"}}) {
        SCOPED_TRACE(zoneName);
        // Each pass has its own directory, so nothing stored for the first zone reaches the
        // second. The client is reset at the end of the pass because this directory goes away with
        // it.
        QTemporaryDir own;
        client = std::make_unique<ChatClient>(own.path(), server().baseUrl());
        auto& walk = walkIn(QTimeZone(zoneName));
        awaitTask(refreshKittenDailyWalk(&client->container));
        EXPECT_EQ(
            lastRequest(server(), "GET", "/api/tractive/pets/daily-walk").value("query").toString(),
            query);
        EXPECT_TRUE(walk.state().hasFetched);
        EXPECT_FALSE(walk.state().loading);
        EXPECT_EQ(walk.state().dayKey, "2026-12-14");
        EXPECT_EQ(walk.state().metersFor("pet-cirmi"), 2000);
        awaitTask(client->session().logout());
        ASSERT_TRUE(waitFor([&] { return !walk.state().hasFetched; })) << "signed out: empty";
        client.reset();
    }
}

TEST_F(KittenWalkTest, PetDataForTodayRaisesThePolledValueAndAMissingPetIsDropped) {
    const QTimeZone utc = QTimeZone::utc();
    auto& walk = walkIn(utc);
    ASSERT_TRUE(waitFor([&] { return walk.state().metersFor("pet-mici") == 700; }));
    // Updates come over the connection: one sent before it is up reaches no one.
    ASSERT_TRUE(
        waitFor([&] { return !server().get("/api/test/sockets")["sockets"].toArray().isEmpty(); }));
    // A pet reporting more for today wins; one reporting yesterday is ignored.
    const QString today = kittenLocalDayKey(client->clock.now(), utc);
    server().control("tractive-update",
                     {{"pets", QJsonArray{QJsonObject{{"id", "pet-mici"},
                                                      {"dailyWalkMeters", 1500},
                                                      {"dailyWalkDay", today},
                                                      {"batteryPercent", 80}},
                                          QJsonObject{{"id", "pet-cirmi"},
                                                      {"dailyWalkMeters", 9000},
                                                      {"dailyWalkDay", "2001-01-01"},
                                                      {"batteryPercent", 30}}}}});
    ASSERT_TRUE(waitFor([&] { return walk.state().metersFor("pet-mici") == 1500; }));
    // Both pets came in one update, so once Mici's 1500 shows, Cirmi's 9000 has been seen too and
    // left out for its old day.
    EXPECT_EQ(walk.state().metersFor("pet-cirmi"), 2000);
    EXPECT_EQ(walk.state().dayKey, today);

    // A poll without Mici drops her polled value; the next update of hers brings it back.
    server().control("tractive", {{"walks", QJsonObject{{"pet-cirmi", 2100}}}});
    awaitTask(walk.refresh());
    // The poll decides who is listed: her earlier 1500 does not survive an answer without her,
    // although it was higher than the 700 polled before.
    EXPECT_FALSE(walk.state().metersFor("pet-mici"));
    server().control("tractive-update",
                     {{"pets", QJsonArray{QJsonObject{{"id", "pet-mici"},
                                                      {"dailyWalkMeters", 1600},
                                                      {"dailyWalkDay", today},
                                                      {"batteryPercent", 80}}}}});
    ASSERT_TRUE(waitFor([&] { return walk.state().metersFor("pet-mici") == 1600; }));
}

TEST_F(KittenWalkTest, PollsFollowTheHourOfDayInVirtualTime) {
    // The fake clock starts at 12:00 UTC: a 10-minute period.
    auto& walk = walkIn(QTimeZone::utc());
    ASSERT_TRUE(waitFor([&] { return walk.state().hasFetched && walkPolls() >= 1; }));
    QTest::qWait(200);
    // Sign-in may poll more than once, so the schedule is counted from here.
    const int first = walkPolls();
    // One second short of the 600 s period; the 1000 ms below completes it.
    client->clock.advance(599000);
    FakeClock::settle();
    QTest::qWait(100);
    EXPECT_EQ(walkPolls(), first);
    // The next poll is set once a poll's answer is handled (which publishes
    // the state): the clock moves on only after that, or the next period
    // would start late and never come due.
    QSignalSpy published(&walk, &NotifierBase::changed);
    // Takes the count of publications before moving the clock. The server's log alone shows only
    // that the poll arrived; the new publication shows that the client has handled the answer and
    // set the next poll.
    const auto pollAfter = [&](qint64 ms, int polls) {
        const int handled = int(published.count());
        client->clock.advance(ms);
        return waitFor([&] { return walkPolls() == polls && published.count() > handled; });
    };
    ASSERT_TRUE(pollAfter(1000, first + 1));
    // A failing poll keeps the values and the schedule goes on.
    server().control("fail-next", {{"path", "/api/tractive/pets/daily-walk"}});
    // The failed poll publishes as well, or this wait would run out.
    ASSERT_TRUE(pollAfter(600000, first + 2));
    EXPECT_EQ(walk.state().metersFor("pet-mici"), 700);
    ASSERT_TRUE(pollAfter(600000, first + 3));
}

TEST_F(KittenWalkTest, AZoneAlertShowsOnlyWithItsSwitchOnAndAChatInFront) {
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    auto& alerts = client->container.read(kittenInChatAlertProvider);
    auto& enabled = client->container.read(kittenInChatAlertEnabledProvider);
    EXPECT_FALSE(enabled.state()) << "off on a fresh installation";
    const auto send = [&](const char* title, const char* category = "enter_danger") {
        server().control("kitten-alert", {{"payload", QJsonObject{{"title", title},
                                                                  {"body", "Mici is on the road"},
                                                                  {"petId", "pet-mici"},
                                                                  {"alertCategory", category}}}});
    };
    ChatVisibility::foregroundConversationId = demo::kDirectConversationId;
    send("Off");
    enabled.setEnabled(true);
    ChatVisibility::foregroundConversationId.reset();
    send("No chat");
    ChatVisibility::foregroundConversationId = demo::kDirectConversationId;
    // The first title to pass both conditions. Had "Off" or "No chat" been held back for later, it
    // would show up here instead.
    send("  Danger  ");
    ASSERT_TRUE(waitFor([&] { return alerts.state().has_value(); }));
    EXPECT_EQ(alerts.state()->title, "Danger") << "trimmed; the earlier two were never queued";
    EXPECT_EQ(alerts.state()->category, KittenAlertCategory::enterDanger);

    // The first alert would end 4.5 s after the second arrives. The second is still there 7.4 s
    // after its arrival, so a replacement starts the time anew and the old end does not cut it
    // short.
    client->clock.advance(3000);
    send("Second", "went_swimming");
    ASSERT_TRUE(waitFor([&] { return alerts.state()->title == "Second"; }));
    // A category the client does not know becomes other, and the alert is still shown.
    EXPECT_EQ(alerts.state()->category, KittenAlertCategory::other);
    client->clock.advance(7400);
    EXPECT_TRUE(alerts.state().has_value()) << "the second shows a full 7.5 s";
    client->clock.advance(100);
    EXPECT_FALSE(alerts.state().has_value());
    alerts.dismiss();  // nothing shown: nothing changes
    EXPECT_FALSE(alerts.state().has_value());
}

TEST(KittenAlertPayloadTest, TitleBodyAndCategoryRules) {
    // Goes through the parser the client's JSON uses, so the cases start from text as it would
    // arrive.
    const auto read = [](const char* text) {
        return kittenInChatAlertFromPayload(parseJsonText(QByteArray(text)));
    };
    // A title that is blank once trimmed, or a missing body, gives no alert and no error.
    EXPECT_FALSE(read(R"({"title": "   ", "body": "b"})"));
    EXPECT_FALSE(read(R"({"title": "t"})"));
    EXPECT_EQ(read(R"({"title": "t", "body": "b", "alertCategory": "leave_danger"})")->category,
              KittenAlertCategory::leaveDanger);
    EXPECT_EQ(read(R"({"title": "t", "body": "b", "alertCategory": "enter_safe"})")->category,
              KittenAlertCategory::enterSafe);
    EXPECT_EQ(read(R"({"title": "t", "body": "b"})")->category, KittenAlertCategory::other);
    // A wrong type is treated differently from a missing field: the number 2 as category throws,
    // while no category at all gives other. The optional petId is checked for its type too.
    for (const char* bad : {R"({"title": 1, "body": "b"})", R"({"title": "t", "body": "b",
                             "petId": 7})",
                            R"({"title": "t", "body": "b", "alertCategory": 2})"})
        EXPECT_THROW(read(bad), RecordParseError) << bad;
}

TEST(KittenSwitchesTest, FreshInstallationDefaults) {
    QTemporaryDir dir;
    // Points the settings at a file that does not exist yet, so each load returns its built-in
    // default.
    Prefs::overridePath(dir.path() + "/prefs.ini");
    EXPECT_FALSE(loadSavedKittenInChatAlertEnabled());
    EXPECT_TRUE(loadSavedKittenDangerPanelEnabled());
    EXPECT_TRUE(loadSavedShowGeofencesOnMap());
    EXPECT_TRUE(loadSavedShowLabelZonesOnMap());
    ShowLabelZonesOnMapNotifier labels;
    // Toggling stores the value at once; the load below reads it back from the settings, not from
    // this notifier.
    labels.toggle();
    EXPECT_FALSE(labels.state());
    EXPECT_FALSE(loadSavedShowLabelZonesOnMap()) << "written through";
    // The path is static, so it is given up here, before dir is deleted and before another test
    // reads settings.
    Prefs::overridePath({});
}
