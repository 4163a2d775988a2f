// The pet tracking notifier against the dev server's seeded household (three
// cats; vendor, own, house and label zones; Anna founder, Bence viewer,
// Csilla nobody): loading and caching at sign-in, a start from the cache,
// sign-out, refusals, socket updates, the watch heartbeat in virtual time,
// the live switch, the zone and settings commands, and ids that need
// encoding in a path.
#include "await_task.h"
#include "chat_client_fixture.h"
#include "core/base/prefs.h"
#include "core/location/kitten_zones.h"
#include "core/prefs/kitten_tracking_prefs.h"

#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Each test runs a ChatClient against the dev server. Control calls set what the server does next,
// the notifier reacts over HTTP or the socket, and the test polls the notifier's state, the stored
// cache or the server's request log until the effect shows. That something does not happen cannot
// be polled for, so such checks first settle the clock or wait a short real time.
class KittenTrackingTest : public DevServerTest {
protected:
    // Declared before client, so the directory outlives it. A second ChatClient built on the same
    // path finds what the first one stored, which the restart test needs.
    QTemporaryDir dir;
    // Keeps a second account's storage apart from the first one's.
    QTemporaryDir secondDir;
    std::unique_ptr<ChatClient> client;

    void SetUp() override {
        DevServerTest::SetUp();
        // The preload slot lies outside the client, so a cache left there by an earlier test in
        // the same process would otherwise be shown as this test's start state.
        setPreloadedKittenTrackingCache(std::nullopt);
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    // Ends the client while its directory still exists. After a test that has already reset it,
    // this does nothing.
    void TearDown() override { client.reset(); }

    // Signs in as `email` and waits for the first full refresh to end.
    KittenTrackingNotifier& signedIn(const char* email = demo::kAdminEmail) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper must
        // return a reference. A failed sign-in is recorded and the test runs on.
        EXPECT_TRUE(client->signIn(email));
        auto& tracking = client->useRealKittenTracking();
        // Both flags are needed: a start from the cache sets loaded before the refresh has begun.
        EXPECT_TRUE(
            waitFor([&] { return tracking.state().loaded && !tracking.state().refreshing; }));
        return tracking;
    }
    // The zones come from a request of their own, so the end of the refresh does not mean they are
    // there. The count of four fits the seeded household as Anna sees it; a test that changes the
    // zones before signing in must use signedIn instead.
    KittenTrackingNotifier& withZones(const char* email = demo::kAdminEmail) {
        auto& tracking = signedIn(email);
        EXPECT_TRUE(waitFor([&] { return tracking.state().geofences.size() == 4; }));
        return tracking;
    }
    // Gives nullopt only when the key is absent. Text that is not a JSON object gives an empty
    // object, so has_value() says that something is stored, not that it is readable.
    static std::optional<QJsonObject> storedCache() {
        const auto text = Prefs::instance().string(QString::fromLatin1(kKittenTrackingCacheKey));
        if (!text) return std::nullopt;
        return QJsonDocument::fromJson(text->toUtf8()).object();
    }
    // Lists the tiers in the order of the server's log, repeats included, so one comparison checks
    // both the tier changes and the number of heartbeats.
    QStringList watchTiers() {
        QStringList tiers;
        for (const auto& w : server().get("/api/test/tractive-watch").value("watch").toArray())
            tiers.append(w.toObject().value("tier").toString());
        return tiers;
    }
    // A failed ASSERT leaves only this helper; the calling test still goes on with its next step.
    void tractive(const QJsonObject& body) {
        ASSERT_TRUE(server().control("tractive", body).value("ok").toBool());
    }
    static QStringList petIds(const KittenTrackingState& s) {
        QStringList ids;
        for (const auto& p : s.pets) ids.append(p.id);
        return ids;
    }
};

}  // namespace

TEST_F(KittenTrackingTest, SignInLoadsStatusSettingsPetsAndZonesAndWritesTheCache) {
    auto& tracking = withZones();
    const KittenTrackingState& s = tracking.state();
    EXPECT_TRUE(s.serverEnabled);
    EXPECT_TRUE(s.hasAccess);
    EXPECT_TRUE(s.showHomeCard());
    EXPECT_EQ(petIds(s), (QStringList{"pet-mici", "pet-cirmi", "pet-bogyo"}));
    EXPECT_EQ(s.pets[0].batteryPercent, 82);
    EXPECT_EQ(s.geofences[0].id, "tractive:garden") << "vendor zones first";
    // Writing the cache is not tied to the moment the state changes, so it is polled. The wait
    // looks at the zones inside it, because a copy written before they arrived would already count
    // as present.
    ASSERT_TRUE(waitFor([&] {
        const auto cache = storedCache();
        return cache && cache->value("geofences").toArray().size() == 4;
    }));
    EXPECT_EQ(storedCache()->value("pets").toArray().size(), 3);
    EXPECT_TRUE(storedCache()->value("hasAccess").toBool());
}

