// The weather page and the home's chip over the dev server's forecast: what
// the chip shows and when it takes no room; the page's loading, error and
// data views, its entrance fade, the next-hour row by source, the figures
// and texts in both languages; Retry asking the server again; and the
// page's one "animations allowed" flag stopping every painted layer while
// the page is covered, resuming without replaying the entrance.
#include "screens/weather/weather_screen.h"
#include "app_view_fixture.h"
#include "core/link_preview/outside_web.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/app_navigator.h"
#include "core/shell/page_registry.h"
#include "core/weather/home_weather.h"
#include "fake_location.h"
#include "models/iso_time.h"
#include "widgets/weather/home_weather_chip.h"
#include "widgets/weather/weather_items.h"

#include <QSignalSpy>
#include <QUrlQuery>

namespace {

// Runs the weather chip and page against a dev server whose forecast the tests shape through
// server->control. start stamps a forecast, signs in and waits for the first weather value; the
// tests that begin with a bad body sign in themselves. Models are then either built directly, to
// check their texts and states, or put on screen by showPage, which keeps ownership in ownedModel
// and a plain pointer in screenModel. Time comes from the client's virtual clock, so a test
// reaches night by advancing it, not by waiting.
class WeatherScreenTest : public AppViewTest {
protected:
    void SetUp() override {
        AppViewTest::SetUp();
        // Both outside hosts are sent to the dev server's second origin, so place lookups are
        // answered there and not by the network. The overrides are static, not part of the
        // fixture, which is why TearDown has to clear them.
        OutsideHostOverrides::set(
            {{QStringLiteral("geocoding-api.open-meteo.com"), server->origin2Url()},
             {QStringLiteral("nominatim.openstreetmap.org"), server->origin2Url()}});
        useFakeLocation(client->container);
    }
    void TearDown() override {
        // A plain pointer to the model that ownedModel holds, so it is dropped first. The host
        // overrides go last, so the base teardown still runs with them in place.
        screenModel = nullptr;
        AppViewTest::TearDown();
        OutsideHostOverrides::set({});
    }

    HomeWeatherNotifier& weather() { return client->container.read(homeWeatherProvider); }
    // Signs in with the server's forecast shaped first; waits for weather.
    void start(const QString& locale, const QJsonObject& forecast = {}) {
        // The stamp is taken from the virtual clock, which can be far from the machine's time.
        // insert replaces a fetchedAt that the caller passed.
        QJsonObject shaped = forecast;
        shaped.insert("fetchedAt", isoDateTimeText(client->clock.now()));
        // Shaped before signing in, so the first load already gets it; set later, firstValue could
        // complete with some other forecast.
        server->control("weather", {{"forecast", shaped}});
        client->container.read(appLocalizationsProvider).setLocale(locale);
        ASSERT_TRUE(client->signIn(demo::kAdminEmail));
        awaitTask(weather().firstValue());
    }
    QList<QUrlQuery> forecastQueries() {
        QList<QUrlQuery> out;
        // Keeps the order of the server's log; the Retry test compares the number of entries and
        // reads the last one.
        for (const auto& r : server->requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("path").toString() == "/api/weather/forecast")
                out << QUrlQuery(o.value("query").toString());
        }
        return out;
    }
    // The page as the navigator shows it, its model made by the registry.
    void showPage() {
        // The cast gives null if the registry made some other type for this page, and ASSERT_NE
        // then leaves showPage before ownedModel is touched.
        auto* made = qobject_cast<WeatherScreenModel*>(PageRegistry::createModel(
            client->container, AppPage{QStringLiteral("WeatherScreen"), {}}, nullptr));
        ASSERT_NE(made, nullptr);
        // The page shown before goes with its model only once it is replaced.
        std::unique_ptr<WeatherScreenModel> previous = std::move(ownedModel);
        ownedModel.reset(made);
        screenModel = made;
        view->resize(520, 900);
        show(QStringLiteral("screens/weather/WeatherScreen.qml"),
             QVariantMap{{QStringLiteral("model"), QVariant::fromValue(made)}});
        previous.reset();
    }
    // -1 tells a layer that is not there from one that has not painted yet, which gives 0.
    int paints(const QString& name) const {
        QQuickItem* layer = item(name);
        return layer ? layer->property("paintCount").toInt() : -1;
    }

    std::unique_ptr<WeatherScreenModel> ownedModel;
    WeatherScreenModel* screenModel = nullptr;
};

}  // namespace

