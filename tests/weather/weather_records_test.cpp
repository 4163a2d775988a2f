// The weather's pure parts: the server's forecast body, the cache entry, the
// condition of a code, its label, icon and colour, the view records and the
// one-minute day and night tick. The program runs in Europe/Budapest (UTC+1
// in winter, UTC+2 in summer).
#include "core/base/prefs.h"
#include "core/weather/home_weather_ui.h"
#include "core/weather/weather_cache.h"
#include "core/weather/weather_condition.h"
#include "core/weather/weather_daytime.h"
#include "core/weather/weather_ui_adapter.h"
#include "fake_clock.h"
#include "l10n/app_localizations.h"
#include "models/json/json_text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Built in the process's own time zone, so values compared with it depend on the zone the program
// runs in: 11:00 here is the same instant as 10:00 UTC on a March day before summer time begins.
QDateTime localTime(int y, int mo, int d, int h, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}
// Names an instant independently of the local zone. QDateTime compares instants, so this can be
// checked against a parsed value that is held in local time.
QDateTime utcAt(int y, int mo, int d, int h, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

JsonNode json(const char* text) {
    return parseJsonText(QByteArray(text));
}

// One body shared by the parser, cache and adapter tests, so a change here moves the expected
// values in all of them. It mixes good and bad elements on purpose: the third hour has an
// unreadable time, the fourth lacks "feelsLikeF", the fifth is a string and "hourlyNext24" is an
// object. Both numeric codes and probabilities include fractions, to show how they become
// integers.
const char* kFullBody = R"({
  "snapshot": {"temperatureF": 51.5, "feelsLikeF": 48, "fetchedAt": "2025-03-07T09:05:00Z",
               "weatherCode": 61.7, "humidity": 80, "windSpeed": 12.5, "pressure": 1012,
               "isDay": true},
  "source": "openweathermap",
  "manualRefreshAllowedAt": "2025-03-07T09:20:00Z",
  "hourlyRestOfToday": [
    {"time": "2025-03-07T10:00:00Z", "temperatureF": 52, "feelsLikeF": 50, "weatherCode": 3},
    {"time": "2025-03-07T11:00:00", "temperatureF": 53, "feelsLikeF": 51, "isDay": false},
    {"time": "not a time", "temperatureF": 1, "feelsLikeF": 1},
    {"time": "2025-03-07T12:00:00Z", "temperatureF": 54},
    "not an object"
  ],
  "hourlyNext24": {"not": "a list"},
  "dailyForecast": [
    {"date": "2025-03-07T23:30:00Z", "highF": 60, "lowF": 40, "weatherCode": 2,
     "precipitationProbability": 35.9},
    {"date": "2025-03-08", "highF": 61, "lowF": 41}
  ],
  "quarterHourly": [
    {"time": "2025-03-07T09:15:00Z", "temperatureF": 51.6, "feelsLikeF": 48.1, "weatherCode": 61,
     "isDay": true}
  ]
})";

}  // namespace

