// The home weather service against the dev server: position, place names
// from the two geocoding services (on the second origin), the forecast, the
// cache, the clock-aligned poll and its refresh rules. The program runs in
// Europe/Budapest; the virtual clock starts at 13:00 local time.
#include "core/base/async.h"
#include "core/base/prefs.h"
#include "core/weather/weather_cache.h"
#include "weather_fixture.h"

namespace {

// Wall-clock time in the process's own zone, so the hour written in a test is the local hour the
// schedule sees. Minutes default to 0, which puts the value exactly on the hour.
QDateTime localAt(int y, int mo, int d, int h, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Adds nothing to WeatherFixture; it gives this suite its own name, so the tests below share the
// fixture's client, virtual clock and dev server helpers.
class HomeWeatherTest : public WeatherFixture {};

}  // namespace

TEST(HomeWeatherSchedule, StepSlotAndNextSlotFollowTheLocalHour) {
    // Each pair sits on either side of a change of step: at 21:59 the step is still 600 s and at
    // 22:00 it is 1800 s; at 05:59 it is 3600 s and at 06:00 it is 600 s again. The hour that
    // starts a band belongs to it.
    EXPECT_EQ(HomeWeatherNotifier::pollIntervalSecondsAt(localAt(2025, 3, 7, 21, 59)), 600);
    EXPECT_EQ(HomeWeatherNotifier::pollIntervalSecondsAt(localAt(2025, 3, 7, 22, 0)), 1800);
    EXPECT_EQ(HomeWeatherNotifier::pollIntervalSecondsAt(localAt(2025, 3, 7, 5, 59)), 3600);
    EXPECT_EQ(HomeWeatherNotifier::pollIntervalSecondsAt(localAt(2025, 3, 7, 6, 0)), 600);

    // The key is the local time rounded down to the step in force. 9:47 on a ten-minute step gives
    // m40, 23:29 on a half-hour step gives m0, and 3:47 in the hourly band has no minute part at
    // all. Numbers are not zero-padded.
    EXPECT_EQ(HomeWeatherNotifier::pollSlotKey(localAt(2025, 3, 7, 9, 47)), "2025-3-7-h9-m40");
    EXPECT_EQ(HomeWeatherNotifier::pollSlotKey(localAt(2025, 3, 7, 3, 47)), "2025-3-7-h3");
    EXPECT_EQ(HomeWeatherNotifier::pollSlotKey(localAt(2025, 3, 7, 23, 29)), "2025-3-7-h23-m0");
    EXPECT_EQ(HomeWeatherNotifier::pollSlotKey(localAt(2025, 3, 7, 23, 30)), "2025-3-7-h23-m30");

    // Each pair is a time and the slot due after it. 23:40 has to roll over to midnight of the
    // next date, and 14:50, itself a slot, yields 15:00: a wait of zero there would make a poll
    // repeat in its own slot.
    const std::vector<std::pair<QDateTime, QDateTime>> next{
        {localAt(2025, 3, 7, 23, 10), localAt(2025, 3, 7, 23, 30)},
        {localAt(2025, 3, 7, 23, 40), localAt(2025, 3, 8, 0, 0)},
        {localAt(2025, 3, 7, 3, 20), localAt(2025, 3, 7, 4, 0)},
        {localAt(2025, 3, 7, 14, 55), localAt(2025, 3, 7, 15, 0)},
        {localAt(2025, 3, 7, 14, 50), localAt(2025, 3, 7, 15, 0)},
        {localAt(2025, 3, 7, 14, 0), localAt(2025, 3, 7, 14, 10)},
    };
    for (const auto& [now, due] : next) {
        SCOPED_TRACE(now.toString().toStdString());
        // Compared as a duration: from 23:10 to 23:30 is 1,200,000 ms.
        EXPECT_EQ(HomeWeatherNotifier::msUntilNextPollSlot(now), now.msecsTo(due));
    }
}

TEST_F(HomeWeatherTest, FirstLoadFetchesAtThePositionNamesThePlacePublishesAndCaches) {
    forecastFetchedNow();
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    const HomeWeatherState state = firstValue();
    // An ASSERT, because the lines below dereference the optional snapshot.
    ASSERT_TRUE(state.hasWeather());
    EXPECT_EQ(state.snapshot->city, QString("Szeged"));
    EXPECT_EQ(state.snapshot->countryCode, QString("HU"));
    EXPECT_EQ(state.snapshot->temperatureF, 51.5);
    EXPECT_FALSE(state.dailyForecast.isEmpty());
    EXPECT_LE(state.dailyForecast.size(), 7);

    // One long-limit fix with medium accuracy; the forecast at that place.
    ASSERT_EQ(weatherFixes().size(), 1);
    // The list holds the time limit each fix was asked with, so it checks both the number of fixes
    // and the limit chosen.
    EXPECT_EQ(weatherFixes()[0], HomeWeatherNotifier::kLongFixLimitMs);
    const auto queries = forecastQueries();
    ASSERT_EQ(queries.size(), 1);
    EXPECT_EQ(queries[0].queryItemValue("lat"), "47.4979");
    EXPECT_EQ(queries[0].queryItemValue("lon"), "19.0402");
    // The flags must be absent from the query, not merely false.
    EXPECT_FALSE(queries[0].hasQueryItem("include15min"));
    EXPECT_FALSE(queries[0].hasQueryItem("manual"));

    // The geocoding service answered the name and the country: no second
    // service, and nothing of the session reached it.
    const auto reverse = origin2("/v1/reverse");
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_FALSE(reverse.isEmpty());
    for (const QJsonObject& r : reverse) {
        EXPECT_TRUE(r.value("authorization").isNull());
        EXPECT_TRUE(r.value("cookie").isNull());
        EXPECT_TRUE(r.value("url").toString().contains("latitude=47.4979"));
        EXPECT_TRUE(r.value("url").toString().contains("language=en"));
        EXPECT_TRUE(r.value("url").toString().contains("count=5"));
    }
    // The two services are told apart by path on the shared origin: "/v1/reverse" is the first
    // one, "/reverse" the second.
    EXPECT_TRUE(origin2("/reverse").isEmpty());

    // Kept for the next start, with the place it was loaded for.
    const auto cached = loadWeatherCache(Prefs::instance());
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->lat, 47.4979);
    EXPECT_EQ(cached->lon, 19.0402);
    EXPECT_EQ(cached->accuracyM, 30);
    EXPECT_EQ(cached->city, QString("Szeged"));
    EXPECT_EQ(cached->state, state);