TEST_F(KittenTrackingTest, ARestartShowsTheCachedCatsBeforeTheRefreshAndSignOutErasesThem) {
    withZones();
    ASSERT_TRUE(waitFor([&] { return storedCache().has_value(); }));
    // The first client must be gone before the second opens the same directory. The reference
    // withZones() returned is not used again; the notifier is fetched anew below.
    client.reset();

    // The next start: the preload reads the cache; the server answers slowly.
    client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    // The slot must be filled before useRealKittenTracking() creates the notifier, which takes its
    // first state from it.
    setPreloadedKittenTrackingCache(loadKittenTrackingCache());
    // Holds the status answer back for 1.5 s, so the checks below see the cached cats and not the
    // refreshed ones.
    server().control("delay-next", {{"path", "/api/tractive/status"}, {"ms", 1500}});
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    auto& tracking = client->useRealKittenTracking();
    EXPECT_TRUE(tracking.state().loaded);
    EXPECT_EQ(tracking.state().pets.size(), 3) << "cached cats at once";
    EXPECT_EQ(tracking.state().geofences.size(), 4);
    EXPECT_FALSE(takePreloadedKittenTrackingCache()) << "the slot is emptied";
    // Waiting for the start first matters: before the refresh begins, refreshing is also false,
    // and the next wait would pass at once.
    ASSERT_TRUE(waitFor([&] { return tracking.state().refreshing; }));
    ASSERT_TRUE(waitFor([&] { return !tracking.state().refreshing; }));

    awaitTask(client->session().logout());
    ASSERT_TRUE(waitFor([&] { return tracking.state().pets.isEmpty(); }));
    // Comparing with a fresh state also catches a field that sign-out forgot, which checking the
    // pets alone would miss.
    EXPECT_EQ(tracking.state(), KittenTrackingState{});
    EXPECT_FALSE(storedCache());
}

TEST_F(KittenTrackingTest, NoAccessOrTrackingOffMeansNoCatsAndNoCache) {
    auto& tracking = signedIn(demo::kCsillaEmail);
    // The two gates are separate: tracking is on for the server, yet this account has no access,
    // and one closed gate is enough to close gatesOpen().
    EXPECT_TRUE(tracking.state().serverEnabled);
    EXPECT_FALSE(tracking.state().hasAccess);
    EXPECT_TRUE(tracking.state().pets.isEmpty());
    EXPECT_FALSE(tracking.state().gatesOpen());
    EXPECT_FALSE(storedCache());
    // Without access the result converts to false, where an account that may see zones gets their
    // number.
    EXPECT_FALSE(awaitTask(tracking.loadGeofences()));
}

TEST_F(KittenTrackingTest, TrackingSwitchedOffOnTheServerEmptiesThePetsAndTheCache) {
    // The notifier lives as long as the client, not the session, so this reference stays good
    // across the logout and the second sign-in.
    auto& tracking = withZones();
    ASSERT_TRUE(waitFor([&] { return storedCache().has_value(); }));
    tractive({{"enabled", false}});
    // A new session start refreshes again.
    awaitTask(client->session().logout());
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    // The wait names serverEnabled as well, so it ends on the answer of the new session and not on
    // a state left from the old one.
    ASSERT_TRUE(waitFor([&] {
        return tracking.state().loaded && !tracking.state().refreshing &&
               !tracking.state().serverEnabled;
    }));
    EXPECT_TRUE(tracking.state().pets.isEmpty());
    EXPECT_FALSE(storedCache());
}

