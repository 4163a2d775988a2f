#pragma once
// The records the weather views draw, made from the weather state, and the
// strength of the weather effect.

#include "core/weather/weather_condition.h"
#include "core/weather/weather_state.h"

struct CurrentWeather {
    double temperatureF = 0;
    int weatherCode = 0;
    double humidity = 0;
    double windSpeed = 0;
    double pressure = 0;
    // weatherIsDaylight of the code when the record was made; the server's
    // own day flag is not used.
    bool isDay = true;
    WeatherCondition condition() const { return weatherConditionFromCode(weatherCode); }
    bool operator==(const CurrentWeather&) const = default;
};

struct DailyForecast {
    QDateTime date;
    double highF = 0;
    double lowF = 0;
    int weatherCode = 0;
    std::optional<int> precipitationProbability;
    WeatherCondition condition() const { return weatherConditionFromCode(weatherCode); }
    bool operator==(const DailyForecast&) const = default;
};

struct HourlyForecast {
    QDateTime time;
    double temperatureF = 0;
    int weatherCode = 0;
    std::optional<bool> isDay;  // as delivered
    WeatherCondition condition() const { return weatherConditionFromCode(weatherCode); }
    bool operator==(const HourlyForecast&) const = default;
};

// 0 to 1: fog 0.5, drizzle 0.4, rain and showers by the wind (speed / 50,
// held within 0.3 to 1), snow 0.7, storms 0.9, nothing for the rest.
double weatherEffectIntensity(const CurrentWeather& current);

CurrentWeather currentWeatherFromSnapshot(const HomeWeatherSnapshot& snapshot,
                                          const QDateTime& now);
QList<HourlyForecast> hourlyRestOfTodayFromState(const HomeWeatherState& state);
QList<HourlyForecast> quarterHourlyForecastsFromState(const HomeWeatherState& state);
QList<DailyForecast> dailyForecastsFromState(const HomeWeatherState& state);
// The place trimmed, or "..." without one.
QString locationLabelFromSnapshot(const HomeWeatherSnapshot& snapshot);
// The country code trimmed, or "XX" without one (the scenery's landmark key).
QString countryCodeFromSnapshot(const HomeWeatherSnapshot& snapshot);
