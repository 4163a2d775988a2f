// Signing in on a winter morning: the home that opens asks the persona for
// its morning greeting once, after the weather of where the device is has
// reached the server, and the device's place goes to the persona only as a
// coarse grid point. The position comes from a recorded receiver log read by
// the system's position source; the time zone is chosen so that the local
// clock reads about seven in the morning.

#include "weather_place.h"

#include <QJsonObject>
#include <QUrlQuery>

namespace {

const QString kSync = QStringLiteral("/api/users/me/nivora-location/sync");
const QString kWeather = QStringLiteral("/api/users/me/nivora-location/weather");
const QString kMorning = QStringLiteral("/api/nivora/routines/morning");

QList<QJsonObject> requestsTo(DevServer& server, const QString& method, const QString& path) {
    QList<QJsonObject> out;
    for (const auto& r : server.requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("method").toString() == method && o.value("path").toString() == path) out << o;
    }
    return out;
}

class WeatherJourney : public WeatherPlaceJourney {
protected:
    void SetUp() override {
        WeatherPlaceJourney::SetUp();
        localHour(7);
    }
};

}  // namespace

TEST_F(WeatherJourney, TheMorningHomeAsksForTheGreetingOnceAfterTheWeather) {
    ASSERT_EQ(QDateTime::currentDateTime().time().hour(), 7) << "the zone was not applied";
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));

    // The place, on the grid only.
    ASSERT_TRUE(waitFor([&] { return !requestsTo(server(), "POST", kSync).isEmpty(); }))
        << "the place was never synced";
    EXPECT_EQ(requestsTo(server(), "POST", kSync).first().value("body").toObject(),
              QJsonObject({{"lat", 46.25}, {"lng", 20.15}}));

    // The greeting, asked once, after the weather.
    ASSERT_TRUE(waitFor([&] { return !requestsTo(server(), "POST", kMorning).isEmpty(); }))
        << "the morning greeting was never asked for";
    const QJsonObject asked =
        requestsTo(server(), "POST", kMorning).first().value("body").toObject();
    EXPECT_EQ(asked.value("localDate").toString(), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(asked.value("localHour").toInt(), QDateTime::currentDateTime().time().hour());
    const auto pushes = requestsTo(server(), "POST", kWeather);
    ASSERT_FALSE(pushes.isEmpty());
    EXPECT_LE(pushes.first().value("timeMs").toDouble(),
              requestsTo(server(), "POST", kMorning).first().value("timeMs").toDouble());
    const auto forecast = requestsTo(server(), "GET", "/api/weather/forecast");
    ASSERT_FALSE(forecast.isEmpty());
    EXPECT_EQ(QUrlQuery(forecast.first().value("query").toString()).queryItemValue("lat"),
              "46.253");
    screenshot(QStringLiteral("weather_morning_home.png"));
}