TEST_F(KittenTrackingTest, ADamagedCacheIsDroppedAndLogged) {
    // A Qt message handler is a plain function pointer, so the lambda cannot capture and the list
    // has to be static. It is cleared because a static keeps its entries when the test is repeated
    // in one process.
    static QStringList logged;
    logged.clear();
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged.append(text); });
    // Only batteryPercent is wrong, text where a number belongs. The whole cache is still dropped,
    // the valid hasAccess included, so the state is never half filled from damaged data.
    setPreloadedKittenTrackingCache(QJsonDocument::fromJson(
                                        R"({"hasAccess": true, "pets": [{"id": "p",
                                            "trackerId": "t", "batteryPercent": "full"}]})")
                                        .object());
    // Nobody is signed in, so the preloaded cache is the one source of state here. The earlier
    // handler goes back right after the notifier is created, which limits the log to what its
    // start wrote.
    KittenTrackingNotifier& tracking = client->useRealKittenTracking();
    qInstallMessageHandler(previous);
    EXPECT_EQ(tracking.state(), KittenTrackingState{});
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("Kitten cache load failed:")) << logged[0].toStdString();
}

TEST_F(KittenTrackingTest, RealtimeUpdatesApplyOnlyMeaningfulChanges) {
    auto& tracking = withZones();
    // Counts notifications, not updates received. The two updates that should do nothing leave no
    // trace to wait for, so the third serves as the marker: once it has been applied, a count of 1
    // shows that the earlier ones notified nobody.
    int changes = 0;
    QObject context;
    tracking.listen(&context,
                    [&](const KittenTrackingState&, const KittenTrackingState&) { ++changes; });
    // Speed and the raw fix alone change nothing; an empty list neither.
    server().control("tractive-update", {{"payload", QJsonObject{{"pets", QJsonArray{}}}}});
    server().control("tractive-update",
                     {{"pets", QJsonArray{QJsonObject{
                                   {"id", "pet-mici"}, {"speed", 3.5}, {"rawLat", 47.51491}}}}});
    // A new position without battery keeps the battery it had.
    QJsonObject moved{{"id", "pet-cirmi"},
                      {"trackerId", "TRK-CIRMI"},
                      {"name", "Cirmi"},
                      {"lat", 47.5151},
                      {"lng", 19.078}};
    // The list names one pet and the state ends with one: a list that is not empty replaces the
    // known pets, while fields a pet leaves out, such as the battery at 31, are filled from its
    // earlier record.
    server().control("tractive-update", {{"payload", QJsonObject{{"pets", QJsonArray{moved}}}}});
    ASSERT_TRUE(waitFor([&] { return tracking.state().pets.size() == 1; }));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tracking.state().pets[0].lat, 47.5151);
    EXPECT_EQ(tracking.state().pets[0].batteryPercent, 31) << "kept from before";
    EXPECT_EQ(tracking.state().pets[0].trackerModelNumber, "TG5");
}

TEST_F(KittenTrackingTest, AnUpdateThatMakesACollarLiveMovesTheMapToTheLiveTier) {
    auto& tracking = withZones();
    // This is the tier asked for. watchTier() returns the tier in force, which the notifier raises
    // to "live" by itself while a collar is live and lowers again afterwards.
    tracking.setWatchTier("map");
    server().control(
        "tractive-update",
        {{"pets", QJsonArray{QJsonObject{{"id", "pet-bogyo"}, {"liveActive", true}}}}});
    ASSERT_TRUE(waitFor([&] { return tracking.watchTier() == "live"; }));
    // The watch call names trackers, not pets: pet-bogyo appears here under its tracker's id.
    EXPECT_EQ(tracking.watchLiveTrackerIds(), QStringList{"TRK-BOGYO"});
    // One watch call is in the air at a time and a later tier replaces one
    // still owed: the server is told "live" before the collar goes back.
    ASSERT_TRUE(waitFor([&] { return watchTiers() == QStringList{"map", "live"}; }));
    server().control(
        "tractive-update",
        {{"pets", QJsonArray{QJsonObject{{"id", "pet-bogyo"}, {"liveActive", false}}}}});
    ASSERT_TRUE(waitFor([&] { return tracking.watchTier() == "map"; }));
    ASSERT_TRUE(waitFor([&] { return watchTiers() == QStringList{"map", "live", "map"}; }));

    tracking.setWatchTier("idle");
    server().control("tractive-update",
                     {{"pets", QJsonArray{QJsonObject{{"id", "pet-mici"}, {"liveActive", true}}}}});
    // Waits for the update to be applied before looking at the tier, or "idle" could simply mean
    // that it had not arrived yet. Only a watched map is raised to "live".
    ASSERT_TRUE(waitFor([&] { return tracking.state().pets[0].liveActive; }));
    EXPECT_EQ(tracking.watchTier(), "idle") << "nobody watches";
}