// Reads the chip by day, half a minute short of 22:00, then steps into the night with the weather
// state untouched. The last part switches the language, which must reach the texts without a new
// load.
TEST_F(WeatherScreenTest, TheChipShowsItsLinesAndFollowsTheClockWithoutNewWeather) {
    // The virtual day starts at 13:00 local time.
    client->clock.advance(client->clock.now().msecsTo(
        QDateTime(client->clock.now().toLocalTime().date(), QTime(21, 59, 30), Qt::LocalTime)));
    HomeWeatherChipModel& chip = *app->weatherChip();
    EXPECT_FALSE(chip.shown());
    start("en", {{"temperatureF", 71.6}, {"weatherCode", 0}});
    chip.follow();
    ASSERT_TRUE(waitFor([&] { return chip.shown(); }));
    // 71.6 is rounded to the nearest whole degree, not cut off, so it reads 72.
    EXPECT_EQ(chip.temperature(), "72°");
    EXPECT_EQ(chip.feelsLike(), "Feels 69°");
    EXPECT_EQ(chip.place(), "Szeged");
    EXPECT_EQ(chip.label(), "Sunny");
    EXPECT_EQ(chip.icon(), "sun");
    EXPECT_EQ(chip.iconColor(), QColor::fromRgba(0xFFF59E0B));
    EXPECT_EQ(chip.accessibleName(), "72°, Sunny, Szeged");

    // A minute later it is night: the next tick changes the art at once,
    // before any new weather could arrive.
    const HomeWeatherValue before = weather().state();
    // 60000 ms takes 21:59:30 to 22:00:30. The state is compared right after, so the new label,
    // icon and colour can only come from the clock.
    client->clock.advance(60000);
    EXPECT_EQ(weather().state(), before);
    EXPECT_EQ(chip.label(), "Clear night");
    EXPECT_EQ(chip.icon(), "moon");
    EXPECT_EQ(chip.iconColor(), QColor::fromRgba(0xFF94A3B8));

    // Only the words change with the language: the temperature and the place stay as loaded, and
    // the accessible name is put together again around the translated label.
    client->container.read(appLocalizationsProvider).setLocale("hu");
    EXPECT_EQ(chip.feelsLike(), "Érz. 69°");
    EXPECT_EQ(chip.accessibleName(), "72°, Tiszta éjszaka, Szeged");
}

TEST_F(WeatherScreenTest, TheChipTakesNoRoomWithoutWeatherAndOpensThePage) {
    server->control("weather", {{"forecast", QJsonObject{{"badBody", true}}}});
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    HomeWeatherChipModel& chip = *app->weatherChip();
    chip.follow();
    EXPECT_FALSE(chip.shown());
    // firstValue completes after a failed load too, with a value that has no weather, so the chip
    // can be checked after the load as well as before it.
    EXPECT_FALSE(awaitTask(weather().firstValue()).hasWeather());
    EXPECT_FALSE(chip.shown());
    EXPECT_EQ(chip.accessibleName(), "");
    showText(R"(
import QtQuick
import Quillo
Item { width: 300; height: 100; HomeWeatherChip { objectName: "chipUnderTest" } }
)");
    QQuickItem* shownChip = item("chipUnderTest");
    ASSERT_NE(shownChip, nullptr);
    // The size must be zero, as an item that merely draws nothing would still take up room on the
    // home page.
    EXPECT_EQ(shownChip->width(), 0);
    EXPECT_EQ(shownChip->height(), 0);

    // With weather it shows its lines; a click pushes the weather page.
    server->control("weather",
                    {{"forecast", QJsonObject{{"badBody", false}, {"weatherCode", 61}}}});
    // The chip has been following since before the first load, so it picks up the new value
    // without another call to follow.
    awaitTask(weather().refreshForWeatherScreen());
    ASSERT_TRUE(waitFor([&] { return chip.shown(); }));
    // The size is waited for, since QML bindings and layout may settle only after the model
    // reports shown.
    ASSERT_TRUE(waitFor([&] { return shownChip->width() > 40 && shownChip->height() > 40; }));
    EXPECT_EQ(textOf("homeWeatherLabel"), "Rainy");
    EXPECT_EQ(textOf("homeWeatherTemperature"), "52°");
    AppNavigator& navigator = client->container.read(appNavigatorProvider);
    // The depth is compared with this starting value, so the test does not rely on how many pages
    // are on the stack after signing in.
    const int depth = navigator.depth();
    click("chipUnderTest");
    ASSERT_TRUE(waitFor([&] { return navigator.depth() == depth + 1; }));
    EXPECT_EQ(navigator.top().page.kind, "WeatherScreen");
    EXPECT_TRUE(navigator.top().routeName.isEmpty());
    navigator.pop();
}

