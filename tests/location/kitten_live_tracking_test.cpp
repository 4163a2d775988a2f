// The live map's rules in virtual time. Trails, framing and the watch tier
// run over a state the test sets; the refresh periods, the pause while
// covered, the return from the background and the wait for a live fix run
// against the dev server's household, with the map opened through the app's
// navigator as the app opens it.
#include "core/location/kitten_live_tracking.h"
#include "chat_client_fixture.h"
#include "core/location/kitten_zones.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/app_navigator.h"
#include "core/shell/toasts.h"
#include "screens/location/kitten_tracking_screen.h"

#include <QSignalSpy>

namespace {

// Degrees of latitude for `metres` north at 47.5°.
double northDegrees(double metres) {
    // For example, 3 m gives about 0.000027 degrees; the first trail test checks this figure
    // against the Vincenty distance to within 5 cm.
    return metres / 111'180.0;
}

// The tracker id is the pet id in upper case, "mici" giving "MICI", so a test can tell which of
// the two was used. Raw and shown positions are equal, so it does not matter which one a rule
// reads.
TractivePet liveCat(const char* id, double lat, const QDateTime& fix, bool live = true) {
    TractivePet p;
    p.id = id;
    p.trackerId = QString::fromLatin1(id).toUpper();
    p.name = QString::fromLatin1(id);
    p.lat = p.rawLat = lat;
    p.lng = p.rawLng = 19.0779;
    p.lastUpdateAt = fix;
    p.liveActive = live;
    return p;
}

// At 2.4 m the distance rounds to 2, which is not more than two, so the point is left out; 2.6 m
// rounds to 3 and joins.
TEST(KittenLiveTrailTest, APointJoinsOnlyAfterAMoveOfMoreThanTwoMetres) {
    struct Case {
        double metres;
        bool added;
    };
    // Distances are rounded to whole metres before the comparison.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2.4, false}, Case{2.6, true},
                         Case{3, true}, Case{250, true}}) {
        const GeoPoint start{47.5149, 19.0779};
        const GeoPoint moved{start.lat + northDegrees(c.metres), start.lng};
        // The list is changed in place and the return value says whether a point was added, so
        // both are checked against each other.
        QList<GeoPoint> trail{start};
        EXPECT_EQ(KittenLiveTracking::appendTrailPoint(trail, moved), c.added) << c.metres;
        EXPECT_EQ(trail.size(), c.added ? 2 : 1) << c.metres;
    }
    // An empty trail has no last point to measure from, so the first position joins
    // unconditionally.
    QList<GeoPoint> empty;
    EXPECT_TRUE(KittenLiveTracking::appendTrailPoint(empty, {47.5, 19.0})) << "first point";
    EXPECT_NEAR(kittenVincentyMetres(47.5149, 19.0779, 47.5149 + northDegrees(3), 19.0779), 3,
                0.05);
}

// Steps of 5 m are well over the limit, so each append succeeds and only the cap can shorten the
// list. After points 0 to 600 the first one left is number 1 and the last is number 600.
TEST(KittenLiveTrailTest, The601stPointDropsTheFirst) {
    QList<GeoPoint> trail;
    for (int i = 0; i < 601; ++i)
        ASSERT_TRUE(
            KittenLiveTracking::appendTrailPoint(trail, {47.5 + northDegrees(5.0 * i), 19.0}));
    ASSERT_EQ(trail.size(), KittenLiveTracking::kTrailCap);
    EXPECT_EQ(trail.first().lat, 47.5 + northDegrees(5.0));
    EXPECT_EQ(trail.last().lat, 47.5 + northDegrees(5.0 * 600));
}

// Over a tracking state the test sets.
class KittenLiveOfflineTest : public ::testing::Test {
protected:
    // Declared before the client, which is built on this folder and has to be destroyed before the
    // folder is removed.
    QTemporaryDir dir;
    ChatClient client{dir.path(), QUrl("http://127.0.0.1:9")};
    // A reference into the client's container, valid only as long as the client and therefore
    // declared after it.
    KittenTrackingNotifier& tracking = client.container.read(kittenTrackingProvider);