TEST_F(KittenTrackingTest, HeartbeatsGoEvery45SecondsUntilIdle) {
    auto& tracking = withZones();
    tracking.setWatchTier("home");
    ASSERT_TRUE(waitFor([&] { return watchTiers().size() == 1; }));
    // Setting the tier sent call 1. In the pass for beat 2 the log still holds 1 entry after 44 s
    // and gets its second at 45 s; the pass for beat 3 repeats this from 2 entries to 3.
    for (int beat = 2; beat <= 3; ++beat) {
        // The server logs the call before it answers; a tick before the
        // answer lands is skipped by design, so wait for the answer.
        ASSERT_TRUE(waitFor([&] { return !tracking.watchCallInFlight(); }));
        client->clock.advance(44000);
        FakeClock::settle();
        EXPECT_EQ(watchTiers().size(), beat - 1) << "not before 45 s";
        client->clock.advance(1000);
        ASSERT_TRUE(waitFor([&] { return watchTiers().size() == beat; }));
    }
    tracking.setWatchTier("idle");
    ASSERT_TRUE(waitFor([&] { return watchTiers().size() == 4; }));
    // 180 s is four heartbeat periods, so a timer left running would have come due. The real wait
    // after it gives such a call time to reach the server, since the fake clock does not hurry the
    // network.
    client->clock.advance(180000);
    FakeClock::settle();
    QTest::qWait(200);
    EXPECT_EQ(watchTiers(), (QStringList{"home", "home", "home", "idle"}));
}

TEST_F(KittenTrackingTest, LeavingTheMapDuringASlowHeartbeatStillEndsIdle) {
    auto& tracking = withZones();
    // Keeps the "map" call unanswered for 1.2 s, so the change to "idle" falls while it is in the
    // air and has to be sent after it.
    server().control("delay-next", {{"path", "/api/tractive/watch"}, {"ms", 1200}});
    tracking.setWatchTier("map");
    tracking.setWatchTier("idle");  // the map closes while "map" is in the air
    ASSERT_TRUE(waitFor([&] { return watchTiers().size() == 2; }));
    EXPECT_EQ(watchTiers().last(), "idle");
    // A tick during a heartbeat is skipped, not queued.
    server().control("delay-next", {{"path", "/api/tractive/watch"}, {"ms", 1200}});
    tracking.setWatchTier("live", {"TRK-MICI"});
    // Brings a heartbeat due while the delayed "live" call is unanswered. The log then holds
    // "map", "idle" and "live"; a fourth entry would mean that the tick had sent a call of its
    // own.
    client->clock.advance(45000);
    ASSERT_TRUE(waitFor([&] { return watchTiers().size() == 3; }));
    QTest::qWait(300);
    EXPECT_EQ(watchTiers().size(), 3);
}

TEST_F(KittenTrackingTest, TheLiveSwitchShowsAtOnceKeepsTheAnswerAndRefusesASecond) {
    auto& tracking = withZones();
    server().control("delay-next", {{"path", "/api/tractive/pets/pet-cirmi/live"}, {"ms", 500}});
    // The task runs from the call on, not from the await: the state below has already changed
    // before anything is awaited. The delayed answer leaves time to see it.
    auto switching = tracking.setPetLive("pet-cirmi", true);
    EXPECT_TRUE(tracking.state().pet("pet-cirmi")->liveActive) << "optimistic";
    EXPECT_TRUE(tracking.state().liveToggleBusyPetIds.contains("pet-cirmi"));
    // Refused while the first switch is pending, and without disturbing it: the first still
    // succeeds below.
    EXPECT_FALSE(awaitTask(tracking.setPetLive("pet-cirmi", false))) << "one switch at a time";
    EXPECT_TRUE(awaitTask(std::move(switching)));
    EXPECT_TRUE(tracking.state().liveToggleBusyPetIds.isEmpty());
    // The name comes with the server's answer, so it shows that the answer, too, was stored and
    // not just the optimistic flag.
    EXPECT_EQ(tracking.state().pet("pet-cirmi")->liveRequestedByName, "Anna");
    EXPECT_FALSE(awaitTask(tracking.setPetLive("no-such-pet", true)));
}