TEST_F(WeatherScreenTest, ThePageWaitsForItsEntranceThenFadesTheDataIn) {
    start("en", {{"temperatureF", 64.5}, {"weatherCode", 61}});
    WeatherScreenModel model(client->container);
    QSignalSpy fades(&model, &WeatherScreenModel::fadeStart);
    // start has already waited for the weather, so the model is loading here only because its
    // entrance has not been marked.
    EXPECT_EQ(model.view(), "loading");
    model.markEntered();
    EXPECT_EQ(model.view(), "data");
    EXPECT_EQ(fades.size(), 1);
    // A repeated mark must not start the fade again.
    model.markEntered();
    EXPECT_EQ(fades.size(), 1);

    EXPECT_DOUBLE_EQ(model.temperatureF(), 64.5);
    // Half a degree rounds up, 64.5 to 65, while temperatureF keeps the unrounded figure.
    EXPECT_EQ(model.degreesF(64.5), "65°F");
    EXPECT_EQ(model.condition(), int(WeatherCondition::rain));
    EXPECT_TRUE(model.isDay());
    EXPECT_EQ(model.countryCode(), "HU");
    EXPECT_EQ(model.place(), "Szeged");
    EXPECT_EQ(model.conditionLabel(), "Rainy");
    EXPECT_EQ(model.feelsLine(), "Feels 62°");
    // Wind 14.5 km/h: 0.3 of the rain's strength.
    EXPECT_DOUBLE_EQ(model.intensity(), 0.3);
    const QVariantList stats = model.stats();
    ASSERT_EQ(stats.size(), 3);
    EXPECT_EQ(stats[0].toMap().value("value").toString(), "71%");
    // The 14.5 km/h wind behind the intensity above is shown rounded, as 15.
    EXPECT_EQ(stats[1].toMap().value("value").toString(), "15");
    EXPECT_EQ(stats[2].toMap().value("value").toString(), "1013");
    EXPECT_EQ(stats[1].toMap().value("label").toString(), "km/h wind");
    // The server's days: highs 55+d, lows 40+d, rain every other day.
    const QVariantList days = model.days();
    ASSERT_EQ(days.size(), 7);
    // For d = 1 the rule gives a high of 55 + 1 = 56 and a low of 40 + 1 = 41.
    EXPECT_EQ(days[1].toMap().value("high").toString(), "56°F");
    EXPECT_EQ(days[1].toMap().value("low").toString(), "41°F");
    EXPECT_DOUBLE_EQ(days[1].toMap().value("bar").toDouble(), 60);
    EXPECT_EQ(days[0].toMap().value("precipitation").toString(), "");
    EXPECT_EQ(days[2].toMap().value("precipitation").toString(), "20%");
    EXPECT_EQ(days[2].toMap().value("icon").toString(), "drop");
    EXPECT_EQ(days[1].toMap().value("icon").toString(), "cloud");
    // How many hours are left today depends on the clock, so the expected count is worked out from
    // the same state. A single point makes no line, so with one hour or none the chart gets no
    // points at all.
    const auto hourly = hourlyRestOfTodayFromState(*weather().state().value);
    EXPECT_EQ(model.chartPoints().size(), hourly.size() > 1 ? hourly.size() : 0);

    // The model is neither rebuilt nor reloaded here; its getters must answer in the new language
    // straight away.
    client->container.read(appLocalizationsProvider).setLocale("hu");
    EXPECT_EQ(model.title(), "Időjárás");
    EXPECT_EQ(model.feelsLine(), "Érz. 62°");
    EXPECT_EQ(model.conditionLabel(), "Esős");
    EXPECT_EQ(model.forecastTitle(), "Előrejelzés");
    EXPECT_EQ(model.stats()[0].toMap().value("label").toString(), "Humidity");
}

// The clock is only ever moved forward: if it already stands past the machine's time, the step is
// 0. The row is then read with one source and again with the other.
TEST_F(WeatherScreenTest, TheNextHourShowsOnlyForTheQuarterHourSource) {
    // The server's slots run from its own now; the client's clock decides
    // which are left, so it reads the same time.
    client->clock.advance(
        std::max<qint64>(0, client->clock.now().msecsTo(QDateTime::currentDateTime())));
    start("en", {{"source", "openmeteo"}});
    WeatherScreenModel model(client->container);
    model.markEntered();
    // The page asks for the quarter hours once it is up.
    ASSERT_TRUE(waitFor([&] { return !weather().state().value->quarterHourly.isEmpty(); }));
    // The quarter hours have arrived by now, so the row is empty because of the source and not for
    // lack of data.
    EXPECT_TRUE(model.quarterSlots().isEmpty());

    server->control("weather", {{"forecast", QJsonObject{{"source", "openweathermap"}}}});
    awaitTask(weather().refreshForWeatherScreen());
    // Checked before the row, since a dropped refresh would leave the old source in place and the
    // empty row would then point to the wrong cause.
    ASSERT_EQ(weather().state().value->source, WeatherSource::openweathermap);
    const QVariantList shownSlots = model.quarterSlots();
    ASSERT_FALSE(shownSlots.isEmpty());
    // Four slots of 15 minutes make up the hour. Fewer may be left, so only the upper limit is
    // fixed.
    EXPECT_LE(shownSlots.size(), 4);
    EXPECT_TRUE(shownSlots[0].toMap().value("time").toString().contains(":"));
    EXPECT_EQ(shownSlots[0].toMap().value("temperature").toString().right(1), "°");
}

