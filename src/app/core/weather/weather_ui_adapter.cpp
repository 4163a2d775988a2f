/*
 * Turns the weather state into the plain records the views draw. The converters copy field by
 * field and keep the order of their source lists. Only the daylight flag of the current weather is
 * computed, from the weather code and the time passed in. The two text helpers share one rule for
 * missing values, and the effect strength is worked out from a finished CurrentWeather record.
 */
#include "core/weather/weather_ui_adapter.h"

#include "core/weather/weather_daytime.h"

#include <algorithm>

double weatherEffectIntensity(const CurrentWeather& current) {
    switch (current.condition()) {
        case WeatherCondition::fog:
            return 0.5;
        case WeatherCondition::drizzle:
            return 0.4;
        case WeatherCondition::rain:
        case WeatherCondition::rainShowers:
            // Wind 10 gives 0.2 and is raised to 0.3, wind 30 gives 0.6, and wind 60 gives 1.2 and
            // is cut to 1.0, so rain stays visible even in still air.
            return std::clamp(current.windSpeed / 50.0, 0.3, 1.0);
        case WeatherCondition::snow:
            return 0.7;
        case WeatherCondition::thunderstorm:
            return 0.9;
        default:
            return 0;
    }
}

CurrentWeather currentWeatherFromSnapshot(const HomeWeatherSnapshot& snapshot,
                                          const QDateTime& now) {
    // The values are matched by position, so their order must follow the fields of CurrentWeather;
    // most are doubles and a swap would still compile.
    return CurrentWeather{snapshot.temperatureF, snapshot.weatherCode,
                          snapshot.humidity,     snapshot.windSpeed,
                          snapshot.pressure,     weatherIsDaylight(snapshot.weatherCode, now)};
}

namespace {
QList<HourlyForecast> forecastHoursOf(const QList<HomeWeatherHourlyPoint>& points) {
    QList<HourlyForecast> out;
    out.reserve(points.size());
    for (const auto& p : points) out.append({p.time, p.temperatureF, p.weatherCode, p.isDay});
    return out;
}

// Missing, empty and blank text all end in the fallback, while " Oslo " comes back as "Oslo".
QString trimmedOrFallback(const std::optional<QString>& text, const QString& fallback) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}
}  // namespace

QList<HourlyForecast> hourlyRestOfTodayFromState(const HomeWeatherState& state) {
    return forecastHoursOf(state.hourlyRestOfToday);
}

QList<HourlyForecast> quarterHourlyForecastsFromState(const HomeWeatherState& state) {
    return forecastHoursOf(state.quarterHourly);
}

QList<DailyForecast> dailyForecastsFromState(const HomeWeatherState& state) {
    QList<DailyForecast> out;
    out.reserve(state.dailyForecast.size());
    for (const auto& d : state.dailyForecast)
        out.append({d.date, d.highF, d.lowF, d.weatherCode, d.precipitationProbability});
    return out;
}

QString locationLabelFromSnapshot(const HomeWeatherSnapshot& snapshot) {
    return trimmedOrFallback(snapshot.city, QStringLiteral("..."));
}

QString countryCodeFromSnapshot(const HomeWeatherSnapshot& snapshot) {
    return trimmedOrFallback(snapshot.countryCode, QStringLiteral("XX"));
}
