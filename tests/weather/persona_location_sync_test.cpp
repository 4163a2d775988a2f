// The persona's look at the user's place against the dev server: the sync at
// sign-in and every 30 virtual minutes, coarsened to the 0.05° grid, its one
// retry, the switch, the history, and the weather push.
#include "core/prefs/nivora_location_prefs.h"
#include "core/weather/nivora_weather_sync.h"
#include "weather_fixture.h"

namespace {

const QString kSync = QStringLiteral("/api/users/me/nivora-location/sync");
const QString kPush = QStringLiteral("/api/users/me/nivora-location/weather");

class PersonaLocationTest : public WeatherFixture {
protected:
    NivoraLocationPeekNotifier& peeks() { return anna->container.read(nivoraLocationPeekProvider); }
    int syncs() { return requestCount(server(), "POST", kSync); }
    // Signs in with the notifier listening; waits for the first sync.
    void start() {
        peeks();
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        ASSERT_TRUE(waitFor([&] { return peeks().state().loaded && syncs() == 1; }));
        // The server logs the request before the client has handled the answer, so a count of 1
        // alone doesn't mean the sync is over. Waiting for lastSyncedAt as well lets a test copy
        // the state or move the clock without a late answer changing things under it.
        ASSERT_TRUE(waitFor([&] { return peeks().state().lastSyncedAt.has_value(); }));
    }
    QList<qint64> syncTimes() {
        QList<qint64> out;
        for (const auto& r : server().requests())
            if (r.toObject().value("path").toString() == kSync)
                out << qint64(r.toObject().value("timeMs").toDouble());
        return out;
    }
};

// Builds a state whose numbers tell their own index: hour h has 40 + h degrees and day d a high of
// 60 + d, so a test can see which rows were kept. The hours start at 07:05, which shows whether
// the minutes and the leading zero survive in the text.
HomeWeatherState weatherWith(int hours, int days, const QString& city) {
    HomeWeatherState state;
    HomeWeatherSnapshot now;
    now.temperatureF = 50.5;
    now.feelsLikeF = 47;
    now.weatherCode = 3;
    now.city = city;
    now.fetchedAt = QDateTime::currentDateTime();
    state.snapshot = now;
    for (int h = 0; h < hours; ++h)
        state.hourlyRestOfToday.append(
            {QDateTime(QDate(2025, 3, 7), QTime(7, 5), Qt::LocalTime).addSecs(3600 * h), 40.0 + h,
             39.0 + h, h % 3, std::nullopt});
    for (int d = 0; d < days; ++d)
        state.dailyForecast.append(
            {QDateTime(QDate(2025, 3, 7).addDays(d), QTime(0, 0), Qt::LocalTime), 61, 60.0 + d,
             40.0 + d, std::nullopt});
    return state;
}

}  // namespace

// The value is divided by 0.05, rounded and multiplied back: 47.4979 / 0.05 = 949.96, so step 950
// and 47.5. The pair 19.024 and 19.025 sits on both sides of a tie (380.48 and 380.5), and the tie
// goes up. Negative values go to the nearest step too: -0.026 is -0.52 steps, so -0.05.
TEST(PersonaLocationGrid, CoordinatesSnapToTheNearestTwentiethOfADegree) {
    const std::vector<std::pair<double, double>> cases{
        {47.4979, 47.5},    {19.0402, 19.05},  {19.024, 19.0}, {19.025, 19.05},
        {-33.8688, -33.85}, {151.2093, 151.2}, {0.0, 0.0},     {-0.026, -0.05}};
    for (const auto& [given, snapped] : cases) {
        SCOPED_TRACE(given);
        EXPECT_DOUBLE_EQ(coarseCoordinate(given), snapped);
    }
}

TEST_F(PersonaLocationTest, SyncsAtSignInThenEveryHalfHourOnTheGrid) {
    start();
    const QJsonObject body = lastRequest(server(), "POST", kSync).value("body").toObject();
    // The exact fix (47.4979, 19.0402) never leaves the device.
    EXPECT_EQ(body, QJsonObject({{"lat", 47.5}, {"lng", 19.05}}));
    // The persona's look asks for low accuracy with a time limit of its own; both are compared as
    // one recorded pair.
    EXPECT_EQ(location->positionRequests.last(),
              std::make_pair(LocationAccuracy::low, NivoraLocationPeekNotifier::kSyncFixLimitMs));
    EXPECT_EQ(peeks().state().placeLabel, QString("Budapest"));
    EXPECT_TRUE(peeks().syncLoopRunning());

    // The clock is virtual, the 50 ms wait is real: it gives a sync that fires a second too early
    // the time to reach the server before the count is checked.
    clock().advance(NivoraLocationPeekNotifier::kSyncIntervalMs - 1000);
    QTest::qWait(50);
    EXPECT_EQ(syncs(), 1);
    clock().advance(1000);
    ASSERT_TRUE(waitFor([&] { return syncs() == 2; }));
    // A third sync shows that the loop goes on after its first round.
    clock().advance(NivoraLocationPeekNotifier::kSyncIntervalMs);
    ASSERT_TRUE(waitFor([&] { return syncs() == 3; }));
}