TEST_F(WeatherScreenTest, RetryOnTheErrorViewAsksTheServerAgainAndFadesTheCardsIn) {
    server->control("weather", {{"forecast", QJsonObject{{"badBody", true}}}});
    client->container.read(appLocalizationsProvider).setLocale("hu");
    ASSERT_TRUE(client->signIn(demo::kAdminEmail));
    // Ends the first load, so the page opens on a failure that is already known.
    awaitTask(weather().firstValue());
    showPage();
    ASSERT_TRUE(waitFor([&] { return screenModel->view() == "error"; }));
    EXPECT_TRUE(shown("weatherError"));
    EXPECT_FALSE(shown("weatherData"));
    EXPECT_EQ(textOf("weatherErrorMessage"),
              "Engedélyezd a helymeghatározást a rendszerbeállításokban a helyi időjáráshoz.");
    grab("weather_error_hu.png");

    // Made only now, so the count covers what Retry causes and nothing from the page's first
    // showing.
    QSignalSpy fades(screenModel, &WeatherScreenModel::fadeStart);
    // The page's own request for the quarter hours is over first: a refresh
    // asked while one runs is dropped.
    ASSERT_TRUE(waitFor([&] { return !weather().isRefreshing(); }));
    // Taken before the click: a larger count afterwards shows that the server really was asked
    // again. The check is for more and not for exactly one more, so another load in the meantime
    // does not break it.
    const qsizetype asked = forecastQueries().size();
    server->control("weather", {{"forecast", QJsonObject{{"badBody", false}}}});
    click("weatherRetry");
    ASSERT_TRUE(waitFor([&] { return screenModel->view() == "data"; }));
    ASSERT_GT(forecastQueries().size(), asked);
    EXPECT_EQ(forecastQueries().last().queryItemValue("include15min"), "true");
    EXPECT_EQ(fades.size(), 1);
    // root is the page on screen. Its entrance runs up to 1.0, and the cards are read once it is
    // there.
    ASSERT_TRUE(waitFor([&] { return root->property("entrance").toDouble() == 1.0; }));
    EXPECT_TRUE(shown("weatherData"));
    EXPECT_EQ(textOf("weatherCondition"), "Részben felhős");
    ASSERT_TRUE(waitFor([&] { return textOf("weatherTemperature") == "52°F"; }));
}

TEST_F(WeatherScreenTest, CoveringThePageStopsEveryLayerAndUncoveringResumesWithoutTheFade) {
    start("en", {{"temperatureF", 30}, {"weatherCode", 95}});
    showPage();
    ASSERT_TRUE(waitFor([&] { return screenModel->view() == "data"; }));
    ASSERT_TRUE(waitFor([&] { return root->property("entrance").toDouble() == 1.0; }));
    grab("weather_storm_en.png");
    const QStringList layers{"weatherScene", "weatherEffects", "weatherIcon"};
    for (const QString& layer : layers) {
        // One repaint could come from layout or new data, so the count has to rise by more than
        // two before the layer passes as animating.
        const int first = paints(layer);
        ASSERT_TRUE(waitFor([&] { return paints(layer) > first + 2; })) << layer.toStdString();
    }
    EXPECT_EQ(item("weatherEffects")->property("particleCount").toInt(), 90);

    // Another page over this one (the route observer's word): all stand still.
    QSignalSpy fades(screenModel, &WeatherScreenModel::fadeStart);
    // covered is a second model bound to route 7, a number of the test's own. didPushNext names
    // that route, so covered must stop, while the page on screen has to be stopped by other means.
    const int routeId = 7;
    WeatherScreenModel covered(client->container, routeId);
    AppRouteObserver& routes = client->container.read(appRouteObserverProvider);
    emit routes.didPushNext(routeId);
    EXPECT_FALSE(covered.animationsAllowed());
    // The page on screen follows its own route; drive it through the lifecycle.
    client->container.read(appLifecycleProvider).set(AppLifecycleState::hidden);
    EXPECT_FALSE(screenModel->animationsAllowed());
    // A frame already under way may still paint; the short wait lets it finish before the counts
    // are taken.
    settle(50);
    QHash<QString, int> still;
    for (const QString& layer : layers) still[layer] = paints(layer);
    // A running layer would paint several times in 400 ms, so equal counts mean that it stands
    // still.
    settle(400);
    for (const QString& layer : layers)
        EXPECT_EQ(paints(layer), still[layer]) << layer.toStdString();

    // Both causes are undone, the cover by didPopNext and the hidden app by resumed, before either
    // model is asked again.
    emit routes.didPopNext(routeId);
    client->container.read(appLifecycleProvider).set(AppLifecycleState::resumed);
    EXPECT_TRUE(covered.animationsAllowed());
    EXPECT_TRUE(screenModel->animationsAllowed());
    for (const QString& layer : layers)
        ASSERT_TRUE(waitFor([&] { return paints(layer) > still[layer] + 2; }))
            << layer.toStdString();
    // No new fade and an entrance still at 1.0 show that the layers went on from where they were,
    // without the page starting over.
    EXPECT_EQ(fades.size(), 0);
    EXPECT_EQ(root->property("entrance").toDouble(), 1.0);
}