TEST_F(KittenTrackingTest, AFailedLiveSwitchRestoresThePetExactly) {
    auto& tracking = withZones();
    // Switching live on first fills liveRequestedByName. The later comparison then covers a field
    // that putting back liveActive alone would not restore.
    ASSERT_TRUE(awaitTask(tracking.setPetLive("pet-mici", true)));
    // A copy, because pet() points into the state, which the next switch changes.
    const TractivePet before = *tracking.state().pet("pet-mici");
    ASSERT_EQ(before.liveRequestedByName, "Anna");
    server().control("fail-next", {{"path", "/api/tractive/pets/pet-mici/live"}, {"status", 502}});
    EXPECT_FALSE(awaitTask(tracking.setPetLive("pet-mici", false)));
    EXPECT_EQ(*tracking.state().pet("pet-mici"), before);
    EXPECT_TRUE(tracking.state().liveToggleBusyPetIds.isEmpty());
}

TEST_F(KittenTrackingTest, IdsWithSlashQuestionMarkAndHashReachTheirPet) {
    const QString odd = "cat/7?x=1#top";
    // Unencoded, the odd id would end its path segment at the slash and leave "cat", with the rest
    // read as path, query and fragment. The second pet has exactly that id, so a request gone
    // astray would hit a real pet.
    const QJsonArray pets{
        QJsonObject{{"id", odd}, {"trackerId", "TRK-ODD"}, {"name", "Odd"}, {"batteryPercent", 50}},
        QJsonObject{{"id", "cat"}, {"trackerId", "TRK-CAT"}}};
    tractive({{"pets", pets}});
    auto& tracking = withZones();
    ASSERT_EQ(petIds(tracking.state()), (QStringList{odd, "cat"}));
    ASSERT_TRUE(awaitTask(tracking.setPetLive(odd, true)));
    EXPECT_TRUE(tracking.state().pet(odd)->liveActive);
    EXPECT_FALSE(tracking.state().pet("cat")->liveActive) << "not the pet named by a prefix";
    // The slash becomes %2F, the question mark %3F, the equals sign %3D and the hash %23, which
    // keeps the whole id in one path segment.
    EXPECT_EQ(KittenTrackingNotifier::petAvatarPath(odd),
              "/api/tractive/pets/cat%2F7%3Fx%3D1%23top/avatar");
}

TEST_F(KittenTrackingTest, UnforcedZoneLoadsShareOneRequestAndForcedOnesAskAgain) {
    auto& tracking = withZones();
    // Signing in has already loaded the zones, so the test counts from here.
    const int before = requestCount(server(), "GET", "/api/tractive/geofences");
    auto first = tracking.loadGeofences();
    // Started before the first is awaited, so it joins the request in the air. Both callers get 4
    // and the server sees one request more.
    auto second = tracking.loadGeofences();
    EXPECT_EQ(awaitTask(std::move(first)), 4);
    EXPECT_EQ(awaitTask(std::move(second)), 4);
    EXPECT_EQ(requestCount(server(), "GET", "/api/tractive/geofences"), before + 1);

    // A forced load asks the vendor again; an empty forced answer keeps the zones.
    tractive({{"zones", QJsonArray{}}});
    EXPECT_EQ(awaitTask(tracking.loadGeofences(true)), 4);
    EXPECT_EQ(lastRequest(server(), "GET", "/api/tractive/geofences").value("query").toString(),
              "refresh=1");
    EXPECT_EQ(tracking.state().geofences.size(), 4);
}

TEST_F(KittenTrackingTest, WhileNoZonesAreKnownTheLoadRetriesEvery20Seconds) {
    // Must come before sign-in, so that the first load already finds nothing.
    tractive({{"zones", QJsonArray{}}});
    auto& tracking = signedIn();
    ASSERT_TRUE(
        waitFor([&] { return requestCount(server(), "GET", "/api/tractive/geofences") == 1; }));
    // The server counts a request when it comes in; this leaves time for its answer to arrive, so
    // that the retry period is running before the clock moves.
    QTest::qWait(200);
    EXPECT_TRUE(tracking.state().geofences.isEmpty());
    tractive({{"zones", QJsonArray{QJsonObject{{"id", "z"}, {"name", "Yard"}, {"type", "safe"}}}}});
    client->clock.advance(19000);
    FakeClock::settle();
    EXPECT_EQ(requestCount(server(), "GET", "/api/tractive/geofences"), 1);
    client->clock.advance(1000);
    ASSERT_TRUE(waitFor([&] { return tracking.state().geofences.size() == 1; }));
    // Three more periods of 20 s; the count stays at 2 because a zone is now known.
    client->clock.advance(60000);
    FakeClock::settle();
    QTest::qWait(200);
    EXPECT_EQ(requestCount(server(), "GET", "/api/tractive/geofences"), 2) << "no retry once known";
}