TEST_F(PersonaLocationTest, AServerErrorIsRetriedOnceTwoSecondsLaterOthersAreNot) {
    start();
    // A failed sync must leave the whole state as it was, so the copy is taken before the first
    // failure.
    const auto before = peeks().state();
    // The second number is how many requests the server sees in all: the first try plus one retry
    // for 500 and 503, the first try alone for 404. The fault lasts for two requests, so the retry
    // fails as well, and a third try would show up in the count.
    for (const auto& [status, expected] :
         {std::pair{503, 2}, std::pair{500, 2}, std::pair{404, 1}}) {
        SCOPED_TRACE(status);
        server().control("clear-requests");
        server().control("fail-next", {{"path", kSync}, {"status", status}, {"count", 2}});
        // The sync loop's own timer may be running too, so only a rise above this number shows
        // that the retry's pause has been set.
        const int timersBefore = clock().activeTimerCount();
        auto syncing = peeks().syncLocationNow();
        ASSERT_TRUE(waitFor([&] { return syncs() == 1; }));
        // The server has the request; the client has its answer once the
        // pause before the retry is set. Time moved before that would leave
        // the pause waiting for a moment that never comes.
        if (expected == 2)
            ASSERT_TRUE(waitFor([&] { return clock().activeTimerCount() > timersBefore; }));
        // One millisecond short of the pause nothing may go out; the next advance(1) lets the
        // retry go.
        clock().advance(NivoraLocationPeekNotifier::kSyncRetryDelayMs - 1);
        QTest::qWait(50);
        EXPECT_EQ(syncs(), 1);
        clock().advance(1);
        awaitTask(std::move(syncing));
        EXPECT_EQ(syncs(), expected);
        EXPECT_EQ(peeks().state(), before);
        // The 404 case uses up only one of its two faults; the other must not be left for later
        // requests.
        server().control("clear-faults");
    }
}

TEST_F(PersonaLocationTest, SwitchingOffStopsTheLoopAndARefusedSwitchOffSendsNothing) {
    start();
    awaitTask(peeks().setEnabled(false));
    EXPECT_FALSE(peeks().syncLoopRunning());
    // Two intervals pass with the loop stopped, and then a sync is asked for directly: the switch
    // holds back both ways, and the count stays at the 1 from start().
    clock().advance(2 * NivoraLocationPeekNotifier::kSyncIntervalMs);
    awaitTask(peeks().syncLocationNow());
    QTest::qWait(50);
    EXPECT_EQ(syncs(), 1);

    // Switching on syncs at once and restarts the loop.
    awaitTask(peeks().setEnabled(true));
    // No waiting is needed here, because the task of setEnabled(true) ends only after its sync has
    // reached the server.
    EXPECT_EQ(syncs(), 2);
    EXPECT_TRUE(peeks().syncLoopRunning());

    // The server refuses the switch-off: its value ("on") comes back, but
    // the place the user asked to stop sharing is not sent on the way.
    server().control(
        "fail-next",
        {{"path", "/api/users/me/nivora-location"}, {"method", "PATCH"}, {"status", 500}});
    awaitTask(peeks().setEnabled(false));
    EXPECT_TRUE(peeks().state().enabled);
    EXPECT_TRUE(peeks().state().loaded);
    // One read belongs to the sign-in and the second fetches the server's value after the refusal.
    // The fault is limited to PATCH, so this read gets through.
    EXPECT_EQ(requestCount(server(), "GET", "/api/users/me/nivora-location"), 2);
    QTest::qWait(50);
    EXPECT_EQ(syncs(), 2);
}

TEST_F(PersonaLocationTest, NoSyncWithoutPermissionOrAfterSignOut) {
    location->permission = LocationPermission::permanentlyDenied;
    peeks();
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    // start() can't be used here: it waits for a first sync, which never comes without the
    // permission.
    ASSERT_TRUE(waitFor([&] { return peeks().state().loaded; }));
    awaitTask(peeks().syncLocationNow());
    EXPECT_EQ(syncs(), 0);

    // With the permission given, the sign-out is the only thing left that can hold the sync back.
    location->permission = LocationPermission::granted;
    awaitTask(anna->session().logout());
    EXPECT_FALSE(peeks().syncLoopRunning());
    awaitTask(peeks().syncLocationNow());
    EXPECT_EQ(syncs(), 0);
}