TEST(WeatherForecastBody, ReadsEveryPartAndSkipsBadElements) {
    // The reading time lies years after the body's own "fetchedAt", so a parser that stamped the
    // snapshot with it in spite of that field would fail the check below.
    const auto forecast = parseServerForecast(json(kFullBody), utcAt(2030, 1, 1, 0));
    ASSERT_TRUE(forecast);
    const HomeWeatherSnapshot& now = forecast->current;
    EXPECT_EQ(now.temperatureF, 51.5);
    EXPECT_EQ(now.feelsLikeF, 48);
    EXPECT_EQ(now.weatherCode, 61);  // truncated
    EXPECT_EQ(now.humidity, 80);
    EXPECT_EQ(now.windSpeed, 12.5);
    EXPECT_EQ(now.pressure, 1012);
    EXPECT_EQ(now.isDay, true);
    EXPECT_EQ(now.fetchedAt, utcAt(2025, 3, 7, 9, 5));
    // The comparison above holds for the same instant in either time spec, so the conversion to
    // local time needs its own check.
    EXPECT_EQ(now.fetchedAt.timeSpec(), Qt::LocalTime);
    // The forecast body carries no place. The city and country are set on the snapshot separately,
    // as fullState does below.
    EXPECT_FALSE(now.city.has_value());
    EXPECT_EQ(forecast->source, WeatherSource::openweathermap);
    EXPECT_EQ(forecast->manualRefreshAllowedAt, utcAt(2025, 3, 7, 9, 20));

    // A time with the UTC designator is that instant in local time; one
    // without a zone is the local clock time as written.
    ASSERT_EQ(forecast->hourlyRestOfToday.size(), 2);
    // Both surviving hours land on 11:00 by different routes: 10:00 with the designator gains one
    // hour in winter, while 11:00 without one is kept as written. Of the five elements only these
    // two pass, in their original order.
    EXPECT_EQ(forecast->hourlyRestOfToday[0].time, localTime(2025, 3, 7, 11));
    EXPECT_EQ(forecast->hourlyRestOfToday[0].weatherCode, 3);
    EXPECT_FALSE(forecast->hourlyRestOfToday[0].isDay.has_value());
    EXPECT_EQ(forecast->hourlyRestOfToday[1].time, localTime(2025, 3, 7, 11));
    // A missing code reads as 0, which is also the code for a clear sky, whereas a missing "isDay"
    // stays empty and can be told apart from false.
    EXPECT_EQ(forecast->hourlyRestOfToday[1].weatherCode, 0);
    EXPECT_EQ(forecast->hourlyRestOfToday[1].isDay, false);
    // A list of the wrong type counts as empty and leaves the rest of the forecast usable, unlike
    // a snapshot of the wrong type.
    EXPECT_TRUE(forecast->hourlyNext24.isEmpty());

    // The day is the date as written, at local midnight, whatever the zone.
    ASSERT_EQ(forecast->dailyForecast.size(), 2);
    // 23:30 UTC on the 7th is already 00:30 on the 8th in local time. Converting before taking the
    // date would move this day forward and make it collide with the next element.
    EXPECT_EQ(forecast->dailyForecast[0].date, localTime(2025, 3, 7, 0));
    // 35.9 is cut down to 35, not rounded to 36.
    EXPECT_EQ(forecast->dailyForecast[0].precipitationProbability, 35);
    EXPECT_EQ(forecast->dailyForecast[1].date, localTime(2025, 3, 8, 0));
    EXPECT_FALSE(forecast->dailyForecast[1].precipitationProbability.has_value());
    ASSERT_EQ(forecast->quarterHourly.size(), 1);
    EXPECT_EQ(forecast->quarterHourly[0].isDay, true);
}

TEST(WeatherForecastBody, UnusableOrOddBodies) {
    const QDateTime readAt = utcAt(2026, 12, 14, 12);
    // Without "feelsLikeF" the whole body is unusable, lists or not.
    EXPECT_FALSE(parseServerForecast(
        json(R"({"snapshot": {"temperatureF": 50}, "dailyForecast": [{"date": "2025-03-07",
             "highF": 1, "lowF": 0}]})"),
        readAt));
    // A snapshot that is no object, a root that is no object and a required temperature given as
    // text all return an empty result. None of them throws, in contrast to the wrongly typed
    // optional fields at the end of this test.
    EXPECT_FALSE(parseServerForecast(json(R"({"snapshot": "sunny"})"), readAt));
    EXPECT_FALSE(parseServerForecast(json(R"([1, 2])"), readAt));
    EXPECT_FALSE(parseServerForecast(
        json(R"({"snapshot": {"temperatureF": "50", "feelsLikeF": 1}})"), readAt));

    // Without "fetchedAt" the snapshot is stamped with the time of reading.
    const auto stamped = parseServerForecast(
        json(R"({"snapshot": {"temperatureF": 50, "feelsLikeF": 49}})"), readAt);
    ASSERT_TRUE(stamped);
    EXPECT_EQ(stamped->current.fetchedAt, readAt);
    EXPECT_EQ(stamped->current.weatherCode, 0);
    // Without a "source" the first service is assumed, and an unknown spelling falls back to it in
    // the same way.
    EXPECT_EQ(stamped->source, WeatherSource::openmeteo);
    EXPECT_FALSE(stamped->manualRefreshAllowedAt.has_value());

    // Only the exact name picks the second source.
    const auto cased = parseServerForecast(
        json(R"({"snapshot": {"temperatureF": 50, "feelsLikeF": 49}, "source": "OpenWeatherMap"})"),
        readAt);
    ASSERT_TRUE(cased);
    EXPECT_EQ(cased->source, WeatherSource::openmeteo);

    // A field of the wrong type is an error, not a guess.
    for (const char* wrong :
         {R"({"snapshot": {"temperatureF": 50, "feelsLikeF": 49, "humidity": "80"}})",
          R"({"snapshot": {"temperatureF": 50, "feelsLikeF": 49}, "source": 7})",
          R"({"snapshot": {"temperatureF": 50, "feelsLikeF": 49, "weatherCode": "3"}})"}) {
        SCOPED_TRACE(wrong);
        // A caller has to handle two kinds of failure: an empty result when the required snapshot
        // values are unusable, and this exception when another field is present with the wrong
        // type. Text in "temperatureF" gives the first, text in "humidity" the second.
        EXPECT_THROW(parseServerForecast(json(wrong), readAt), WeatherFormatError);
    }
}