TEST(KittenZoneMergeTest, VendorZonesStayUntilReplacedAndOwnZonesMirrorTheServer) {
    const auto z = [](const char* id) { return GeofenceZone{.id = id, .name = id}; };
    const auto ids = [](const QList<GeofenceZone>& zones) {
        QStringList out;
        for (const auto& zone : zones) out.append(zone.id);
        return out;
    };
    // The "tractive:" prefix marks a vendor zone. In the first case the load brings only
    // tractive:1, yet tractive:2 stays, and the vendor zones come before A and B. In the second, B
    // is gone because an own zone missing from the load is dropped. An empty load, the third,
    // changes nothing. In the last, C gives way and the new vendor zone comes in.
    struct Case {
        QList<GeofenceZone> loaded, current;
        QStringList expected;
    } cases[] = {
        {{z("A"), z("B"), z("tractive:1")},
         {z("tractive:1"), z("tractive:2")},
         {"tractive:1", "tractive:2", "A", "B"}},
        {{z("A")}, {z("tractive:1"), z("tractive:2"), z("B")}, {"tractive:1", "tractive:2", "A"}},
        {{}, {z("tractive:1"), z("B")}, {"tractive:1", "B"}},
        {{z("tractive:3"), z("A")}, {z("C")}, {"tractive:3", "A"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(KittenTrackingNotifier::mergeGeofenceZonesAfterLoad(c.loaded, c.current)),
                  c.expected);
}

TEST_F(KittenTrackingTest, TheHouseZoneIsSavedAndCleared) {
    auto& tracking = withZones();
    const int puts = requestCount(server(), "PUT", "/api/tractive/house-geofence");
    // Two points enclose no area, so the call is refused before a request goes out, as the
    // unchanged PUT count shows.
    EXPECT_FALSE(awaitTask(tracking.saveHouseGeofence({{1, 1}, {1, 2}})));
    EXPECT_EQ(requestCount(server(), "PUT", "/api/tractive/house-geofence"), puts);

    const QList<GeoPoint> square{{47.5, 19.07}, {47.5, 19.08}, {47.51, 19.08}, {47.51, 19.07}};
    // Holds back the next zone load, so the checks see the zone as the save itself placed it, at
    // the end of the list.
    server().control("delay-next", {{"path", "/api/tractive/geofences"}, {"ms", 800}});
    ASSERT_TRUE(awaitTask(tracking.saveHouseGeofence(square)));
    EXPECT_EQ(tracking.state().geofences.last().id, "house:main") << "last until the next load";
    EXPECT_EQ(tracking.state().geofences.last().polygon, square);
    const QJsonArray sent = lastRequest(server(), "PUT", "/api/tractive/house-geofence")
                                .value("body")
                                .toObject()
                                .value("polygon")
                                .toArray();
    EXPECT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].toObject().value("lat").toDouble(), 47.5);

    ASSERT_TRUE(awaitTask(tracking.clearHouseGeofence()));
    EXPECT_FALSE(houseGeofenceFromZones(tracking.state().geofences));

    // Bence only views: the server refuses him and nothing changes.
    client.reset();
    auto bence = std::make_unique<ChatClient>(secondDir.path(), server().baseUrl());
    ASSERT_TRUE(bence->signIn(demo::kBenceEmail));
    auto& viewer = bence->useRealKittenTracking();
    // Three, because the house zone was cleared above.
    ASSERT_TRUE(waitFor([&] { return viewer.state().geofences.size() == 3; }));
    EXPECT_FALSE(awaitTask(viewer.saveHouseGeofence(square)));
    EXPECT_EQ(viewer.state().geofences.size(), 3);
}

