// Signing in on a winter morning: the home that opens asks the persona for
// its morning greeting once, after the weather of where the device is has
// reached the server, and the device's place goes to the persona only as a
// coarse grid point. The position comes from a recorded receiver log read by
// the system's position source; the time zone is chosen so that the local
// clock reads about seven in the morning.

#include "core/link_preview/outside_web.h"
#include "journey.h"

#include <QFile>
#include <QJsonObject>
#include <QUrl>
#include <QUrlQuery>

#include <time.h>

namespace {

const QString kSync = QStringLiteral("/api/users/me/nivora-location/sync");
const QString kWeather = QStringLiteral("/api/users/me/nivora-location/weather");
const QString kMorning = QStringLiteral("/api/nivora/routines/morning");

QByteArray sentence(const QByteArray& body) {
    quint8 sum = 0;
    for (char c : body) sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// A receiver at 46.253 N, 20.1414 E for a minute.
QByteArray recording() {
    QByteArray log;
    for (int s = 0; s < 60; ++s) {
        const QByteArray time = "1200" + QByteArray::number(s).rightJustified(2, '0') + ".00";
        log += sentence("GPGGA," + time + ",4615.180,N,02008.484,E,1,08,0.9,80.0,M,0.0,M,,");
        log += sentence("GPRMC," + time + ",A,4615.180,N,02008.484,E,0.0,0.0,141226,,,A");
    }
    return log;
}

QList<QJsonObject> requestsTo(DevServer& server, const QString& method, const QString& path) {
    QList<QJsonObject> out;
    for (const auto& r : server.requests()) {
        const QJsonObject o = r.toObject();
        if (o.value("method").toString() == method && o.value("path").toString() == path) out << o;
    }
    return out;
}

class WeatherJourney : public Journey {
protected:
    QTemporaryDir logDir;
    QByteArray m_previousTz;
    QByteArray m_previousSource;

    void SetUp() override {
        Journey::SetUp();
        const QString log = logDir.filePath("receiver.nmea");
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(recording());
        file.close();
        m_previousSource = qgetenv("QUILLO_POSITION_SOURCE");
        qputenv("QUILLO_POSITION_SOURCE",
                "nmea?nmea.source=" + QUrl::toPercentEncoding(QUrl::fromLocalFile(log).toString()));
        // A zone whose clock reads 07:xx now (POSIX names the offset west of UTC).
        const int utcHour = QDateTime::currentDateTimeUtc().time().hour();
        int offset = 7 - utcHour;
        if (offset < -12) offset += 24;
        if (offset > 14) offset -= 24;
        m_previousTz = qgetenv("TZ");
        qputenv("TZ", QByteArray("QLO") + QByteArray::number(-offset));
        tzset();
        OutsideHostOverrides::set(
            {{QStringLiteral("geocoding-api.open-meteo.com"), server().origin2Url()},
             {QStringLiteral("nominatim.openstreetmap.org"), server().origin2Url()}});
    }
    void TearDown() override {
        Journey::TearDown();
        OutsideHostOverrides::set({});
        if (m_previousTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previousTz);
        tzset();
        if (m_previousSource.isNull())
            qunsetenv("QUILLO_POSITION_SOURCE");
        else
            qputenv("QUILLO_POSITION_SOURCE", m_previousSource);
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
