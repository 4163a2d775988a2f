#pragma once
// The weather as every view and the persona push read it: one immutable
// HomeWeatherState built from the server's forecast body. The client does no
// meteorology: every number is the server's, passed through unchanged.
// Temperatures are °F; humidity %, wind km/h and pressure hPa as sent.

#include "models/json/json_node.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

struct HomeWeatherSnapshot {
    double temperatureF = 0;
    double feelsLikeF = 0;
    int weatherCode = 0;
    std::optional<QString> city;
    std::optional<QString> countryCode;  // upper case
    double humidity = 0;
    double windSpeed = 0;
    double pressure = 0;
    QDateTime fetchedAt;
    std::optional<bool> isDay;  // the server's own flag, when it sent one
    bool operator==(const HomeWeatherSnapshot&) const = default;
};

// One hour, or one quarter of an hour (HomeWeatherQuarterHourPoint).
struct HomeWeatherHourlyPoint {
    QDateTime time;  // local
    double temperatureF = 0;
    double feelsLikeF = 0;
    int weatherCode = 0;
    std::optional<bool> isDay;
    bool operator==(const HomeWeatherHourlyPoint&) const = default;
};
using HomeWeatherQuarterHourPoint = HomeWeatherHourlyPoint;

struct HomeWeatherDailyPoint {
    QDateTime date;  // local midnight of the day
    int weatherCode = 0;
    double highF = 0;
    double lowF = 0;
    std::optional<int> precipitationProbability;
    bool operator==(const HomeWeatherDailyPoint&) const = default;
};

// The upstream the server took the forecast from; stored and sent by name.
enum class WeatherSource { openmeteo, openweathermap };
QString weatherSourceName(WeatherSource source);
// Only the exact text "openweathermap" names that source.
WeatherSource weatherSourceFromName(const QString& name);

struct HomeWeatherState {
    std::optional<HomeWeatherSnapshot> snapshot;
    QList<HomeWeatherHourlyPoint> hourlyRestOfToday;
    QList<HomeWeatherHourlyPoint> hourlyNext24;
    QList<HomeWeatherDailyPoint> dailyForecast;
    QList<HomeWeatherQuarterHourPoint> quarterHourly;
    WeatherSource source = WeatherSource::openmeteo;
    std::optional<QDateTime> manualRefreshAllowedAt;
    bool unavailable = false;

    // No weather: nothing could be produced (no permission, a failure, an
    // unusable body).
    static HomeWeatherState unavailableState();
    // Weather to show: a snapshot, and not the unavailable state.
    bool hasWeather() const { return snapshot.has_value() && !unavailable; }
    bool operator==(const HomeWeatherState&) const = default;
};

// A value of the wrong JSON type where the body names a field.
class WeatherFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the server's forecast body gives, before the service adds its place.
struct ServerForecast {
    HomeWeatherSnapshot current;  // city and country code left empty
    QList<HomeWeatherHourlyPoint> hourlyRestOfToday;
    QList<HomeWeatherHourlyPoint> hourlyNext24;
    QList<HomeWeatherDailyPoint> dailyForecast;
    QList<HomeWeatherQuarterHourPoint> quarterHourly;
    WeatherSource source = WeatherSource::openmeteo;
    std::optional<QDateTime> manualRefreshAllowedAt;
};

// The body of GET /api/weather/forecast. Nothing when it has no usable
// snapshot (not an object, or no numeric "temperatureF" and "feelsLikeF");
// throws WeatherFormatError for a field of the wrong type. `now` stamps a
// snapshot that carries no readable "fetchedAt". The server's daily list is
// cut to its first 7 valid days.
std::optional<ServerForecast> parseServerForecast(const JsonNode& body, const QDateTime& now);

// The list readers, shared with the cache: a key that is not an array gives
// an empty list, elements that are not objects or lack a required field are
// skipped, the order stays. Times with a zone become local; times without
// one are taken as local; a day is the date as written, at local midnight.
QList<HomeWeatherHourlyPoint> parseHourlyList(const JsonNode* list);
QList<HomeWeatherDailyPoint> parseDailyList(const JsonNode* list, int maxDays = -1);

// Shared readers of optional typed fields; throw WeatherFormatError on a
// value of another type.
namespace weather_json {
std::optional<double> number(const JsonNode& object, QStringView key);
std::optional<QString> text(const JsonNode& object, QStringView key);
std::optional<bool> flag(const JsonNode& object, QStringView key);
}  // namespace weather_json