TEST_F(KittenTrackingTest, SnoozeSendsWhatWasAskedAndKeepsTheServersAnswer) {
    auto& tracking = withZones();
    awaitTask(tracking.snooze(30));
    ASSERT_TRUE(tracking.state().alertSnoozeUntil);
    // Asks for 30 minutes but checks 29, to allow for the time the call takes. It compares with
    // the real time, not the fake clock, because the end of the snooze is the server's answer.
    EXPECT_GT(*tracking.state().alertSnoozeUntil, QDateTime::currentDateTimeUtc().addSecs(29 * 60));
    EXPECT_EQ(lastRequest(server(), "POST", "/api/tractive/me/alerts/snooze").value("body"),
              (QJsonObject{{"minutes", 30}}));
    awaitTask(tracking.snooze(std::nullopt, true));
    EXPECT_EQ(lastRequest(server(), "POST", "/api/tractive/me/alerts/snooze").value("body"),
              (QJsonObject{{"until", "today"}}));
    // With neither minutes nor "today" the body is empty. The server then answers null, which
    // clears the time stored before.
    awaitTask(tracking.snooze(std::nullopt));
    EXPECT_EQ(lastRequest(server(), "POST", "/api/tractive/me/alerts/snooze").value("body"),
              QJsonObject{});
    EXPECT_FALSE(tracking.state().alertSnoozeUntil) << "the server answered null";
    server().control("fail-next", {{"path", "/api/tractive/me/alerts/snooze"}});
    // The failure stays inside the task: awaiting it neither throws nor returns anything to check.
    awaitTask(tracking.snooze(5));  // silent
}

TEST_F(KittenTrackingTest, SettingsChangeAndARefusedChangeBringsTheServersValuesBack) {
    auto& tracking = withZones();
    awaitTask(tracking.patchSettings({{"mapHomeSnapMode", "stale_only"}}));
    EXPECT_EQ(tracking.state().mapHomeSnapMode, KittenMapHomeSnapMode::staleOnly);
    EXPECT_TRUE(tracking.state().homeCardEnabled) << "nothing else changes";
    EXPECT_EQ(decodeKittenTrackingCache(*storedCache()).mapHomeSnapMode,
              KittenMapHomeSnapMode::staleOnly);

    // Moves the server's value away from the true seen above. After the refused change below,
    // false can then come only from the server's value, not from the attempted one.
    awaitTask(tracking.patchSettings({{"homeCardEnabled", false}}));
    EXPECT_FALSE(tracking.state().homeCardEnabled);

    server().control("fail-next", {{"path", "/api/tractive/me/settings"}, {"method", "PATCH"}});
    awaitTask(tracking.patchSettings({{"homeCardEnabled", true}, {"mapUseRawGps", true}}));
    EXPECT_FALSE(tracking.state().homeCardEnabled) << "the server's value";
    EXPECT_FALSE(tracking.state().mapUseRawGps);
    EXPECT_EQ(tracking.state().mapHomeSnapMode, KittenMapHomeSnapMode::staleOnly);
}

TEST_F(KittenTrackingTest, AFailedRefreshRetriesAfterAReceiveTimeOutOrWithoutAccess) {
    auto& tracking = withZones();
    // Refused after access was granted: no retry.
    server().control("fail-next", {{"path", "/api/tractive/pets"}, {"status", 500}});
    awaitTask(client->session().logout());
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    ASSERT_TRUE(waitFor([&] {
        return requestCount(server(), "GET", "/api/tractive/pets") == 2 &&
               tracking.state().loaded && !tracking.state().refreshing;
    }));
    // The full retry delay passes, so a status count still at 2 means that no retry was set.
    client->clock.advance(8000);
    FakeClock::settle();
    QTest::qWait(200);
    EXPECT_EQ(requestCount(server(), "GET", "/api/tractive/status"), 2) << "no retry";

    // Without access and pets, a failed status retries after 8 s.
    awaitTask(client->session().logout());
    // Set between logout and sign-in, so that it is the new session's status request that fails.
    // With no access learned and no pets known, this failure is retried.
    server().control("fail-next", {{"path", "/api/tractive/status"}, {"status", 500}});
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    ASSERT_TRUE(waitFor([&] {
        return requestCount(server(), "GET", "/api/tractive/status") == 3 &&
               tracking.state().loaded && !tracking.state().refreshing;
    }));
    // The failed refresh still ends as loaded, with no pets; they appear once the retry has run at
    // 8 s.
    EXPECT_TRUE(tracking.state().pets.isEmpty());
    client->clock.advance(8000);
    ASSERT_TRUE(waitFor([&] { return tracking.state().pets.size() == 3; }));
}
