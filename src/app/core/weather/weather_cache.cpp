#include "core/weather/weather_cache.h"

#include "core/base/prefs.h"
#include "models/iso_time.h"
#include "models/json/json_text.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWeatherCache, "quillo.weather.cache")

namespace {

using Object = JsonNode::Object;

JsonNode cacheReal(double value) {
    return JsonNode::fraction(value);
}
JsonNode textOrNull(const std::optional<QString>& text) {
    return text ? JsonNode::string(*text) : JsonNode::null();
}

JsonNode encodeHourly(const QList<HomeWeatherHourlyPoint>& points) {
    JsonNode::Array items;
    for (const auto& point : points) {
        Object item{{QStringLiteral("time"), JsonNode::string(isoDateTimeText(point.time))},
                    {QStringLiteral("temperatureF"), cacheReal(point.temperatureF)},
                    {QStringLiteral("feelsLikeF"), cacheReal(point.feelsLikeF)},
                    {QStringLiteral("weatherCode"), JsonNode::integer(point.weatherCode)}};
        if (point.isDay) item.append({QStringLiteral("isDay"), JsonNode::boolean(*point.isDay)});
        items.append(JsonNode::object(std::move(item)));
    }
    return JsonNode::array(std::move(items));
}

JsonNode encodeDaily(const QList<HomeWeatherDailyPoint>& days) {
    JsonNode::Array items;
    for (const auto& day : days) {
        const QDateTime midnight = day.date.toLocalTime();
        items.append(JsonNode::object(
            Object{{QStringLiteral("date"),
                    JsonNode::string(midnight.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))},
                   {QStringLiteral("weatherCode"), JsonNode::integer(day.weatherCode)},
                   {QStringLiteral("highF"), cacheReal(day.highF)},
                   {QStringLiteral("lowF"), cacheReal(day.lowF)},
                   {QStringLiteral("precipitationProbability"),
                    day.precipitationProbability ? JsonNode::integer(*day.precipitationProbability)
                                                 : JsonNode::null()}}));
    }
    return JsonNode::array(std::move(items));
}

JsonNode encodeState(const HomeWeatherState& state) {
    const HomeWeatherSnapshot& s = *state.snapshot;
    Object snapshot{{QStringLiteral("temperatureF"), cacheReal(s.temperatureF)},
                    {QStringLiteral("feelsLikeF"), cacheReal(s.feelsLikeF)},
                    {QStringLiteral("weatherCode"), JsonNode::integer(s.weatherCode)},
                    {QStringLiteral("city"), textOrNull(s.city)},
                    {QStringLiteral("countryCode"), textOrNull(s.countryCode)},
                    {QStringLiteral("humidity"), cacheReal(s.humidity)},
                    {QStringLiteral("windSpeed"), cacheReal(s.windSpeed)},
                    {QStringLiteral("pressure"), cacheReal(s.pressure)},
                    {QStringLiteral("fetchedAt"), JsonNode::string(isoDateTimeText(s.fetchedAt))}};
    if (s.isDay) snapshot.append({QStringLiteral("isDay"), JsonNode::boolean(*s.isDay)});
    return JsonNode::object(
        Object{{QStringLiteral("source"), JsonNode::string(weatherSourceName(state.source))},
               {QStringLiteral("manualRefreshAllowedAt"),
                state.manualRefreshAllowedAt
                    ? JsonNode::string(isoDateTimeText(*state.manualRefreshAllowedAt))
                    : JsonNode::null()},
               {QStringLiteral("snapshot"), JsonNode::object(std::move(snapshot))},
               {QStringLiteral("hourlyRestOfToday"), encodeHourly(state.hourlyRestOfToday)},
               {QStringLiteral("hourlyNext24"), encodeHourly(state.hourlyNext24)},
               {QStringLiteral("dailyForecast"), encodeDaily(state.dailyForecast)},
               {QStringLiteral("quarterHourly"), encodeHourly(state.quarterHourly)}});
}

