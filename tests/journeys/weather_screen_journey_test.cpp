// The weather a person sees: the chip in the home's header names the
// weather where the device is; a click opens the weather page over its
// painted scene with the forecast; pulling the cards down fetches fresh
// weather; back returns home. The position comes from a recorded receiver
// log; the time zone is chosen so that the local clock reads the hour the
// journey needs (day or night art).

#include "core/link_preview/outside_web.h"
#include "journey.h"

#include <QFile>
#include <QJsonObject>
#include <QUrl>

#include <time.h>

namespace {

QByteArray weatherSentence(const QByteArray& body) {
    quint8 sum = 0;
    for (char c : body) sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// A receiver at 46.253 N, 20.1414 E for a minute.
QByteArray weatherRecording() {
    QByteArray log;
    for (int s = 0; s < 60; ++s) {
        const QByteArray time = "1200" + QByteArray::number(s).rightJustified(2, '0') + ".00";
        log += weatherSentence("GPGGA," + time + ",4615.180,N,02008.484,E,1,08,0.9,80.0,M,0.0,M,,");
        log += weatherSentence("GPRMC," + time + ",A,4615.180,N,02008.484,E,0.0,0.0,141226,,,A");
    }
    return log;
}

class WeatherScreenJourney : public Journey {
protected:
    QTemporaryDir logDir;
    QByteArray m_previousTz;
    QByteArray m_previousSource;

    void SetUp() override {
        Journey::SetUp();
        const QString log = logDir.filePath("receiver.nmea");
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(weatherRecording());
        file.close();
        m_previousSource = qgetenv("QUILLO_POSITION_SOURCE");
        qputenv("QUILLO_POSITION_SOURCE",
                "nmea?nmea.source=" + QUrl::toPercentEncoding(QUrl::fromLocalFile(log).toString()));
        m_previousTz = qgetenv("TZ");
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
    // A zone whose clock reads `hour`:xx now (POSIX names the offset west of UTC).
    void localHour(int hour) {
        int offset = hour - QDateTime::currentDateTimeUtc().time().hour();
        if (offset < -12) offset += 24;
        if (offset > 14) offset -= 24;
        qputenv("TZ", QByteArray("QLO") + QByteArray::number(-offset));
        tzset();
        ASSERT_EQ(QDateTime::currentDateTime().time().hour(), hour) << "the zone was not applied";
    }
    void forecast(const QJsonObject& shape) { server().control("weather", {{"forecast", shape}}); }
    // The page once its cards have faded in.
    void waitForThePage() {
        ASSERT_TRUE(waitShown("weatherData"));
        ASSERT_TRUE(waitShown("currentWeatherCard"));
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* page = find("weatherScreen");
            return page && page->property("entrance").toDouble() == 1.0;
        }));
        QQuickItem* card = find("currentWeatherCard");
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(waitStill(card));
    }
};

}  // namespace

TEST_F(WeatherScreenJourney, TheChipOpensTheWeatherPageAndBackReturnsHome) {
    localHour(13);
    forecast({{"weatherCode", 0}, {"temperatureF", 71.6}});
    startApp();
    signIn(QString::fromLatin1(demo::kAdminEmail));

    ASSERT_TRUE(waitForText("Sunny", "homeWeatherLabel"));
    EXPECT_TRUE(findShowing("homeWeatherChip", "72°"));
    EXPECT_TRUE(findShowing("homeWeatherChip", "Feels 69°"));
    screenshot(QStringLiteral("weather_chip_home_en.png"));

    click("homeWeatherChip");
    waitForThePage();
    EXPECT_TRUE(findShowing("weatherCondition", "Sunny"));
    EXPECT_TRUE(findShowing("weatherTemperature", "72°F"));
    screenshot(QStringLiteral("weather_clear_day_en.png"));
    // The coming days, further down the cards.
    ASSERT_TRUE(scrollIntoView("weatherColumn", "weatherForecast"));
    EXPECT_TRUE(findText("Forecast"));
    EXPECT_TRUE(findText("Today", "weatherDayLabel"));

    click("weatherBack");
    ASSERT_TRUE(waitGone("weatherScreen"));
    EXPECT_TRUE(waitShown("homeWeatherChip"));
}

TEST_F(WeatherScreenJourney, AtNightThePullBringsTheStormInHungarian) {
    localHour(23);
    forecast({{"weatherCode", 0}, {"temperatureF", 41}});
    startApp(QStringLiteral("hu"));
    signIn(QString::fromLatin1(demo::kAdminEmail));

    ASSERT_TRUE(waitForText("Tiszta éjszaka", "homeWeatherLabel"));
    screenshot(QStringLiteral("weather_chip_home_night_hu.png"));
    click("homeWeatherChip");
    waitForThePage();
    EXPECT_TRUE(findShowing("weatherCondition", "Tiszta éjszaka"));
    screenshot(QStringLiteral("weather_clear_night_hu.png"));

    // The storm arrives with a pull on the cards.
    forecast({{"weatherCode", 95}, {"temperatureF", 44}});
    QQuickItem* column = find("weatherColumn");
    ASSERT_NE(column, nullptr);
    drag(column, QPointF(column->width() / 2, 60), QPointF(column->width() / 2, 330), 16);
    ASSERT_TRUE(waitForText("Viharos", "weatherCondition"));
    ASSERT_TRUE(waitForText("44°F", "weatherTemperature"));
    screenshot(QStringLiteral("weather_storm_hu.png"));

    press(Qt::Key_Escape);
    ASSERT_TRUE(waitGone("weatherScreen"));
    EXPECT_TRUE(waitForText("Viharos", "homeWeatherLabel"));
}
