// The kittens list and the weight changes in virtual time against the dev
// server: polling at their periods while the gate is open, stopping when it
// closes, single-flight under overlapping triggers, an outage that keeps the
// list, the foreground's staleness rule, and a sign-out (also with a list
// request held across it) that leaves nothing for the next account.
#include "core/pet_health/kelvix_lists.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/session/offline_retry.h"
#include "pet_health_fixture.h"

namespace {

class KelvixListsTest : public PetHealthTest {
protected:
    ProviderContainer& c() { return client->container; }
    KelvixKittensListNotifier& kittens() { return c().read(kelvixKittensListProvider); }
    KelvixWeightDiffsNotifier& diffs() { return c().read(kelvixWeightDiffsProvider); }
    bool gate() { return c().read(kelvixShowHealthProvider).state(); }
    int kittenRequests() { return requestCount(server(), "GET", "/api/kelvix/kittens"); }
    int diffRequests() { return requestCount(server(), "GET", "/api/kelvix/weight-diffs"); }

    void trackingAccess(bool access) {
        KittenTrackingState next;
        next.hasAccess = access;
        next.loaded = true;
        c().read(kittenTrackingProvider).replace(next);
    }
    // Signed in with the lists made first, as the root makes them at sign-in:
    // they fill once the gate opens.
    void signedInWithLists(const char* email = demo::kAdminEmail) {
        c().read(kelvixKittensListBootstrapProvider);
        c().read(kelvixWeightDiffsBootstrapProvider);
        ASSERT_TRUE(client->signIn(email));
        trackingAccess(true);
        ASSERT_TRUE(waitFor(
            [&] { return kittens().state().value.value_or(QList<KelvixKitten>{}).size() == 3; }));
        ASSERT_TRUE(waitFor(
            [&] { return diffs().state().value.value_or(QList<KelvixWeightDiff>{}).size() == 2; }));
        ASSERT_TRUE(waitFor([&] { return !kittens().inFlight() && !diffs().inFlight(); }));
    }
    // Lets virtual time pass and the answers it caused land.
    void advance(qint64 ms) {
        client->clock.advance(ms);
        ASSERT_TRUE(waitFor([&] { return !kittens().inFlight() && !diffs().inFlight(); }));
    }
};

TEST_F(KelvixListsTest, ClosedGateAtFirstWatchThenOpeningFetchesAndArmsTheTimer) {
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    trackingAccess(false);
    server().control("clear-requests");
    EXPECT_TRUE(kittens().state().hasValue());
    EXPECT_TRUE(kittens().state().value->isEmpty());
    EXPECT_FALSE(kittens().timerArmed());
    EXPECT_EQ(kittenRequests(), 0);

    trackingAccess(true);
    ASSERT_TRUE(waitFor([&] { return gate(); }));
    ASSERT_TRUE(waitFor([&] { return kittens().state().value->size() == 3; }));
    EXPECT_TRUE(kittens().timerArmed());
    EXPECT_EQ(kittenRequests(), 1) << "one list request feeds the cache and the state";
    // The cache holds the list as the server sent it; the state the enriched
    // kittens (Cirmi's vaccinations came from their own route).
    const auto cached = awaitTask(cache().readKittensList());
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->size(), 3);
    EXPECT_TRUE((*cached)[1].vaccinations.isEmpty());
    EXPECT_EQ(kittens().state().value->at(1).vaccinations.size(), 1);
}

TEST_F(KelvixListsTest, PollAtTheirPeriodsWhileTheGateIsOpenAndStopWhenItCloses) {
    signedInWithLists();
    server().control("clear-requests");
    advance(KelvixKittensListNotifier::kPeriodMs - 1);
    EXPECT_EQ(kittenRequests(), 0);
    advance(1);
    EXPECT_EQ(kittenRequests(), 1);
    advance(KelvixKittensListNotifier::kPeriodMs);
    EXPECT_EQ(kittenRequests(), 2);
    EXPECT_EQ(diffRequests(), 0);
    advance(KelvixKittensListNotifier::kPeriodMs);
    EXPECT_EQ(diffRequests(), 0);
    advance(KelvixKittensListNotifier::kPeriodMs);
    EXPECT_EQ(diffRequests(), 1);
    EXPECT_EQ(kittenRequests(), 4);

    trackingAccess(false);
    EXPECT_TRUE(kittens().state().value->isEmpty());
    EXPECT_TRUE(diffs().state().value->isEmpty());
    EXPECT_FALSE(kittens().timerArmed());
    EXPECT_FALSE(diffs().timerArmed());
    server().control("clear-requests");
    advance(2 * KelvixWeightDiffsNotifier::kPeriodMs);
    EXPECT_EQ(kittenRequests() + diffRequests(), 0);
}

