// The collar vitals history against the dev server: cached days before the
// first answer, the server's days replacing and saved, bad answers falling
// back to the cache, loading only on the first load, the tracker pets every
// 300 s, overlapping loads of two pets, the pet id as one path segment and
// nothing left after a sign-out.
#include "core/pet_health/kitten_vitals.h"
#include "core/location/kitten_tracking_notifier.h"
#include "pet_health_fixture.h"

namespace {

// The ids are the tracker's pet ids, which key both the cache and the state's map; these tests
// never use the kittens' own ids.
const QString kBogyo = QStringLiteral("pet-bogyo");
const QString kMici = QStringLiteral("pet-mici");

// Two days that differ from the seven the server gives for Bogyó, so comparing with this list
// tells whether the state came from the cache or from an answer.
QList<KittenVitalsDay> savedDays() {
    return {KittenVitalsDay{.dayKey = "2026-12-01", .heartRateBpm = 99},
            KittenVitalsDay{.dayKey = "2026-12-02", .respiratoryRateRpm = 30}};
}

class KittenVitalsTest : public PetHealthTest {
protected:
    ProviderContainer& c() { return client->container; }
    KittenVitalsHistoryNotifier& vitals() { return c().read(kittenVitalsHistoryProvider); }
    QString historyPath(const QString& petId) {
        return "/api/tractive/pets/" + petId + "/vitals/history";
    }
    int historyRequests(const QString& petId) {
        // The server records the query apart from the path, so the path alone is matched and
        // "days=7" plays no part in the count.
        return requestCount(server(), "GET", historyPath(petId));
    }
    int petsRequests() { return requestCount(server(), "GET", "/api/tractive/pets"); }
    // Signed in with the real tracking and the vitals notifier following it.
    void signedIn() {
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        auto& tracking = client->useRealKittenTracking();
        // The result is dropped: the read is here so that the vitals notifier is there before the
        // wait for the pets begins.
        vitals();
        ASSERT_TRUE(
            waitFor([&] { return tracking.state().loaded && !tracking.state().refreshing; }));
    }
};

TEST_F(KittenVitalsTest, CachedDaysShowFirstThenTheServersReplaceAndAreSaved) {
    // Written before the sign-in and awaited, so the days are already on disk when the notifier
    // looks for them.
    awaitTask(cache().writeVitals(kBogyo, savedDays()));
    signedIn();
    // Nothing has called loadHistory() yet: the notifier brings the cached days into the state by
    // itself once the pets are known.
    ASSERT_TRUE(waitFor([&] { return vitals().state().daysFor(kBogyo) == savedDays(); }));
    EXPECT_TRUE(vitals().state().hasFetched);
    EXPECT_EQ(historyRequests(kBogyo), 0) << "the cache shows before any request";

    // Collects the flag from each notified state, so a short switch to loading and back is seen
    // even though the final state no longer shows it.
    QList<bool> loadingSeen;
    vitals().listen(&vitals(),
                    [&](const KittenVitalsHistoryState&, const KittenVitalsHistoryState& next) {
                        loadingSeen << next.loading;
                    });
    awaitTask(vitals().loadHistory(kBogyo));
    const QList<KittenVitalsDay> days = vitals().state().daysFor(kBogyo);
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.last().respiratoryRateStatus, "ELEVATED");
    EXPECT_EQ(awaitTask(cache().readVitals(kBogyo)), days);
    EXPECT_FALSE(loadingSeen.contains(true)) << "shown days are refreshed without loading";
    EXPECT_EQ(lastRequest(server(), "GET", historyPath(kBogyo)).value("query").toString(),
              "days=7");
}

TEST_F(KittenVitalsTest, OnlyTheFirstLoadShowsLoading) {
    // Nothing was cached here, so the first load has no days to show meanwhile; the second one has
    // those of the first.
    signedIn();
    QList<bool> loadingSeen;
    vitals().listen(&vitals(),
                    [&](const KittenVitalsHistoryState&, const KittenVitalsHistoryState& next) {
                        loadingSeen << next.loading;
                    });
    awaitTask(vitals().loadHistory(kBogyo));
    EXPECT_TRUE(loadingSeen.contains(true));
    EXPECT_FALSE(vitals().state().loading);
    // Without this the true left by the first load would fail the check of the second.
    loadingSeen.clear();
    awaitTask(vitals().loadHistory(kBogyo));
    EXPECT_FALSE(loadingSeen.contains(true));
}