TEST(WeatherForecastBody, TheServerGivesAtMostSevenDaysTheCacheKeepsAll) {
    QByteArray days;
    // Builds ten list elements, with a comma before each but the first and the day padded to two
    // digits. The high is 50 plus the day number, so a value tells which day it belongs to.
    for (int i = 1; i <= 10; ++i)
        days += QString(R"(%1{"date": "2025-03-%2", "highF": %3, "lowF": 1})")
                    .arg(i == 1 ? "" : ",")
                    .arg(i, 2, 10, QChar('0'))
                    .arg(50 + i)
                    .toUtf8();
    const auto forecast = parseServerForecast(
        parseJsonText(R"({"snapshot": {"temperatureF": 50, "feelsLikeF": 49}, "dailyForecast": [)" +
                      days + "]}"),
        utcAt(2025, 3, 1, 0));
    ASSERT_TRUE(forecast);
    ASSERT_EQ(forecast->dailyForecast.size(), 7);
    // The seventh day has the high 50 + 7 = 57, so the first seven days are kept and the tail is
    // dropped.
    EXPECT_EQ(forecast->dailyForecast.last().highF, 57);

    const JsonNode list = parseJsonText("[" + days + "]");
    // The same ten elements pass through the list parser uncut, so the limit of seven belongs to
    // parseServerForecast and not to the shared parsing of days.
    EXPECT_EQ(parseDailyList(&list).size(), 10);
}

class WeatherCacheTest : public ::testing::Test {
protected:
    // Declared before prefs because members are destroyed in reverse order: the store goes first
    // and the directory holding its file is removed after it.
    QTemporaryDir dir;
    std::unique_ptr<Prefs> prefs;
    void SetUp() override { prefs = std::make_unique<Prefs>(dir.filePath("prefs.ini")); }

    // A state in which every saved part has content, so a field lost in the round trip shows up as
    // a difference. The body's own "hourlyNext24" parses to an empty list, so the hours of today
    // stand in for it, and the place is added by hand.
    static HomeWeatherState fullState() {
        auto forecast = parseServerForecast(json(kFullBody), utcAt(2030, 1, 1, 0));
        HomeWeatherState state;
        state.snapshot = forecast->current;
        state.snapshot->city = QStringLiteral("Szeged");
        state.snapshot->countryCode = QStringLiteral("HU");
        state.hourlyRestOfToday = forecast->hourlyRestOfToday;
        state.hourlyNext24 = forecast->hourlyRestOfToday;
        state.dailyForecast = forecast->dailyForecast;
        state.quarterHourly = forecast->quarterHourly;
        state.source = forecast->source;
        state.manualRefreshAllowedAt = forecast->manualRefreshAllowedAt;
        return state;
    }
};