    // And handed to the persona.
    ASSERT_TRUE(waitFor([&] {
        // The load does not wait for this push, so the request may arrive after the first value is
        // published and has to be waited for.
        return requestCount(server(), "POST", "/api/users/me/nivora-location/weather") == 1;
    }));
    const QJsonObject pushed =
        lastRequest(server(), "POST", "/api/users/me/nivora-location/weather")
            .value("body")
            .toObject();
    EXPECT_EQ(pushed.value("city").toString(), "Szeged");
    EXPECT_EQ(pushed.value("currentF").toDouble(), 51.5);
}

TEST_F(HomeWeatherTest, PlaceNamesFallBackToTheSecondServiceInItsOrder) {
    // One scripted pair of answers and the names expected from it. The second service's answers
    // are keyed by zoom, and a zoom left out has no answer to give. An empty city or country means
    // the snapshot must carry none.
    struct Case {
        const char* name;
        QJsonValue openMeteo;
        QJsonObject nominatim;
        std::optional<QString> city;
        std::optional<QString> country;
        QStringList zooms;  // the second service's requests, in order
    };
    const QJsonObject failed{{"status", 500}};
    // In the first case zoom 13 gives "Municipality of Kos", which is cut to "Kos", so zoom 10 is
    // skipped; zoom 3 then gives " gr ", trimmed and upper-cased to "GR". In the second, the town
    // "Regional Unit of X" is passed over for the municipality. In the third, the first service's
    // admin2 and country code are enough, so the second service is not asked. In the last, all
    // three zooms are tried and the weather still loads, without names.
    const std::vector<Case> cases{
        {"first service down",
         failed,
         QJsonObject{
             {"13", QJsonObject{{"address", QJsonObject{{"village", "Municipality of Kos"}}}}},
             {"3", QJsonObject{{"address", QJsonObject{{"country_code", " gr "}}}}}},
         QString("Kos"),
         QString("GR"),
         {"13", "3"}},
        {"zoom 13 fails, zoom 10 names",
         QJsonObject{{"results", QJsonArray()}},
         QJsonObject{{"10", QJsonObject{{"address", QJsonObject{{"town", "Regional Unit of X"},
                                                                {"municipality", "Mórahalom"}}}}},
                     {"3", QJsonObject{{"address", QJsonObject{{"country_code", "hu"}}}}}},
         QString::fromUtf8("Mórahalom"),
         QString("HU"),
         {"13", "10", "3"}},
        {"a district only",
         QJsonObject{
             {"results", QJsonArray{QJsonObject{{"admin2", " Pest "}, {"country_code", "hu"}}}}},
         QJsonObject{},
         QString("Pest"),
         QString("HU"),
         {}},
        {"nothing anywhere", failed, QJsonObject{}, std::nullopt, std::nullopt, {"13", "10", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().control("reset");
        makeClient(std::nullopt, true);
        // A stored place would be reused together with its names, and the lookups under test would
        // not run. It must go before sign-in starts the load.
        Prefs::instance().remove(kWeatherCacheKey);
        forecastFetchedNow();
        // Scripted after the reset and before sign-in, so that the first load meets these answers.
        server().control("weather", {{"openMeteo", c.openMeteo}, {"nominatim", c.nominatim}});
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        const HomeWeatherState state = firstValue();
        ASSERT_TRUE(state.hasWeather());
        EXPECT_EQ(state.snapshot->city, c.city);
        EXPECT_EQ(state.snapshot->countryCode, c.country);
        QStringList zooms;
        for (const QJsonObject& r : origin2("/reverse")) {
            const QUrlQuery q(QUrl(r.value("url").toString()).query());
            // Collected in the order the server recorded the requests, so the comparison below
            // checks the sequence as well as the set.
            zooms << q.queryItemValue("zoom");
            EXPECT_EQ(r.value("userAgent").toString(), "Quillo/1.0 (home weather)");
            EXPECT_TRUE(r.value("authorization").isNull());
            EXPECT_TRUE(r.value("cookie").isNull());
            EXPECT_EQ(q.queryItemValue("accept-language"), "en");
            EXPECT_EQ(q.queryItemValue("addressdetails"), "1");
        }
        EXPECT_EQ(zooms, c.zooms);
        // Drops this case's requests so the next case's zoom list starts empty.
        server().control("clear-origin2-requests");
    }
}

TEST_F(HomeWeatherTest, ARestartInTheSameSlotShowsTheCacheAndAStaleOneReloadsWithoutAFix) {
    forecastFetchedNow();
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    const HomeWeatherState first = firstValue();
    ASSERT_TRUE(first.hasWeather());

    // Same slot (13:05 local): the cache at once, nothing asked.
    makeClient(clock().now().addSecs(5 * 60));
    server().control("clear-requests");
    server().control("clear-origin2-requests");
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    // There is no wait for a first value here: the cached one must already be in place when
    // sign-in returns.
    EXPECT_FALSE(weather().state().isLoading());
    EXPECT_EQ(weather().state().value, first);
    EXPECT_TRUE(weatherFixes().isEmpty());
    EXPECT_TRUE(forecastQueries().isEmpty());

    // An hour on: a load at the stored place, without a new fix or names.
    makeClient(clock().now().addSecs(3600));
    server().control("clear-requests");
    forecastFetchedNow();
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    const HomeWeatherState reloaded = firstValue();
    ASSERT_TRUE(reloaded.hasWeather());
    EXPECT_TRUE(weatherFixes().isEmpty());
    ASSERT_EQ(forecastQueries().size(), 1);
    EXPECT_EQ(forecastQueries()[0].queryItemValue("lat"), "47.4979");
    EXPECT_EQ(reloaded.snapshot->city, QString("Szeged"));
    // This log was last cleared before the previous restart, so the check covers both restarts.
    EXPECT_TRUE(origin2("/v1/reverse").isEmpty());
}

TEST_F(HomeWeatherTest, ADaysPollsFollowTheStepOfEachHour) {
    forecastFetchedNow();
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    ASSERT_TRUE(firstValue().hasWeather());
    // From 13:00 local through to 13:00 the next day.
    QStringList polledAt;
    // The last poll lands exactly on this time, so 13:00 of the next day is part of the expected
    // list.
    const QDateTime end = clock().now().addDays(1);
    while (clock().now() < end) {
        const int before = forecastQueries().size();
        // Jumps straight to the next slot, so each turn of the loop must produce exactly one more
        // request.
        clock().advance(HomeWeatherNotifier::msUntilNextPollSlot(clock().now()));
        // Waiting for the refresh to end matters as much as the count: a poll that came due during
        // a running refresh would be dropped.
        ASSERT_TRUE(waitFor(
            [&] { return forecastQueries().size() == before + 1 && !weather().isRefreshing(); }));
        polledAt << clock().now().toLocalTime().toString("HH:mm");
    }
    // 13:10 … 21:50 every 10 minutes, 22:00 … 23:30 every 30, 00:00 … 05:00
    // hourly, 06:00 … 13:00 every 10 again.
    QStringList expected;
    // Counts in minutes since midnight: 790 is 13:10 and the last value below 1320 is 1310, or
    // 21:50. It starts at 13:10 because the first load already covered 13:00.
    for (int m = 13 * 60 + 10; m < 22 * 60; m += 10)
        expected << QTime(m / 60, m % 60).toString("HH:mm");
    for (int m = 22 * 60; m < 24 * 60; m += 30) expected << QTime(m / 60, m % 60).toString("HH:mm");
    for (int h = 0; h < 6; ++h) expected << QTime(h, 0).toString("HH:mm");
    // The upper bound is included here, unlike in the loops above, to take in the closing 13:00
    // poll.
    for (int m = 6 * 60; m <= 13 * 60; m += 10) expected << QTime(m / 60, m % 60).toString("HH:mm");
    EXPECT_EQ(polledAt, expected);
    // Plain polls: no new fix, no quarter hours, not manual.
    EXPECT_EQ(weatherFixes().size(), 1);
    for (const QUrlQuery& q : forecastQueries()) EXPECT_FALSE(q.hasQueryItem("include15min"));
}

TEST_F(HomeWeatherTest, AFailedRefreshKeepsTheWeatherShown) {
    forecastFetchedNow();
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    const HomeWeatherState shown = firstValue();
    ASSERT_TRUE(shown.hasWeather());

    // The first kind of failure is an error status; the one further down is an answer whose body
    // is bad. Both must leave the state equal to what was shown.
    server().control("fail-next", {{"path", "/api/weather/forecast"}, {"status", 503}});
    awaitTask(weather().refresh(false));
    EXPECT_EQ(weather().state().value, shown);

    server().control("weather", {{"forecast", QJsonObject{{"badBody", true}}}});
    awaitTask(weather().refresh(true));
    EXPECT_EQ(weather().state().value, shown);
    // The stored copy must survive too, otherwise the next start would lose the last good weather.
    EXPECT_EQ(loadWeatherCache(Prefs::instance())->state, shown);
}

TEST_F(HomeWeatherTest, RefusedPermissionGivesNoWeatherAndStoresNothing) {
    // Each row holds the permission at the start, the answer the user would give, and how often
    // the user may be asked. A permanent refusal is not asked about again, even though the first
    // row's answer would have been a grant.
    for (const auto& [given, answer, asked] :
         {std::tuple{LocationPermission::permanentlyDenied, LocationPermission::granted, 0},
          std::tuple{LocationPermission::denied, LocationPermission::denied, 1},
          std::tuple{LocationPermission::denied, LocationPermission::permanentlyDenied, 1}}) {
        server().control("reset");
        makeClient(std::nullopt, true);
        location->permission = given;
        location->answerWhenAsked = answer;
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
        // A refusal still produces a value, marked unavailable, so a listener is not left in the
        // loading state.
        const HomeWeatherState state = firstValue();
        EXPECT_TRUE(state.unavailable);
        EXPECT_FALSE(state.snapshot);
        EXPECT_EQ(location->permissionRequests, asked);
        EXPECT_TRUE(weatherFixes().isEmpty());
        EXPECT_TRUE(forecastQueries().isEmpty());
        EXPECT_FALSE(Prefs::instance().contains(kWeatherCacheKey));
    }
}

TEST_F(HomeWeatherTest, RefreshesDuringARefreshAreDroppedButOneQuarterHourRequestFollows) {
    forecastFetchedNow();
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    ASSERT_TRUE(firstValue().hasWeather());
    server().control("clear-requests");
    // Holds the first answer back for 400 ms so that the three calls below fall inside the running
    // refresh.
    server().control("delay-next", {{"path", "/api/weather/forecast"}, {"ms", 400}});
    auto running = weather().refresh(false);
    // Checked before anything is awaited: the refresh must count as running as soon as it is
    // called, or the next calls would not be recognised as overlapping.
    EXPECT_TRUE(weather().isRefreshing());
    fireAndForget(weather().refresh(false), QStringLiteral("dropped"));
    fireAndForget(weather().refresh(false, true), QStringLiteral("remembered"));
    // A second quarter-hour request joins the one already remembered, so four calls come to two
    // forecasts: the running one and one follow-up.
    fireAndForget(weather().refresh(false, true), QStringLiteral("remembered once"));
    awaitTask(std::move(running));
    ASSERT_TRUE(
        waitFor([&] { return forecastQueries().size() == 2 && !weather().isRefreshing(); }));
    // Leaves time for a surplus third request to show up before the count is checked again.
    QTest::qWait(100);
    const auto queries = forecastQueries();
    ASSERT_EQ(queries.size(), 2);
    EXPECT_FALSE(queries[0].hasQueryItem("include15min"));
    EXPECT_EQ(queries[1].queryItemValue("include15min"), "true");
    EXPECT_FALSE(weather().state().value->quarterHourly.isEmpty());

    // The weather screen's own refresh: a new fix, quarter hours, manual.
    awaitTask(weather().refreshForWeatherScreen());
    const auto last = forecastQueries().last();
    EXPECT_EQ(last.queryItemValue("manual"), "true");
    EXPECT_EQ(last.queryItemValue("include15min"), "true");
    // One fix from the first load and one from this refresh; the refreshes in between took none.
    EXPECT_EQ(weatherFixes().size(), 2);
}

TEST_F(HomeWeatherTest, AMoveOfMoreThanTheGridForgetsThePlaceWhenLookupsFail) {
    forecastFetchedNow();
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    ASSERT_TRUE(firstValue().hasWeather());
    // With both services failing from here on, a name in the state can only be one carried over
    // from before.
    server().control("weather",
                     {{"openMeteo", QJsonObject{{"status", 500}}}, {"nominatim", QJsonObject{}}});

    location->fix->latitude += 0.04;  // nearby: the old names stand
    // Passing true takes a new fix, which is how the changed position reaches the notifier.
    awaitTask(weather().refresh(true));
    EXPECT_EQ(weather().state().value->snapshot->city, QString("Szeged"));
    EXPECT_EQ(weather().state().value->snapshot->countryCode, QString("HU"));

    // The first move was 0.04 degrees and this one is 0.06, so the limit under test lies between
    // the two. Past it the country is dropped along with the city.
    location->fix->longitude += 0.06;  // elsewhere: no names rather than wrong ones
    awaitTask(weather().refresh(true));
    EXPECT_FALSE(weather().state().value->snapshot->city);
    EXPECT_FALSE(weather().state().value->snapshot->countryCode);

    // A coarse fix is not named, but its country is.
    server().control(
        "weather",
        {{"openMeteo", QJsonObject{{"results", QJsonArray{QJsonObject{{"name", "Szeged"},
                                                                      {"feature_code", "PPLA"},
                                                                      {"country_code", "hu"}}}}}}});
    // The service does offer "Szeged", but a fix good only to 9000 m cannot tell which town it is
    // in, so just the country code is taken from the answer.
    location->fix->accuracyM = 9000;
    awaitTask(weather().refresh(true));
    EXPECT_FALSE(weather().state().value->snapshot->city);
    EXPECT_EQ(weather().state().value->snapshot->countryCode, QString("HU"));
}