// Any failure of the request or of its answer keeps the saved days, in the
// state and on disk.
TEST_F(KittenVitalsTest, BadAnswersFallBackToTheCacheLosingNothing) {
    signedIn();
    struct Case {
        const char* name;
        QJsonValue body;  // answered as it is; undefined: the request fails
    };
    const Case cases[] = {
        {"server error", QJsonValue(QJsonValue::Undefined)},
        {"not an object", QJsonArray{1, 2}},
        {"days not a list", QJsonObject{{"days", "none"}}},
        {"a numeric day key", QJsonObject{{"days", QJsonArray{QJsonObject{{"dayKey", 5}}}}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Written anew for each row, so one row cannot pass or fail on what another left behind.
        // In the first row the write comes after the sign-in, so the days can reach the state only
        // through the cache.
        awaitTask(cache().writeVitals(kBogyo, savedDays()));
        if (row.body.isUndefined())
            failNext(historyPath(kBogyo), QJsonValue(), 503);
        else
            tractive({{"vitalsBodies", QJsonObject{{kBogyo, row.body}}}});
        awaitTask(vitals().loadHistory(kBogyo));
        EXPECT_EQ(vitals().state().daysFor(kBogyo), savedDays());
        EXPECT_EQ(awaitTask(cache().readVitals(kBogyo)), savedDays());
        EXPECT_FALSE(vitals().state().loading);
        tractive({{"vitalsBodies", QJsonObject{{kBogyo, QJsonValue::Null}}}});
    }
    // An empty answer is an answer: it replaces the days and is saved.
    tractive({{"vitalsBodies", QJsonObject{{kBogyo, QJsonObject{}}}}});
    awaitTask(vitals().loadHistory(kBogyo));
    EXPECT_TRUE(vitals().state().daysFor(kBogyo).isEmpty());
    // An empty daysFor() would also hold for a pet that was never loaded; the key proves that an
    // entry without days was stored.
    EXPECT_TRUE(vitals().state().daysByPetId.contains(kBogyo));
    // An empty list on disk is not the same as no record, which reads back as an empty optional
    // after a sign-out.
    EXPECT_EQ(awaitTask(cache().readVitals(kBogyo)), QList<KittenVitalsDay>{});
}

TEST_F(KittenVitalsTest, OverlappingLoadsOfTwoPetsKeepBothEntries) {
    tractive({{"vitals", QJsonObject{{kMici, QJsonArray{QJsonObject{{"dayKey", "2026-12-10"},
                                                                    {"heartRateBpm", 120}}}}}}});
    signedIn();
    // Mici's load starts first and ends last, so Bogyó's entry is stored while hers is still in
    // the air. If a load wrote back a map it had copied before its request, Mici's late answer
    // would wipe out Bogyó's seven days.
    delayNext(historyPath(kMici), 600);
    auto slow = vitals().loadHistory(kMici);
    awaitTask(vitals().loadHistory(kBogyo));
    awaitTask(std::move(slow));
    EXPECT_EQ(vitals().state().daysFor(kBogyo).size(), 7);
    ASSERT_EQ(vitals().state().daysFor(kMici).size(), 1);
    EXPECT_EQ(vitals().state().daysFor(kMici).at(0).heartRateBpm, 120);
}

TEST_F(KittenVitalsTest, PetIdTravelsAsOneEncodedSegment) {
    signedIn();
    server().control("clear-requests");
    // Left as it is, the slash would start another segment and the question mark a query; encoded
    // they are %2F and %3F, and the request matches a single history path.
    awaitTask(vitals().loadHistory("a/b?c"));
    EXPECT_EQ(historyRequests("a%2Fb%3Fc"), 1);
}

TEST_F(KittenVitalsTest, TrackerPetsRefreshEveryThreeHundredSeconds) {
    signedIn();
    ASSERT_TRUE(waitFor([&] { return vitals().state().lastPetsRefreshAtMs.has_value(); }));
    ASSERT_TRUE(vitals().timerArmed());
    // The virtual clock may move only once the timer is armed again; an advance made while a
    // refresh is still finishing would pass before there is a timer to fire.
    const auto settle = [&] {
        EXPECT_TRUE(waitFor([&] { return vitals().timerArmed(); }));
        FakeClock::settle();
    };
    settle();
    server().control("clear-requests");
    // One millisecond short of the interval nothing may be sent; the single millisecond added
    // below completes it and brings exactly one request.
    client->clock.advance(KittenVitalsHistoryNotifier::kPetsRefreshMs - 1);
    settle();
    EXPECT_EQ(petsRequests(), 0);
    client->clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return petsRequests() == 1; }));
    settle();
    // The stamp is on the clock's monotonic scale, and the clock stands still between advances, so
    // the two can be compared for equality.
    ASSERT_TRUE(waitFor(
        [&] { return vitals().state().lastPetsRefreshAtMs == client->clock.monotonicMs(); }));
    // A non-forced check right after does nothing; 300 s later it refreshes.
    awaitTask(vitals().refreshPetsIfStale());
    // The clock has not moved since the refresh, so its age is 0 ms and the count stays at one.
    EXPECT_EQ(petsRequests(), 1);
}

TEST_F(KittenVitalsTest, SignOutForgetsEverythingAndDropsALateAnswer) {
    signedIn();
    awaitTask(vitals().loadHistory(kBogyo));
    ASSERT_FALSE(vitals().state().daysFor(kBogyo).isEmpty());
    delayNext(historyPath(kBogyo), 1500);
    // Started but not awaited, so the request is in the air when the sign-out comes.
    auto held = vitals().loadHistory(kBogyo);
    signOut(true);
    EXPECT_EQ(vitals().state(), KittenVitalsHistoryState{});
    EXPECT_FALSE(vitals().timerArmed());
    // Waits until the late answer has been dealt with; only then do the checks below show that it
    // reached neither the state nor the cache.
    awaitTask(std::move(held));
    EXPECT_EQ(vitals().state(), KittenVitalsHistoryState{});
    EXPECT_FALSE(awaitTask(cache().readVitals(kBogyo)));
}

}  // namespace