    // Starts from a copy of the current state, so fields not named here keep their values. The
    // listeners react within replace(), which is why tests read the results on the next line
    // without waiting.
    void set(QList<TractivePet> pets, QList<GeofenceZone> zones = {}) {
        KittenTrackingState s = tracking.state();
        s.serverEnabled = s.hasAccess = s.trackingEnabled = s.loaded = true;
        s.pets = std::move(pets);
        s.geofences = std::move(zones);
        tracking.replace(std::move(s));
    }
    static GeofenceZone zone() {
        GeofenceZone z;
        z.id = "z-garden";
        z.name = "Garden";
        z.type = "safe";
        z.enabled = true;
        z.polygon = {{47.51, 19.07}, {47.51, 19.08}, {47.52, 19.08}};
        return z;
    }
    // The client's virtual time, so fixes made with it are exactly as old as the tracking code
    // sees them.
    QDateTime now() const { return client.clock.now(); }
};

TEST_F(KittenLiveOfflineTest, TrailsFollowLiveCatsAndGoWhenTheyLeaveLiveMode) {
    KittenLiveTracking live(client.container, 0);
    live.start();
    // Attached after start(), so the count covers only what the state changes below cause.
    QSignalSpy changed(&live, &KittenLiveTracking::changed);
    const double base = 47.5149;
    set({liveCat("mici", base, now()), liveCat("cirmi", base + 0.01, now(), false)});
    set({liveCat("mici", base + northDegrees(1), now()),
         liveCat("cirmi", base + 0.02, now(), false)});
    set({liveCat("mici", base + northDegrees(4), now()),
         liveCat("cirmi", base + 0.03, now(), false)});
    // The first position opens the trail, the 1 m step is skipped, and the step to 4 m joins.
    // Cirmi moves 0.01 degrees each time, far over the limit, so only the missing live mode keeps
    // that trail away.
    ASSERT_TRUE(live.trails().contains("mici"));
    EXPECT_EQ(live.trails()["mici"].size(), 2) << "the 1 m step added nothing";
    EXPECT_FALSE(live.trails().contains("cirmi")) << "not live: no trail";
    const int changesSoFar = changed.count();
    EXPECT_GE(changesSoFar, 2);

    set({liveCat("mici", base + northDegrees(8), now(), false)});
    // Mici also moved another 4 m in this state, but leaving live mode removes the whole trail
    // instead of adding to it.
    EXPECT_TRUE(live.trails().isEmpty());
    EXPECT_GT(changed.count(), changesSoFar) << "the trail's end is drawn";
}

TEST_F(KittenLiveOfflineTest, TheMapFramesOnFirstPositionsOnceMoreOnZonesAndOnReturn) {
    KittenLiveTracking live(client.container, 0);
    live.start();
    QSignalSpy frames(&live, &KittenLiveTracking::frameRequested);
    struct Step {
        const char* what;
        bool positioned;
        bool zones;
        // A running total, as the spy is not cleared between steps; an unchanged number means the
        // step asked for no framing.
        int framesAfter;
    };
    // Framing is asked for when positions go from none to some, and once more when zones first
    // join them. Losing the positions asks for nothing but makes their return count as a first
    // time again.
    const Step steps[] = {
        {"no positions yet", false, false, 0},  {"first positions", true, false, 1},
        {"a position update", true, false, 1},  {"zones arrive", true, true, 2},
        {"zones stay", true, true, 2},          {"positions go", false, true, 2},
        {"positions come back", true, true, 3}, {"another update", true, true, 3},
    };
    double lat = 47.5149;
    for (const Step& step : steps) {
        // Moves the cat on each step, so the rows that expect no new frame are real position
        // updates and not repeats of the same state.
        lat += 0.001;
        TractivePet cat = liveCat("mici", lat, now(), false);
        // Clears the raw position along with the shown one, so no part of the code can still find
        // a place for the cat.
        if (!step.positioned) cat.lat = cat.lng = cat.rawLat = cat.rawLng = std::nullopt;
        set({cat}, step.zones ? QList<GeofenceZone>{zone()} : QList<GeofenceZone>{});
        EXPECT_EQ(frames.count(), step.framesAfter) << step.what;
    }
}