TEST_F(KelvixListsTest, OverlappingTriggersNeverFetchTwiceAtOnce) {
    signedInWithLists();
    server().control("clear-requests");
    delayNext("/api/kelvix/kittens", 800);
    auto first = kittens().refresh();
    ASSERT_TRUE(kittens().inFlight());
    // A pull-to-refresh, the timer and coming back to the foreground meanwhile.
    awaitTask(kittens().refresh());
    client->clock.advance(KelvixKittensListNotifier::kPeriodMs);
    auto& foreground = c().read(appInForegroundProvider);
    foreground.setBackground();
    foreground.setForeground();
    awaitTask(std::move(first));
    ASSERT_TRUE(waitFor([&] { return !kittens().inFlight(); }));
    EXPECT_EQ(kittenRequests(), 1);
}

TEST_F(KelvixListsTest, OutageAfterSuccessKeepsTheList) {
    signedInWithLists();
    failNext("/api/kelvix/kittens", QJsonValue(), 503);
    failNext("/api/kelvix/weight-diffs", QJsonValue(), 503);
    awaitTask(kittens().refresh());
    awaitTask(diffs().refresh());
    EXPECT_EQ(kittens().state().value->size(), 3);
    EXPECT_FALSE(kittens().state().hasError());
    EXPECT_EQ(diffs().state().value->size(), 2);
    // The chain goes on: the next period asks again.
    EXPECT_TRUE(kittens().timerArmed());
}

TEST_F(KelvixListsTest, FirstFetchFailingShowsTheCacheNeverAnError) {
    awaitTask(cache().writeWeightDiffs({KelvixWeightDiff{.patientId = "k-x", .name = "Saved"}}));
    failNext("/api/kelvix/weight-diffs", QJsonValue(), 503, 3);
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    trackingAccess(true);
    ASSERT_TRUE(waitFor([&] { return gate(); }));
    ASSERT_TRUE(waitFor([&] { return diffs().state().hasValue() && !diffs().inFlight(); }));
    ASSERT_EQ(diffs().state().value->size(), 1);
    EXPECT_EQ(diffs().state().value->at(0).name, "Saved");
}

// Coming to the foreground refreshes only data at least a period old.
TEST_F(KelvixListsTest, ForegroundRefreshesOnlyWhenStale) {
    signedInWithLists();
    auto& foreground = c().read(appInForegroundProvider);
    const auto comeBack = [&] {
        foreground.setBackground();
        foreground.setForeground();
        EXPECT_TRUE(waitFor([&] { return !kittens().inFlight() && !diffs().inFlight(); }));
    };
    server().control("clear-requests");
    advance(KelvixKittensListNotifier::kPeriodMs - 1);
    comeBack();
    EXPECT_EQ(kittenRequests() + diffRequests(), 0);
    // The kittens' timer has refreshed them since; the weight changes are
    // 3599 s old and not yet stale.
    advance(1);
    advance(KelvixKittensListNotifier::kPeriodMs);
    advance(KelvixKittensListNotifier::kPeriodMs);
    advance(KelvixKittensListNotifier::kPeriodMs - 1);
    server().control("clear-requests");
    comeBack();
    EXPECT_EQ(diffRequests(), 0);

    // A sign-out forgets when they were fetched: the next sign-in counts as
    // stale.
    signOut();
    EXPECT_FALSE(kittens().lastFetchedAtMs());
    EXPECT_FALSE(diffs().lastFetchedAtMs());
}

TEST_F(KelvixListsTest, OfflineRefreshLeavesTheStateAndAsksNothing) {
    signedInWithLists();
    client->session().markDegraded("test");
    ASSERT_TRUE(client->session().state().offline);
    server().control("clear-requests");
    awaitTask(kittens().refresh());
    EXPECT_EQ(kittens().state().value->size(), 3);
    EXPECT_EQ(kittenRequests(), 0);
}

// A list request held across a sign-out lands after the next user signed
// in: it is dropped and writes nothing anywhere.
TEST_F(KelvixListsTest, SignOutAndInAsAnotherUserLeavesNothingEvenWithARequestHeld) {
    signedInWithLists();
    delayNext("/api/kelvix/kittens", 2500);
    auto held = kittens().refresh();
    ASSERT_TRUE(kittens().inFlight());

    signOut(true);
    EXPECT_TRUE(kittens().state().value->isEmpty());
    EXPECT_TRUE(diffs().state().value->isEmpty());
    EXPECT_FALSE(kittens().timerArmed());
    EXPECT_FALSE(awaitTask(cache().readKittensList()));

    ASSERT_TRUE(client->signIn(demo::kCsillaEmail));
    trackingAccess(false);
    awaitTask(std::move(held));
    EXPECT_TRUE(kittens().state().value->isEmpty());
    EXPECT_FALSE(awaitTask(cache().readKittensList())) << "the old answer reached the cache";
    EXPECT_FALSE(gate());
}

}  // namespace