TEST_F(WeatherCacheTest, SavedAndLoadedAgainGivesTheSameWeather) {
    const HomeWeatherState state = fullState();
    saveWeatherCache(*prefs, QStringLiteral("Szeged"), QStringLiteral("HU"), state, 35, 46.25,
                     20.15);
    // Read through a second Prefs over the same path, so the entry cannot come from anything held
    // only in the object that wrote it.
    const auto entry = loadWeatherCache(Prefs(dir.filePath("prefs.ini")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, state);
    EXPECT_FALSE(entry->state.unavailable);
    EXPECT_EQ(entry->state.snapshot->fetchedAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(entry->state.quarterHourly[0].isDay, true);
    // The entry's time is that of the snapshot, 09:05 UTC, and not the moment of saving. The age
    // of cached weather therefore counts from when it was fetched.
    EXPECT_EQ(entry->fetchedAt, utcAt(2025, 3, 7, 9, 5));
    EXPECT_EQ(entry->lat, 46.25);
    EXPECT_EQ(entry->lon, 20.15);
    EXPECT_EQ(entry->accuracyM, 35);
    EXPECT_EQ(entry->city, QString("Szeged"));
    EXPECT_EQ(entry->countryCode, QString("HU"));
}

TEST_F(WeatherCacheTest, TheEntryKeepsItsKeysInOrderAndWritesNoEmptyPlace) {
    // The missing city leaves its key out altogether, while an accuracy of 0 is still written.
    const QByteArray text =
        encodeWeatherCache(std::nullopt, QStringLiteral("HU"), fullState(), 0, 46.25, 20.15);
    // Read with JsonNode because its members keep the order of the text. QJsonObject sorts its
    // keys and would hide a change of order.
    const JsonNode root = parseJsonText(text);
    QStringList keys;
    for (const auto& [key, value] : root.members()) keys << key;
    EXPECT_EQ(keys, QStringList({"fetchedAt", "lat", "lon", "accuracyM", "countryCode", "state"}));
    // The instant is written in UTC with milliseconds, although the snapshot holds it in local
    // time.
    EXPECT_EQ(root.find(u"fetchedAt")->toString(), "2025-03-07T09:05:00.000Z");
    QStringList stateKeys;
    for (const auto& [key, value] : root.find(u"state")->members()) stateKeys << key;
    EXPECT_EQ(stateKeys,
              QStringList({"source", "manualRefreshAllowedAt", "snapshot", "hourlyRestOfToday",
                           "hourlyNext24", "dailyForecast", "quarterHourly"}));
    // The day as local midnight without a zone; codes as integers.
    const JsonNode& day = root.find(u"state")->find(u"dailyForecast")->items()[0];
    EXPECT_TRUE(day.find(u"date")->toString().startsWith("2025-03-07T00:00:00"));
    EXPECT_TRUE(day.find(u"weatherCode")->isInteger());
}

TEST_F(WeatherCacheTest, NoWeatherWritesNothingAndDamagedEntriesReadAsNothing) {
    // Saving an unavailable state leaves the key absent, so a later load finds nothing rather than
    // an entry without weather.
    saveWeatherCache(*prefs, QStringLiteral("X"), std::nullopt,
                     HomeWeatherState::unavailableState(), 1, 2, 3);
    EXPECT_FALSE(prefs->contains(kWeatherCacheKey));
    EXPECT_FALSE(loadWeatherCache(*prefs));

    const QByteArray good =
        encodeWeatherCache(std::nullopt, std::nullopt, fullState(), 0, 46.25, 20.15);
    // The unchanged entry must decode first. Otherwise the altered entries below could be refused
    // for a reason other than their own change.
    ASSERT_TRUE(decodeWeatherCache(good));
    QJsonObject base = QJsonDocument::fromJson(good).object();
    // Each variant starts from a fresh copy of the good entry, so every case carries exactly one
    // defect.
    const auto variant = [&](const std::function<void(QJsonObject&)>& change) {
        QJsonObject copy = base;
        change(copy);
        return QJsonDocument(copy).toJson();
    };
    // The inner object is a copy too, so it has to be put back under "state" by the variant that
    // uses it.
    QJsonObject noSnapshot = base.value("state").toObject();
    noSnapshot.remove("snapshot");
    // One unusable required part discards the whole entry: a latitude given as text, a missing
    // longitude, an unreadable time or a state without a snapshot. Decoding reports this with an
    // empty result, so the caller needs no exception handling here.
    for (const QByteArray& bad : {
             QByteArray(),
             QByteArray("not json"),
             QByteArray("[1]"),
             variant([](QJsonObject& o) { o.insert("lat", "46.25"); }),
             variant([](QJsonObject& o) { o.remove("lon"); }),
             variant([](QJsonObject& o) { o.insert("fetchedAt", "yesterday"); }),
             variant([&](QJsonObject& o) { o.insert("state", noSnapshot); }),
         }) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(decodeWeatherCache(bad));
    }
}

TEST(WeatherCondition, CodesMapToTheirCategory) {
    // The mapping goes by listed codes and not by ranges: 53 is drizzle, yet 56 and 57 are
    // unknown, and so is 85 although 77 is snow. Negative codes and those past the table are
    // unknown as well.
    const std::vector<std::pair<int, WeatherCondition>> table{
        {0, WeatherCondition::clearSky},      {1, WeatherCondition::mainlyClear},
        {2, WeatherCondition::partlyCloudy},  {3, WeatherCondition::overcast},
        {45, WeatherCondition::fog},          {48, WeatherCondition::fog},
        {53, WeatherCondition::drizzle},      {56, WeatherCondition::unknown},
        {57, WeatherCondition::unknown},      {63, WeatherCondition::rain},
        {66, WeatherCondition::unknown},      {77, WeatherCondition::snow},
        {81, WeatherCondition::rainShowers},  {85, WeatherCondition::unknown},
        {96, WeatherCondition::thunderstorm}, {100, WeatherCondition::unknown},
        {-1, WeatherCondition::unknown},
    };
    for (const auto& [code, condition] : table) {
        SCOPED_TRACE(code);
        EXPECT_EQ(weatherConditionFromCode(code), condition);
    }
}

TEST(WeatherCondition, DaylightFollowsTheLocalClockOnlyForClearSkies) {
    // Code 3 counts as daylight even at midnight, because the clock matters only for codes 0 and
    // 1. For those the day runs from 05:00 up to but not including 22:00, as the next checks show
    // from both sides of each limit.
    EXPECT_TRUE(weatherIsDaylight(3, localTime(2025, 3, 7, 0)));
    EXPECT_FALSE(weatherIsDaylight(1, localTime(2025, 3, 7, 22)));
    EXPECT_TRUE(weatherIsDaylight(1, localTime(2025, 3, 7, 21, 59)));
    EXPECT_FALSE(weatherIsDaylight(0, localTime(2025, 3, 7, 4, 59)));
    EXPECT_TRUE(weatherIsDaylight(0, localTime(2025, 3, 7, 5)));
    // A UTC time is judged by its local hour: 04:30 UTC is 05:30 here.
    EXPECT_TRUE(weatherIsDaylightClock(utcAt(2025, 3, 7, 4, 30)));
}

TEST(WeatherCondition, LabelIconAndColourByCodeAndHour) {
    AppLocalizationsEn en;
    AppLocalizationsHu hu;
    struct Row {
        int code;
        QDateTime at;
        const char* english;
        const char* hungarian;
        WeatherIcon icon;
        QRgb colour;
    };
    const QDateTime day = localTime(2025, 3, 7, 12);
    // Labels and icons cover codes that weatherConditionFromCode calls unknown: 57 is still
    // drizzly here, 58 rainy and -5 partly cloudy. The two functions must not be swapped for one
    // another. The hour changes only the rows with code 0 or 1, so code 2 at 23:00 keeps its
    // cloud. Colours are opaque, with FF as the leading alpha byte.
    const std::vector<Row> rows{
        {0, localTime(2025, 3, 7, 5), "Sunny", "Napos", WeatherIcon::sun, 0xFFF59E0B},
        {0, localTime(2025, 3, 7, 23), "Clear night", "Tiszta éjszaka", WeatherIcon::moon,
         0xFF94A3B8},
        {1, day, "Mostly clear", "Többnyire tiszta", WeatherIcon::sun, 0xFF60A5FA},
        {1, localTime(2025, 3, 7, 2), "Clear night", "Tiszta éjszaka", WeatherIcon::moon,
         0xFF94A3B8},
        {2, localTime(2025, 3, 7, 23), "Partly cloudy", "Részben felhős", WeatherIcon::cloud,
         0xFF60A5FA},
        {-5, day, "Partly cloudy", "Részben felhős", WeatherIcon::cloud, 0xFF60A5FA},
        {4, day, "Foggy", "Ködös", WeatherIcon::fog, 0xFF94A3B8},
        {57, day, "Drizzly", "Szitáló eső", WeatherIcon::grain, 0xFF3B82F6},
        {58, day, "Rainy", "Esős", WeatherIcon::drop, 0xFF3B82F6},
        {77, day, "Snowy", "Havas", WeatherIcon::snowflake, 0xFF93C5FD},
        {82, day, "Showers", "Zápor", WeatherIcon::grain, 0xFF6366F1},
        {96, day, "Stormy", "Viharos", WeatherIcon::thunderstorm, 0xFF6366F1},
        {100, day, "Cloudy", "Felhős", WeatherIcon::plainCloud, 0xFF9CA3AF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString("%1 at %2").arg(row.code).arg(row.at.toString()).toStdString());
        EXPECT_EQ(homeWeatherLabel(en, row.code, row.at), QString::fromUtf8(row.english));
        EXPECT_EQ(homeWeatherLabel(hu, row.code, row.at), QString::fromUtf8(row.hungarian));
        EXPECT_EQ(homeWeatherIcon(row.code, row.at), row.icon);
        EXPECT_EQ(homeWeatherIconColor(row.code, row.at), row.colour);
    }
}

TEST(WeatherViewAdapter, EffectStrengthAndViewRecords) {
    // Each row is code, wind and strength. The rain rows grow with the wind, from 0.3 at 10
    // through 0.8 at 40 to 1.0 at 80, while the others show fog, drizzle, snow and thunder with a
    // strength even in still air. A clear sky stays at 0 in a wind of 90, as does the unknown code
    // 57.
    const std::vector<std::tuple<int, double, double>> strengths{
        {61, 10, 0.3}, {63, 40, 0.8}, {81, 80, 1.0}, {45, 0, 0.5}, {53, 0, 0.4},
        {71, 0, 0.7},  {95, 0, 0.9},  {0, 90, 0.0},  {57, 0, 0.0},
    };
    for (const auto& [code, wind, strength] : strengths) {
        SCOPED_TRACE(code);
        CurrentWeather current;
        current.weatherCode = code;
        current.windSpeed = wind;
        EXPECT_DOUBLE_EQ(weatherEffectIntensity(current), strength);
    }

    HomeWeatherSnapshot snapshot;
    snapshot.temperatureF = 40;
    snapshot.weatherCode = 0;
    snapshot.windSpeed = 7;
    snapshot.isDay = true;  // the server's flag does not decide
    snapshot.city = QStringLiteral("   ");
    // The time passed in decides: code 0 at 23:00 is night, although the snapshot says day.
    const CurrentWeather atNight = currentWeatherFromSnapshot(snapshot, localTime(2025, 3, 7, 23));
    EXPECT_FALSE(atNight.isDay);
    EXPECT_EQ(atNight.windSpeed, 7);
    EXPECT_EQ(atNight.condition(), WeatherCondition::clearSky);
    // A city of blanks only counts as missing and gives the placeholder, just as the unset country
    // gives "XX". Real names are trimmed, as the next checks show.
    EXPECT_EQ(locationLabelFromSnapshot(snapshot), "...");
    EXPECT_EQ(countryCodeFromSnapshot(snapshot), "XX");
    snapshot.city = QStringLiteral(" Pécs ");
    snapshot.countryCode = QStringLiteral(" HU");
    EXPECT_EQ(locationLabelFromSnapshot(snapshot), QString::fromUtf8("Pécs"));
    EXPECT_EQ(countryCodeFromSnapshot(snapshot), "HU");

    const auto forecast = parseServerForecast(json(kFullBody), utcAt(2030, 1, 1, 0));
    HomeWeatherState state;
    state.hourlyRestOfToday = forecast->hourlyRestOfToday;
    state.quarterHourly = forecast->quarterHourly;
    state.dailyForecast = forecast->dailyForecast;
    const auto hours = hourlyRestOfTodayFromState(state);
    ASSERT_EQ(hours.size(), 2);
    // An hour keeps the flag it came with, unlike the current weather above. By the clock, 11:00
    // with code 0 would be daylight.
    EXPECT_EQ(hours[1].isDay, false);
    EXPECT_EQ(hours[0].condition(), WeatherCondition::overcast);
    EXPECT_EQ(quarterHourlyForecastsFromState(state).size(), 1);
    const auto days = dailyForecastsFromState(state);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].precipitationProbability, 35);
    EXPECT_EQ(days[0].condition(), WeatherCondition::partlyCloudy);
}

TEST(WeatherDayNightTick, TicksEveryMinuteUntilItsOwnerGoes) {
    // Declared before the tick object, which is built on this clock and so must not outlive it,
    // even when a failed check leaves the test early.
    FakeClock clock;
    int ticks = 0;
    auto tick = std::make_unique<WeatherDayNightTick>(clock);
    QObject::connect(tick.get(), &WeatherDayNightTick::tick, [&] { ++ticks; });
    // One millisecond short of a minute gives nothing and the next one gives the first tick, so
    // there is no tick at the start.
    clock.advance(59999);
    EXPECT_EQ(ticks, 0);
    clock.advance(1);
    EXPECT_EQ(ticks, 1);
    // One jump over two minutes delivers both ticks; they are not merged into one.
    clock.advance(120000);
    EXPECT_EQ(ticks, 3);
    tick.reset();
    clock.advance(600000);
    EXPECT_EQ(ticks, 3);
    // The unchanged count alone could come from the closed signal connection. No timer left on the
    // clock shows that the owner's end also cancelled the repeating timer.
    EXPECT_EQ(clock.activeTimerCount(), 0);
}