TEST_F(KittenLiveOfflineTest, TierAndPeriodFollowFrequentRefreshLiveCatsAndCovering) {
    // The 7 is the id of the map's own route; the route signals further down count only when they
    // carry it.
    KittenLiveTracking live(client.container, 7);
    live.start();
    EXPECT_EQ(tracking.watchTier(), "map");
    EXPECT_EQ(live.refreshPeriodMs(), KittenLiveTracking::kCalmRefreshMs);

    // No cat is live at this point, so the switch alone must raise both the tier and the refresh
    // rate, and lower both again.
    live.toggleFrequentRefresh();
    EXPECT_EQ(tracking.watchTier(), "live");
    EXPECT_EQ(live.refreshPeriodMs(), KittenLiveTracking::kLiveRefreshMs);
    live.toggleFrequentRefresh();
    EXPECT_EQ(tracking.watchTier(), "map");
    EXPECT_EQ(live.refreshPeriodMs(), KittenLiveTracking::kCalmRefreshMs);

    set({liveCat("mici", 47.5, now())});
    EXPECT_EQ(tracking.watchTier(), "live");
    // The watch names trackers, not pets, hence the upper-case id.
    EXPECT_EQ(tracking.watchLiveTrackerIds(), QStringList{"MICI"});
    EXPECT_EQ(live.refreshPeriodMs(), KittenLiveTracking::kLiveRefreshMs);

    // Another route covered (not ours), then ours.
    AppRouteObserver& routes = client.container.read(appRouteObserverProvider);
    emit routes.didPushNext(3);
    EXPECT_TRUE(live.active());
    emit routes.didPushNext(7);
    EXPECT_FALSE(live.active());
    EXPECT_EQ(tracking.watchTier(), "idle");
    // A period of 0 means that no refresh timer runs.
    EXPECT_EQ(live.refreshPeriodMs(), 0);
    // A state change while covered adds no trail point and starts no timer.
    set({liveCat("mici", 47.6, now())});
    // The cat moved 0.1 degrees, far more than a trail point needs, so the single old point shows
    // that the covered map ignored the update.
    ASSERT_EQ(live.trails().value("mici").size(), 1);
    EXPECT_EQ(live.trails().value("mici").first().lat, 47.5);
    EXPECT_EQ(live.refreshPeriodMs(), 0);

    emit routes.didPopNext(7);
    // The tier returns to live and not to map, because it is worked out again from the cats, and
    // Mici is still live.
    EXPECT_TRUE(live.active());
    EXPECT_EQ(tracking.watchTier(), "live");
    EXPECT_EQ(live.refreshPeriodMs(), KittenLiveTracking::kLiveRefreshMs);

    set({liveCat("mici", 47.6, now(), false)});
    EXPECT_EQ(tracking.watchTier(), "map");
    EXPECT_EQ(live.refreshPeriodMs(), KittenLiveTracking::kCalmRefreshMs);
    // The route popped: idle without a rebuild.
    emit routes.didPop(7);
    EXPECT_EQ(tracking.watchTier(), "idle");
}

// Against the dev server, with the map opened as the app opens it.
class KittenLiveServerTest : public DevServerTest {
protected:
    // Has to outlive the client that keeps its data here, so it is declared first.
    QTemporaryDir dir;
    std::unique_ptr<ChatClient> client;
    // These three pointers own nothing. signIn() fills the first and openMap() the other two, so a
    // test calls them in that order, and none may be used once the client is gone.
    KittenTrackingNotifier* tracking = nullptr;
    AppNavigator* navigator = nullptr;
    KittenTrackingScreenModel* map = nullptr;

    void SetUp() override {
        DevServerTest::SetUp();
        // This cache is set by a free function and so lives outside the fixture; without the
        // reset, cats from an earlier test could show up in this one.
        setPreloadedKittenTrackingCache(std::nullopt);
        client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    }
    void TearDown() override { client.reset(); }

