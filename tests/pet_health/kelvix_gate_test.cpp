// The pet-health gate, its status, the kitten detail and the weekly
// summaries against the dev server: each row of the gate table, offline from
// the last known status (also after a restart), live collar positions that
// must not ask for the status, and a sign-out that leaves nothing of the
// account for the next one.
#include "core/pet_health/kelvix_prefs.h"
#include "pet_health_fixture.h"

#include <QDir>

namespace {

class KelvixGateTest : public PetHealthTest {
protected:
    ProviderContainer& c() { return client->container; }
    KelvixStatusNotifier& status() { return c().read(kelvixStatusProvider); }
    bool gate() { return c().read(kelvixShowHealthProvider).state(); }
    int statusRequests() { return requestCount(server(), "GET", "/api/kelvix/status"); }
    // Waits until the status has settled after the tracking load.
    bool settled() {
        return waitFor([&] {
            const auto& s = status().state();
            return !s.isLoading() && (s.hasValue() || s.hasError());
        });
    }
    // The tracking state as the tracking notifier would give it.
    void trackingAccess(bool access) {
        KittenTrackingState next;
        next.hasAccess = access;
        next.loaded = true;
        c().read(kittenTrackingProvider).replace(next);
    }
    // The gate as a signed-in user sees it once the status has loaded.
    bool gateAfterSignIn(const char* email = demo::kAdminEmail, bool access = true) {
        EXPECT_TRUE(client->signIn(email));
        trackingAccess(access);
        c().read(kelvixShowHealthProvider);
        EXPECT_TRUE(settled());
        return gate();
    }
    void newClient(const QString& name) {
        client.reset();
        QDir().mkpath(dir.path() + "/" + name);
        client = std::make_unique<ChatClient>(dir.path() + "/" + name, server().baseUrl());
    }
};

TEST_F(KelvixGateTest, GateFollowsTrackingAccessAndServerStatus) {
    struct Case {
        const char* name;
        bool trackingAccess;
        QJsonObject kelvix;
        bool open;
        bool asksStatus;
    };
    const Case cases[] = {
        {"enabled with access", true, {}, true, true},
        {"switched off", true, {{"enabled", false}}, false, true},
        {"enabled without access",
         true,
         {{"access", QJsonObject{{demo::kAdminId, false}}}},
         false,
         true},
        {"no tracking access", false, {}, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        server().control("reset");
        if (!row.kelvix.isEmpty()) kelvix(row.kelvix);
        setKelvixHealthStatusMemo(std::nullopt);
        newClient(row.name);
        EXPECT_EQ(gateAfterSignIn(demo::kAdminEmail, row.trackingAccess), row.open);
        EXPECT_EQ(statusRequests() > 0, row.asksStatus);
        EXPECT_EQ(c().read(kelvixHealthShowingCachedProvider).state(), false);
    }
}

// A failed status request after a success keeps the gate; a first failure
// opens it from the cached status, or leaves the status in error without one.
TEST_F(KelvixGateTest, FailedStatusFallsBackToMemoThenCache) {
    ASSERT_TRUE(gateAfterSignIn());
    EXPECT_EQ(status().memo(), (KelvixStatus{true, true}));
    EXPECT_EQ(awaitTask(cache().readStatus()), (KelvixStatus{true, true}));

    // Asked again (tracking access went and came back), the status fails:
    // the memo holds.
    failNext("/api/kelvix/status", QJsonValue(), 503, 5);
    trackingAccess(false);
    EXPECT_FALSE(gate());
    server().control("clear-requests");
    trackingAccess(true);
    ASSERT_TRUE(settled());
    EXPECT_EQ(statusRequests(), 1);
    EXPECT_TRUE(gate());

    // Offline: the memo, no request.
    server().control("clear-requests");
    client->session().markDegraded("test");
    ASSERT_TRUE(client->session().state().offline);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(gate());
    EXPECT_EQ(statusRequests(), 0);
    EXPECT_EQ(c().read(kelvixHealthShowingCachedProvider).state(),
              c().read(isOfflineProvider).state());

    struct Case {
        const char* name;
        std::optional<KelvixStatus> cached;
        bool open;
        bool failed;
    };
    for (const Case& row : {Case{"cached open", KelvixStatus{true, true}, true, false},
                            Case{"nothing cached", std::nullopt, false, true}}) {
        SCOPED_TRACE(row.name);
        server().control("reset");
        setKelvixHealthStatusMemo(std::nullopt);
        newClient(row.name);
        if (row.cached) awaitTask(cache().writeStatus(*row.cached));
        setKelvixHealthStatusMemo(std::nullopt);
        failNext("/api/kelvix/status", QJsonValue(), 503, 5);
        EXPECT_EQ(gateAfterSignIn(), row.open);
        EXPECT_EQ(status().state().hasError(), row.failed);
    }
}

// Offline the status is the last known one: the memo, else the cached row
// the start-up preload read, so a restart without the server opens the gate.
TEST_F(KelvixGateTest, OfflineRestartOpensFromTheLastKnownStatus) {
    ASSERT_TRUE(gateAfterSignIn());
    client.reset();
    setKelvixHealthStatusMemo(std::nullopt);

    // The same installation starts again while the server turns it away.
    LocalDbOptions options;
    options.path = dir.path() + "/quillo.db";
    awaitTask(preloadKelvixHealthStatusFromDisk(options));
    ASSERT_EQ(kelvixHealthStatusMemo(), (KelvixStatus{true, true}));
    server().control("fail-next", {{"path", "/api/auth/me"}, {"status", 400}});
    server().control("clear-requests");
    client = std::make_unique<ChatClient>(dir.path(), server().baseUrl());
    awaitTask(client->session().whenStarted());
    ASSERT_TRUE(client->session().state().offline);
    // The tracking access of the last run, as the tracking cache gives it.
    trackingAccess(true);
    EXPECT_TRUE(gate());
    EXPECT_EQ(statusRequests(), 0);

    // Offline with nothing known: closed.
    setKelvixHealthStatusMemo(std::nullopt);
    awaitTask(cache().clearAll());
    c().invalidate(kelvixShowHealthProvider);
    c().invalidate(kelvixStatusProvider);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(gate());
    EXPECT_EQ(status().state().value, KelvixStatus{});
}

// Live collar positions change the tracking state many times a minute; none
// of them asks for the pet-health status again.
TEST_F(KelvixGateTest, LiveCollarPositionsSendNoStatusRequest) {
    auto& tracking = trackingSignedIn();
    c().read(kelvixShowHealthProvider);
    ASSERT_TRUE(waitFor([&] { return gate(); }));
    server().control("clear-requests");
    for (int i = 1; i <= 6; ++i) {
        server().control(
            "tractive-update",
            {{"pets", QJsonArray{QJsonObject{
                          {"id", "pet-mici"}, {"lat", 47.5149 + i * 0.0001}, {"lng", 19.0779}}}}});
    }
    ASSERT_TRUE(waitFor([&] {
        for (const TractivePet& p : tracking.state().pets)
            if (p.id == "pet-mici" && qFuzzyCompare(p.lat.value_or(0), 47.5149 + 0.0006))
                return true;
        return false;
    }));
    EXPECT_EQ(statusRequests(), 0);
    EXPECT_TRUE(gate());
}

TEST_F(KelvixGateTest, DetailFallsBackToTheCacheAndNeverReadsItSignedOut) {
    ASSERT_TRUE(gateAfterSignIn());
    auto mici = kelvixKittenDetail(c(), "k-mici");
    ASSERT_TRUE(waitFor([&] { return !mici->state().isLoading(); }));
    ASSERT_TRUE(mici->state().hasValue());
    EXPECT_EQ(mici->state().value->name, "Mici");

    // The server fails: the cached kitten.
    failNext("/api/kelvix/kittens/k-mici", QJsonValue(), 503);
    mici->invalidate();
    ASSERT_TRUE(waitFor([&] { return !mici->state().isLoading(); }));
    EXPECT_EQ(mici->state().value->name, "Mici");

    // Offline, a kitten never opened: nothing cached.
    client->session().markDegraded("test");
    ASSERT_TRUE(waitFor([&] { return client->session().state().offline; }));
    auto cirmi = kelvixKittenDetail(c(), "k-cirmi");
    ASSERT_TRUE(waitFor([&] { return !cirmi->state().isLoading(); }));
    EXPECT_EQ(cirmi->state().error, KelvixKittenDetailNotifier::kNoCachedData);
    auto miciOffline = kelvixKittenDetail(c(), "k-mici");
    EXPECT_EQ(miciOffline->state().value->name, "Mici");

    // Signed out (before the clean-up could empty the table): not even the
    // kitten still on disk.
    awaitTask(client->session().logout());
    EXPECT_EQ(mici->state().error, KelvixKittenDetailNotifier::kNotLoggedIn);
    auto again = kelvixKittenDetail(c(), "k-mici");
    ASSERT_TRUE(waitFor([&] { return !again->state().isLoading(); }));
    EXPECT_EQ(again->state().error, KelvixKittenDetailNotifier::kNotLoggedIn);
}

TEST_F(KelvixGateTest, SummariesFollowTheGate) {
    ASSERT_TRUE(gateAfterSignIn());
    auto summaries = kelvixHealthSummaryHistory(c(), "k-mici");
    ASSERT_TRUE(
        waitFor([&] { return summaries->state().hasValue() && !summaries->state().isLoading(); }));
    EXPECT_EQ(summaries->state().value->size(), 2);
    EXPECT_EQ(awaitTask(cache().readSummaries("k-mici"))->size(), 2);

    // A failed request: the cached list.
    failNext("/api/kelvix/kittens/k-mici/health-summaries", QJsonValue(), 503);
    summaries->invalidate();
    ASSERT_TRUE(waitFor([&] { return !summaries->state().isLoading(); }));
    EXPECT_EQ(summaries->state().value->size(), 2);

    // Closed gate (no tracking access any more): empty, without a request.
    server().control("clear-requests");
    trackingAccess(false);
    ASSERT_FALSE(gate());
    ASSERT_TRUE(waitFor([&] { return !summaries->state().isLoading(); }));
    EXPECT_TRUE(summaries->state().value->isEmpty());
    EXPECT_EQ(requestCount(server(), "GET", "/api/kelvix/kittens/k-mici/health-summaries"), 0);
}

// Signing out and in as another user leaves nothing of the first: the gate,
// the status memo, both families and the cache start empty.
TEST_F(KelvixGateTest, SignOutAndInAsAnotherUserLeavesNothing) {
    ASSERT_TRUE(gateAfterSignIn());
    {
        auto mici = kelvixKittenDetail(c(), "k-mici");
        auto summaries = kelvixHealthSummaryHistory(c(), "k-mici");
        ASSERT_TRUE(waitFor([&] { return mici->state().hasValue(); }));
        ASSERT_TRUE(waitFor([&] { return summaries->state().hasValue(); }));
    }
    EXPECT_EQ(c().read(kelvixFamilyHoldsProvider).heldCount(), 2) << "held until sign-out";
    EXPECT_TRUE(c().peek(kelvixKittenDetailProvider, QString("k-mici")));

    // The tracking state closes first at a sign-out (its notifier hears the
    // session before the status does); the memo must go all the same.
    trackingAccess(false);
    signOut();
    EXPECT_FALSE(gate());
    EXPECT_FALSE(status().memo());
    EXPECT_FALSE(kelvixHealthStatusMemo());
    EXPECT_EQ(c().read(kelvixFamilyHoldsProvider).heldCount(), 0);
    EXPECT_FALSE(c().peek(kelvixKittenDetailProvider, QString("k-mici")));
    EXPECT_FALSE(c().peek(kelvixHealthSummaryHistoryProvider, QString("k-mici")));
    EXPECT_FALSE(awaitTask(cache().readKitten("k-mici")));
    EXPECT_FALSE(awaitTask(cache().readStatus()));

    // Csilla may not see the pets: the gate stays closed and Mici is not hers.
    ASSERT_TRUE(client->signIn(demo::kCsillaEmail));
    trackingAccess(false);
    ASSERT_TRUE(settled());
    EXPECT_FALSE(gate());
    auto mici = kelvixKittenDetail(c(), "k-mici");
    ASSERT_TRUE(waitFor([&] { return !mici->state().isLoading(); }));
    EXPECT_TRUE(mici->state().hasError());
    EXPECT_FALSE(mici->state().hasValue());
}

}  // namespace
