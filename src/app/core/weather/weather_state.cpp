#include "core/weather/weather_state.h"

#include "models/iso_time.h"

#include <cmath>

QString weatherSourceName(WeatherSource source) {
    return source == WeatherSource::openweathermap ? QStringLiteral("openweathermap")
                                                   : QStringLiteral("openmeteo");
}

WeatherSource weatherSourceFromName(const QString& name) {
    return name == QLatin1String("openweathermap") ? WeatherSource::openweathermap
                                                   : WeatherSource::openmeteo;
}

HomeWeatherState HomeWeatherState::unavailableState() {
    HomeWeatherState state;
    state.unavailable = true;
    return state;
}

namespace weather_json {

namespace {
[[noreturn]] void wrongType(QStringView key, const JsonNode& value, const char* wanted) {
    throw WeatherFormatError(QStringLiteral("\"%1\" is %2, not %3")
                                 .arg(key, value.kindName(), QLatin1String(wanted))
                                 .toStdString());
}
}  // namespace

std::optional<double> number(const JsonNode& object, QStringView key) {
    const JsonNode* value = object.find(key);
    if (!value || value->isNull()) return std::nullopt;
    if (!value->isNumber()) wrongType(key, *value, "a number");
    return value->toNumber();
}

std::optional<QString> text(const JsonNode& object, QStringView key) {
    const JsonNode* value = object.find(key);
    if (!value || value->isNull()) return std::nullopt;
    if (!value->isString()) wrongType(key, *value, "a text");
    return value->toString();
}

std::optional<bool> flag(const JsonNode& object, QStringView key) {
    const JsonNode* value = object.find(key);
    if (!value || value->isNull()) return std::nullopt;
    if (!value->isBool()) wrongType(key, *value, "true or false");
    return value->toBool();
}

}  // namespace weather_json

namespace {

bool weatherNumberAt(const JsonNode& object, QStringView key) {
    const JsonNode* value = object.find(key);
    return value && value->isNumber();
}

std::optional<QString> weatherTextAt(const JsonNode& object, QStringView key) {
    const JsonNode* value = object.find(key);
    if (!value || !value->isString()) return std::nullopt;
    return value->toString();
}

int weatherCodeOf(const JsonNode& object) {
    // Truncated towards zero; a non-finite value has no code.
    const double code = weather_json::number(object, u"weatherCode").value_or(0);
    return std::isfinite(code) ? static_cast<int>(std::trunc(code)) : 0;
}

std::optional<QDateTime> weatherLocalTime(const QString& text) {
    auto parsed = parseIsoDateTime(text);
    if (!parsed) return std::nullopt;
    return parsed->toLocalTime();
}

}  // namespace

QList<HomeWeatherHourlyPoint> parseHourlyList(const JsonNode* list) {
    QList<HomeWeatherHourlyPoint> points;
    if (!list || !list->isArray()) return points;
    for (const JsonNode& item : list->items()) {
        if (!item.isObject()) continue;
        const auto timeText = weatherTextAt(item, u"time");
        const auto time = timeText ? weatherLocalTime(*timeText) : std::nullopt;
        if (!time || !weatherNumberAt(item, u"temperatureF") ||
            !weatherNumberAt(item, u"feelsLikeF"))
            continue;
        HomeWeatherHourlyPoint point;
        point.time = *time;
        point.temperatureF = item.find(u"temperatureF")->toNumber();
        point.feelsLikeF = item.find(u"feelsLikeF")->toNumber();
        point.weatherCode = weatherCodeOf(item);
        point.isDay = weather_json::flag(item, u"isDay");
        points.append(point);
    }
    return points;
}

QList<HomeWeatherDailyPoint> parseDailyList(const JsonNode* list, int maxDays) {
    QList<HomeWeatherDailyPoint> days;
    if (!list || !list->isArray()) return days;
    for (const JsonNode& item : list->items()) {
        if (maxDays >= 0 && days.size() >= maxDays) break;
        if (!item.isObject()) continue;
        const auto dateText = weatherTextAt(item, u"date");
        // The day as written, whatever zone the text names: 7 March 23:30 UTC
        // is 7 March here too.
        if (!dateText || !parseIsoDateTime(*dateText)) continue;
        const QDate day = QDate::fromString(dateText->left(10), Qt::ISODate);
        if (!day.isValid() || !weatherNumberAt(item, u"highF") || !weatherNumberAt(item, u"lowF"))
            continue;
        HomeWeatherDailyPoint point;
        point.date = QDateTime(day, QTime(0, 0), Qt::LocalTime);
        point.highF = item.find(u"highF")->toNumber();
        point.lowF = item.find(u"lowF")->toNumber();
        point.weatherCode = weatherCodeOf(item);
        if (auto chance = weather_json::number(item, u"precipitationProbability");
            chance && std::isfinite(*chance))
            point.precipitationProbability = static_cast<int>(std::trunc(*chance));
        days.append(point);
    }
    return days;
}

std::optional<ServerForecast> parseServerForecast(const JsonNode& body, const QDateTime& now) {
    if (!body.isObject()) return std::nullopt;
    const JsonNode* snapshot = body.find(u"snapshot");
    if (!snapshot || !snapshot->isObject() || !weatherNumberAt(*snapshot, u"temperatureF") ||
        !weatherNumberAt(*snapshot, u"feelsLikeF"))
        return std::nullopt;

    ServerForecast forecast;
    HomeWeatherSnapshot& current = forecast.current;
    current.temperatureF = snapshot->find(u"temperatureF")->toNumber();
    current.feelsLikeF = snapshot->find(u"feelsLikeF")->toNumber();
    const auto fetchedText = weather_json::text(*snapshot, u"fetchedAt");
    const auto fetched = fetchedText ? weatherLocalTime(*fetchedText) : std::nullopt;
    current.fetchedAt = fetched.value_or(now.toLocalTime());
    current.weatherCode = weatherCodeOf(*snapshot);
    current.humidity = weather_json::number(*snapshot, u"humidity").value_or(0);
    current.windSpeed = weather_json::number(*snapshot, u"windSpeed").value_or(0);
    current.pressure = weather_json::number(*snapshot, u"pressure").value_or(0);
    current.isDay = weather_json::flag(*snapshot, u"isDay");

    forecast.source =
        weatherSourceFromName(weather_json::text(body, u"source").value_or(QString()));
    if (const JsonNode* allowed = body.find(u"manualRefreshAllowedAt");
        allowed && allowed->isString())
        forecast.manualRefreshAllowedAt = weatherLocalTime(allowed->toString());

    forecast.hourlyRestOfToday = parseHourlyList(body.find(u"hourlyRestOfToday"));
    forecast.hourlyNext24 = parseHourlyList(body.find(u"hourlyNext24"));
    forecast.dailyForecast = parseDailyList(body.find(u"dailyForecast"), 7);
    forecast.quarterHourly = parseHourlyList(body.find(u"quarterHourly"));
    return forecast;
}