    // The seeded cats with Mici's fix `fixAgeSecs` old on the test's clock.
    void signIn(int fixAgeSecs) {
        // Placed on the server before sign-in, so the very first load already carries a fix of the
        // wanted age.
        setMici(fixAgeSecs, 47.5149);
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        tracking = &client->useRealKittenTracking();
        // Waits until loading is over and the zones are in, so that the requests of signing in do
        // not mix with those of the map.
        ASSERT_TRUE(
            waitFor([&] { return tracking->state().loaded && !tracking->state().refreshing; }));
        ASSERT_TRUE(waitFor([&] { return !tracking->state().geofences.isEmpty(); }));
    }
    // The age is counted back from the virtual clock, and milliseconds are kept because a test
    // later compares the parsed time for equality.
    QJsonObject miciJson(int fixAgeSecs, double lat, bool live = false) const {
        const QString fix = client->clock.now().addSecs(-fixAgeSecs).toString(Qt::ISODateWithMs);
        return {{"id", "pet-mici"},   {"trackerId", "TRK-MICI"}, {"name", "Mici"},
                {"lat", lat},         {"lng", 19.0779},          {"rawLat", lat},
                {"rawLng", 19.0779},  {"lastUpdateAt", fix},     {"lastSyncedAt", fix},
                {"liveActive", live}, {"batteryPercent", 80}};
    }
    void setMici(int fixAgeSecs, double lat) {
        ASSERT_TRUE(server()
                        .control("tractive", {{"pets", QJsonArray{miciJson(fixAgeSecs, lat)}}})
                        .value("ok")
                        .toBool());
    }
    void openMap() {
        navigator = &client->container.read(appNavigatorProvider);
        const int id = navigator->push(AppPage{"KittenTrackingScreen", {}});
        map = qobject_cast<KittenTrackingScreenModel*>(navigator->modelFor(id));
        ASSERT_TRUE(map);
        // Cleared between building the model and starting it, so the first pet load in the log is
        // the map's opening refresh.
        server().control("clear-requests");
        map->start();
        // The opening refresh has landed: a late answer from before a live
        // switch would otherwise end the wait the switch began.
        ASSERT_TRUE(waitFor([&] {
            // The path alone shows only that a request arrived; endMs is filled in once it has
            // been answered.
            for (const auto& r : server().requests())
                if (r.toObject().value("path") == "/api/tractive/pets" &&
                    !r.toObject().value("endMs").isNull())
                    return true;
            return false;
        }));
        // Answers need real time to arrive, and what they set off has to settle afterwards, so the
        // short real wait sits between two settles.
        FakeClock::settle();
        QTest::qWait(50);
        FakeClock::settle();
    }
    // Counts since the log was last cleared, so a test in mid-course compares with a number it
    // took earlier.
    int requestsTo(const QString& path, const QString& method = "GET") {
        int n = 0;
        for (const auto& r : server().requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("path").toString() == path && o.value("method").toString() == method) ++n;
        }
        return n;
    }
    // The tiers in the order the server received them: the last is the current one, and the ones
    // before show how it got there.
    QStringList watchTiers() {
        QStringList tiers;
        for (const auto& w : server().get("/api/test/tractive-watch").value("watch").toArray())
            tiers.append(w.toObject().value("tier").toString());
        return tiers;
    }
    int petLoads() { return requestsTo("/api/tractive/pets"); }
    // Moves virtual time and lets the answers land.
    void advance(int ms) {
        // Moving the clock fires the timers that are due; the real pause then gives their requests
        // time to be answered. The checks that nothing was loaded rely on this pause as well.
        client->clock.advance(ms);
        FakeClock::settle();
        QTest::qWait(150);
        FakeClock::settle();
    }
};