std::optional<HomeWeatherState> decodeState(const JsonNode* node) {
    if (!node || !node->isObject()) return std::nullopt;
    const JsonNode* snapshot = node->find(u"snapshot");
    if (!snapshot || !snapshot->isObject()) return std::nullopt;
    const auto fetchedText = weather_json::text(*snapshot, u"fetchedAt");
    const auto fetched = fetchedText ? parseIsoDateTime(*fetchedText) : std::nullopt;
    const auto temperature = weather_json::number(*snapshot, u"temperatureF");
    const auto feelsLike = weather_json::number(*snapshot, u"feelsLikeF");
    if (!fetched || !temperature || !feelsLike) return std::nullopt;

    HomeWeatherState state;
    HomeWeatherSnapshot s;
    s.temperatureF = *temperature;
    s.feelsLikeF = *feelsLike;
    s.weatherCode = static_cast<int>(weather_json::number(*snapshot, u"weatherCode").value_or(0));
    s.city = weather_json::text(*snapshot, u"city");
    s.countryCode = weather_json::text(*snapshot, u"countryCode");
    s.humidity = weather_json::number(*snapshot, u"humidity").value_or(0);
    s.windSpeed = weather_json::number(*snapshot, u"windSpeed").value_or(0);
    s.pressure = weather_json::number(*snapshot, u"pressure").value_or(0);
    s.fetchedAt = fetched->toLocalTime();
    s.isDay = weather_json::flag(*snapshot, u"isDay");
    state.snapshot = s;
    state.source = weatherSourceFromName(weather_json::text(*node, u"source").value_or(QString()));
    if (const auto allowed = weather_json::text(*node, u"manualRefreshAllowedAt"))
        if (const auto at = parseIsoDateTime(*allowed))
            state.manualRefreshAllowedAt = at->toLocalTime();
    state.hourlyRestOfToday = parseHourlyList(node->find(u"hourlyRestOfToday"));
    state.hourlyNext24 = parseHourlyList(node->find(u"hourlyNext24"));
    state.dailyForecast = parseDailyList(node->find(u"dailyForecast"));
    state.quarterHourly = parseHourlyList(node->find(u"quarterHourly"));
    return state;
}

}  // namespace

QByteArray encodeWeatherCache(const std::optional<QString>& city,
                              const std::optional<QString>& countryCode,
                              const HomeWeatherState& state, double accuracyM, double lat,
                              double lon) {
    Object entry{
        {QStringLiteral("fetchedAt"), JsonNode::string(isoDateTimeText(state.snapshot->fetchedAt))},
        {QStringLiteral("lat"), cacheReal(lat)},
        {QStringLiteral("lon"), cacheReal(lon)},
        {QStringLiteral("accuracyM"), cacheReal(accuracyM)}};
    if (city) entry.append({QStringLiteral("city"), JsonNode::string(*city)});
    if (countryCode) entry.append({QStringLiteral("countryCode"), JsonNode::string(*countryCode)});
    entry.append({QStringLiteral("state"), encodeState(state)});
    return toJsonText(JsonNode::object(std::move(entry)));
}

std::optional<WeatherCacheEntry> decodeWeatherCache(const QByteArray& text) {
    if (text.isEmpty()) return std::nullopt;
    try {
        const JsonNode root = parseJsonText(text);
        if (!root.isObject()) return std::nullopt;
        const auto fetchedText = weather_json::text(root, u"fetchedAt");
        const auto fetched = fetchedText ? parseIsoDateTime(*fetchedText) : std::nullopt;
        const auto lat = weather_json::number(root, u"lat");
        const auto lon = weather_json::number(root, u"lon");
        if (!fetched || !lat || !lon) return std::nullopt;
        auto state = decodeState(root.find(u"state"));
        if (!state) return std::nullopt;
        WeatherCacheEntry entry;
        entry.fetchedAt = *fetched;
        entry.lat = *lat;
        entry.lon = *lon;
        entry.accuracyM = weather_json::number(root, u"accuracyM").value_or(0);
        entry.city = weather_json::text(root, u"city");
        entry.countryCode = weather_json::text(root, u"countryCode");
        entry.state = std::move(*state);
        return entry;
    } catch (const std::exception& e) {
        qCInfo(lcWeatherCache).noquote() << "unreadable entry:" << e.what();
        return std::nullopt;
    }
}

void saveWeatherCache(Prefs& prefs, const std::optional<QString>& city,
                      const std::optional<QString>& countryCode, const HomeWeatherState& state,
                      double accuracyM, double lat, double lon) {
    if (!state.snapshot) return;
    prefs.setString(
        QString::fromLatin1(kWeatherCacheKey),
        QString::fromUtf8(encodeWeatherCache(city, countryCode, state, accuracyM, lat, lon)));
    if (!prefs.sync()) throw std::runtime_error("the weather could not be stored");
}

std::optional<WeatherCacheEntry> loadWeatherCache(const Prefs& prefs) {
    const auto text = prefs.string(QString::fromLatin1(kWeatherCacheKey));
    if (!text) return std::nullopt;
    return decodeWeatherCache(text->toUtf8());
}
