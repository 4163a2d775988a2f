#pragma once
// A signed-in client of the dev server with a fake position, virtual time and
// the geocoding services mapped to the server's second origin.
#include "chat_client_fixture.h"
#include "core/link_preview/outside_web.h"
#include "core/weather/home_weather.h"
#include "fake_location.h"
#include "models/iso_time.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

class WeatherFixture : public DevServerTest {
protected:
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::unique_ptr<ChatClient> anna;
    FakeLocationProvider* location = nullptr;
    std::unique_ptr<FakeClock> startClock;

    void SetUp() override {
        DevServerTest::SetUp();
        OutsideHostOverrides::set(
            {{QStringLiteral("geocoding-api.open-meteo.com"), server().origin2Url()},
             {QStringLiteral("nominatim.openstreetmap.org"), server().origin2Url()}});
        makeClient();
    }
    void TearDown() override {
        anna.reset();
        OutsideHostOverrides::set({});
    }

    // A client over this test's files (new ones with `freshFiles`: a new
    // installation); with `start` its clock begins then.
    void makeClient(std::optional<QDateTime> start = std::nullopt, bool freshFiles = false) {
        anna.reset();
        if (freshFiles) dir = std::make_unique<QTemporaryDir>();
        anna = std::make_unique<ChatClient>(dir->path(), server().baseUrl());
        if (start) {
            startClock = std::make_unique<FakeClock>(*start);
            anna->container.overrideWith(clockProvider, std::make_unique<ClockHolder>(*startClock));
        }
        location = &useFakeLocation(anna->container);
    }
    FakeClock& clock() { return startClock ? *startClock : anna->clock; }

    // The server stamps its forecast with the client's virtual now.
    void forecastFetchedNow() {
        server().control(
            "weather", {{"forecast", QJsonObject{{"fetchedAt", isoDateTimeText(clock().now())}}}});
    }
    HomeWeatherNotifier& weather() { return anna->container.read(homeWeatherProvider); }
    HomeWeatherState firstValue() { return awaitTask(weather().firstValue()); }

    QList<QUrlQuery> forecastQueries() {
        QList<QUrlQuery> out;
        for (const auto& r : server().requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("path").toString() != "/api/weather/forecast") continue;
            out << QUrlQuery(o.value("query").toString());
        }
        return out;
    }
    // The time limits of the weather's fixes (medium accuracy; the persona's
    // sync asks with low accuracy).
    QList<int> weatherFixes() const {
        QList<int> out;
        for (const auto& [accuracy, limit] : location->positionRequests)
            if (accuracy == LocationAccuracy::medium) out << limit;
        return out;
    }
    QList<QJsonObject> origin2(const QString& path) {
        QList<QJsonObject> out;
        for (const auto& r : server().origin2Requests())
            if (r.toObject().value("path").toString() == path) out << r.toObject();
        return out;
    }
};
