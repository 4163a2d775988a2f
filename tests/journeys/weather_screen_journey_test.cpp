// The weather a person sees: the chip in the home's header names the
// weather where the device is; a click opens the weather page over its
// painted scene with the forecast; pulling the cards down fetches fresh
// weather; back returns home. The position comes from a recorded receiver
// log; the time zone is chosen so that the local clock reads the hour the
// journey needs (day or night art).

#include "weather_place.h"

#include <QJsonObject>

namespace {

class WeatherScreenJourney : public WeatherPlaceJourney {
protected:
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