TEST_F(WeatherScreenTest, ScreenshotsOfTheScenes) {
    struct Shot {
        const char* locale;
        int code;
        int hour;
        const char* name;
    };
    // The virtual day starts at 13:00; the night comes last.
    const Shot shots[] = {
        {"en", 0, 13, "weather_clear_day_en.png"},   {"hu", 0, 13, "weather_clear_day_hu.png"},
        {"en", 63, 13, "weather_rain_en.png"},       {"hu", 63, 13, "weather_rain_hu.png"},
        {"en", 73, 13, "weather_snow_en.png"},       {"hu", 73, 13, "weather_snow_hu.png"},
        {"en", 45, 13, "weather_fog_en.png"},        {"hu", 45, 13, "weather_fog_hu.png"},
        {"en", 95, 13, "weather_storm_day_en.png"},  {"hu", 95, 13, "weather_storm_day_hu.png"},
        {"en", 0, 23, "weather_clear_night_en.png"}, {"hu", 0, 23, "weather_clear_night_hu.png"}};
    // Only the first shot signs in; the later ones keep the session and change just the language
    // and the forecast.
    bool started = false;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        const QDateTime at(client->clock.now().toLocalTime().date(), QTime(shot.hour, 0),
                           Qt::LocalTime);
        // The step is never negative: for the later 13:00 shots the clock is already there and it
        // is 0, and the first 23:00 shot moves on by up to ten hours. A day shot placed after the
        // night ones would therefore be taken at night.
        client->clock.advance(std::max<qint64>(0, client->clock.now().msecsTo(at)));
        if (!started) {
            start(shot.locale, {{"weatherCode", shot.code}});
            started = true;
        } else {
            // Each Hungarian shot repeats the code of the English one before it, so the loop below
            // normally finds that code loaded and asks for nothing.
            client->container.read(appLocalizationsProvider).setLocale(shot.locale);
            server->control("weather", {{"forecast", QJsonObject{{"weatherCode", shot.code}}}});
            // A refresh asked while the schedule's own load runs is dropped.
            for (int attempt = 0;
                 attempt < 5 && weather().state().value->snapshot->weatherCode != shot.code;
                 ++attempt) {
                // Waiting until no refresh runs gives the next request its best chance of being
                // taken. After five tries the loop gives up, and the assertion behind it fails
                // under the shot's name.
                ASSERT_TRUE(waitFor([&] { return !weather().isRefreshing(); }));
                awaitTask(weather().refreshForWeatherScreen());
            }
        }
        ASSERT_EQ(weather().state().value->snapshot->weatherCode, shot.code);
        // Every shot gets a new page and model, so its entrance runs afresh and has to be waited
        // for again.
        showPage();
        ASSERT_TRUE(waitFor([&] { return screenModel->view() == "data"; }));
        ASSERT_TRUE(waitFor([&] { return root->property("entrance").toDouble() == 1.0; }));
        // Catches a picture filed under the wrong scene: the layer must hold the condition that
        // the shot's code maps to.
        EXPECT_EQ(item("weatherScene")->property("condition").toInt(),
                  int(weatherConditionFromCode(shot.code)));
        grab(QString::fromLatin1(shot.name));
    }
}