TEST_F(KittenLiveServerTest, TiersAndRefreshPeriodsFollowLiveCatsAndPagesOverTheMap) {
    signIn(60);
    openMap();
    ASSERT_TRUE(waitFor([&] { return petLoads() == 1; })) << "the opening refresh";
    ASSERT_TRUE(waitFor([&] { return watchTiers().size() >= 1; }));
    EXPECT_EQ(watchTiers().first(), "map");

    // Every 14 s while nobody is live.
    advance(13'000);
    EXPECT_EQ(petLoads(), 1);
    // 13 s have passed without a load, so this second completes the 14 s period. The two steps
    // together rule out a shorter period as well as a longer one.
    advance(1'000);
    ASSERT_TRUE(waitFor([&] { return petLoads() == 2; }));

    // A live cat: tier "live" and every 3 s.
    ASSERT_TRUE(awaitTask(tracking->setPetLive("pet-mici", true)));
    ASSERT_TRUE(waitFor([&] { return watchTiers().last() == "live"; }));
    // Taken after the switch, since loads around it are not what is measured; from here one load
    // per 3 s is expected.
    const int before = petLoads();
    advance(3'000);
    ASSERT_TRUE(waitFor([&] { return petLoads() == before + 1; }));

    // A page over the map: idle and quiet, however long.
    navigator->push(AppPage{"SettingsKittenScreen", {}});
    EXPECT_FALSE(map->mapActive());
    ASSERT_TRUE(waitFor([&] { return watchTiers().last() == "idle"; }));
    const int covered = petLoads();
    // A minute would hold four calm periods or twenty live ones, so a timer left running would
    // show.
    advance(60'000);
    EXPECT_EQ(petLoads(), covered);

    // Back on top: "map" then "live" again, and the 3 s refresh.
    navigator->pop();
    EXPECT_TRUE(map->mapActive());
    ASSERT_TRUE(waitFor([&] { return watchTiers().last() == "live"; }));
    // The return is reported as two steps, the plain map first and then live once the cats are
    // looked at, so the last two entries are compared in order.
    EXPECT_EQ(watchTiers().mid(watchTiers().size() - 2), (QStringList{"map", "live"}));
    advance(3'000);
    // Compared with the count from while the map was covered: coming back loads nothing by itself,
    // and the one new load is the 3 s refresh.
    ASSERT_TRUE(waitFor([&] { return petLoads() == covered + 1; }));

    // Closing the map: idle.
    navigator->pop();
    ASSERT_TRUE(waitFor([&] { return watchTiers().last() == "idle"; }));
}

TEST_F(KittenLiveServerTest, ReturningFromTheBackgroundRefreshesButAFocusChangeDoesNot) {
    signIn(60);
    openMap();
    ASSERT_TRUE(waitFor([&] { return petLoads() == 1; }));
    auto& lifecycle = client->container.read(appLifecycleProvider);
    // Losing and regaining focus passes through inactive only; going through hidden, as below, is
    // what counts as having been in the background.
    lifecycle.set(AppLifecycleState::inactive);
    lifecycle.set(AppLifecycleState::resumed);
    // There is no event to wait for when nothing should happen. The virtual clock stands still
    // here, so the periodic refresh cannot add a load to either count.
    QTest::qWait(300);
    EXPECT_EQ(petLoads(), 1) << "a focus change";
    lifecycle.set(AppLifecycleState::inactive);
    lifecycle.set(AppLifecycleState::hidden);
    lifecycle.set(AppLifecycleState::resumed);
    ASSERT_TRUE(waitFor([&] { return petLoads() == 2; }));
}

TEST_F(KittenLiveServerTest, AnOldFixWaitsForANewerOneWhileARecentFixNeedsNoWait) {
    signIn(300);
    openMap();
    struct Case {
        int fixAgeSecs;
        bool waits;
    };
    // A fix 5 minutes old is recent enough to go live without waiting, one 20 minutes old is not.
    // The limit lies somewhere between and is not pinned down here.
    for (const Case c : {Case{300, false}, Case{1200, true}}) {
        SCOPED_TRACE(c.fixAgeSecs);
        ASSERT_TRUE(
            server()
                .control("tractive-update", {{"pets", QJsonArray{miciJson(c.fixAgeSecs, 47.5149)}}})
                .value("ok")
                .toBool());
        // The switch must start from a cat that is not live and whose fix is exactly this old,
        // otherwise the decision would rest on the state before the update.
        ASSERT_TRUE(waitFor([&] {
            const TractivePet* mici = tracking->state().pet("pet-mici");
            return mici && !mici->liveActive &&
                   mici->lastUpdateAt == client->clock.now().addSecs(-c.fixAgeSecs);
        }));
        // Goes through the map's live tracking and not through the notifier, because the wait for
        // a fix starts there.
        awaitTask(map->live().setPetLive("pet-mici", true));
        EXPECT_EQ(map->waitingForGps(), c.waits);
        EXPECT_EQ(map->live().gpsPolling(), c.waits);
        if (!c.waits) {
            // Leaves live mode again, so the next row begins with the cat switched off.
            awaitTask(map->live().setPetLive("pet-mici", false));
            continue;
        }
        // Polled every 3 s; the server still has the old fix.
        const int loads = petLoads();
        advance(3'000);
        // At least one load, not exactly one: the live refresh has the same 3 s period and may add
        // its own.
        ASSERT_TRUE(waitFor([&] { return petLoads() >= loads + 1; }));
        EXPECT_TRUE(map->waitingForGps());
        // A newer fix ends the wait.
        ASSERT_TRUE(
            server()
                .control("tractive-update", {{"pets", QJsonArray{miciJson(1, 47.5151, true)}}})
                .value("ok")
                .toBool());
        // The update keeps the cat live and brings a fix only 1 s old, so the newer fix is what
        // ends the wait, not an end of live mode.
        ASSERT_TRUE(waitFor([&] { return !map->waitingForGps(); }));
        EXPECT_FALSE(map->live().gpsPolling());
    }
}

TEST_F(KittenLiveServerTest, NoFixWithinNinetySecondsShowsTheToastAndEndsTheWait) {
    signIn(1200);
    openMap();
    awaitTask(map->live().setPetLive("pet-mici", true));
    ASSERT_TRUE(map->waitingForGps());
    AppToast& toast = client->container.read(appToastProvider);
    // Stops one 3 s step short of the limit, where the wait must still be on and no toast shown;
    // the next 3 s bring it to 90 s.
    advance(87'000);
    EXPECT_TRUE(map->waitingForGps());
    EXPECT_FALSE(toast.isVisible());
    advance(3'000);
    EXPECT_FALSE(map->waitingForGps());
    EXPECT_TRUE(toast.isVisible());
    EXPECT_EQ(toast.text(), "Could not get GPS data");
    EXPECT_EQ(toast.kind(), AppToast::Error);
    // Giving up ends the wait alone; the cat is not switched out of live mode.
    EXPECT_TRUE(tracking->state().pet("pet-mici")->liveActive) << "live mode stays";
}

TEST_F(KittenLiveServerTest, SwitchingOffOrAFailedSwitchEndsTheWaitAtOnce) {
    signIn(1200);
    openMap();
    // Off while waiting.
    server().control("delay-next", {{"path", "/api/tractive/pets/pet-mici/live"}, {"ms", 400}});
    // The task is kept without being awaited, so the state can be read while the answer is still
    // held back for 400 ms.
    auto switching = map->live().setPetLive("pet-mici", true);
    EXPECT_TRUE(map->waitingForGps()) << "at once, before the answer";
    awaitTask(std::move(switching));
    ASSERT_TRUE(map->waitingForGps());
    auto off = map->live().setPetLive("pet-mici", false);
    // Also read before its own request is awaited, so switching off must end the wait without the
    // server's consent.
    EXPECT_FALSE(map->waitingForGps()) << "at once";
    awaitTask(std::move(off));

    // A refused switch: the wait ends when the answer comes.
    server().control("fail-next", {{"path", "/api/tractive/pets/pet-mici/live"}, {"status", 502}});
    // The fix is still 20 minutes old, so this switch starts a wait as well, and it is the failed
    // answer that has to take it back.
    auto refused = map->live().setPetLive("pet-mici", true);
    EXPECT_TRUE(map->waitingForGps());
    awaitTask(std::move(refused));
    EXPECT_FALSE(map->waitingForGps());
    // The cat must not be left marked as live after the server has refused.
    EXPECT_FALSE(tracking->state().pet("pet-mici")->liveActive);
    EXPECT_FALSE(client->container.read(appToastProvider).isVisible()) << "no toast of its own";
}

}  // namespace