TEST_F(PersonaLocationTest, TheHistoryReadsEveryRowOrFailsWhole) {
    start();
    // Both rows get the same peekedAt, so the order checked below comes from the order in which
    // they were added, last one first.
    for (const char* purpose : {"weather", "avatar"})
        server().control("nivora-peek", {{"userId", demo::kAdminId},
                                         {"purpose", purpose},
                                         {"placeLabel", "Szeged"},
                                         {"peekedAt", "2026-12-14T11:00:00Z"}});
    auto history = awaitTask(peeks().fetchPeekHistory());
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].purpose, "avatar");  // the server's order: newest first
    EXPECT_EQ(history[1].placeLabel, "Szeged");
    EXPECT_EQ(history[1].peekedAt, QDateTime(QDate(2026, 12, 14), QTime(11, 0), Qt::UTC));

    const JsonNode noPurpose =
        JsonNode::fromQJson(QJsonObject{{"id", "p1"}, {"peekedAt", "2026-12-14T11:00:00Z"}});
    EXPECT_EQ(NivoraLocationPeekEntry::fromJson(noPurpose).purpose, "sync");
    EXPECT_EQ(NivoraLocationPeekEntry::fromJson(noPurpose).placeLabel, "");
    // The second row has no peekedAt. A missing purpose or place has a default, as shown above,
    // but a missing time makes the whole fetch fail instead of returning p1 alone.
    server().control(
        "fail-next",
        {{"path", "/api/users/me/nivora-location/peeks"},
         {"status", 200},
         {"body",
          QJsonObject{
              {"peeks", QJsonArray{QJsonObject{{"id", "p1"}, {"peekedAt", "2026-12-14T11:00:00Z"}},
                                   QJsonObject{{"id", "p2"}}}}}}});
    awaitFailure<std::runtime_error>(peeks().fetchPeekHistory());
}

TEST(PersonaWeatherBody, CarriesTwelveHoursFourDaysAndAPlaceOnlyWhenThereIsOne) {
    const JsonNode body = nivoraWeatherBody(weatherWith(20, 7, QStringLiteral(" Szeged ")));
    QStringList keys;
    // The keys are compared in the order they are written. A QJsonObject would sort them, so the
    // body is read as a JsonNode.
    for (const auto& [key, value] : body.members()) keys << key;
    EXPECT_EQ(keys,
              QStringList({"currentF", "feelsLikeF", "weatherCode", "city", "hourly", "daily"}));
    EXPECT_EQ(body.find(u"city")->toString(), "Szeged");
    // Twenty hours and seven days went in; the lists are cut to the first twelve and the first
    // four.
    ASSERT_EQ(body.find(u"hourly")->items().size(), 12);
    ASSERT_EQ(body.find(u"daily")->items().size(), 4);
    const JsonNode& hour = body.find(u"hourly")->items()[0];
    EXPECT_EQ(hour.find(u"hour")->toString(), "07:05");
    EXPECT_EQ(hour.find(u"tempF")->toNumber(), 40);
    const JsonNode& day = body.find(u"daily")->items()[0];
    EXPECT_EQ(day.find(u"date")->toString(), "2025-03-07");
    EXPECT_EQ(day.find(u"highF")->toNumber(), 60);

    // A city of blanks is empty once trimmed, and then the key is left out altogether rather than
    // sent as an empty text.
    EXPECT_FALSE(nivoraWeatherBody(weatherWith(2, 1, QStringLiteral("   "))).find(u"city"));
}

TEST_F(PersonaLocationTest, TheWeatherGoesOutOnlyWhileAllowedAndSignedIn) {
    const HomeWeatherState state = weatherWith(3, 2, QStringLiteral("Szeged"));
    // Signed out: nothing.
    awaitTask(syncHomeWeatherForNivora(&anna->container, state));
    start();
    awaitTask(syncHomeWeatherForNivora(&anna->container, state));
    // This also covers the signed-out call above: had it sent anything, the count would be 2.
    EXPECT_EQ(requestCount(server(), "POST", kPush), 1);
    EXPECT_EQ(lastRequest(server(), "POST", kPush)
                  .value("body")
                  .toObject()
                  .value("hourly")
                  .toArray()
                  .size(),
              3);
    // No weather: nothing.
    awaitTask(syncHomeWeatherForNivora(&anna->container, HomeWeatherState::unavailableState()));
    awaitTask(syncHomeWeatherForNivora(&anna->container, HomeWeatherState{}));
    // Switched off: nothing.
    awaitTask(peeks().setEnabled(false));
    // The same state went out before, so only the switch can be what stops it now.
    awaitTask(syncHomeWeatherForNivora(&anna->container, state));
    EXPECT_EQ(requestCount(server(), "POST", kPush), 1);
}
