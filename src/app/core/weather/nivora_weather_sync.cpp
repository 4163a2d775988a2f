/*
 * Builds a compact weather summary and posts it to the server for the persona. One path pushes a
 * value it is given, after checking weather, session and the location switch. The other first
 * obtains a value, from what is shown or by a refresh, and then hands it to that same push, so the
 * checks apply to both. Failures are logged and end there, so callers need no error handling of
 * their own.
 */
#include "core/weather/nivora_weather_sync.h"

#include "core/net/api_client.h"
#include "core/prefs/nivora_location_prefs.h"
#include "core/session/session.h"
#include "core/weather/home_weather.h"
#include "models/json/json_text.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPersonaWeather, "quillo.persona.weather")

namespace {
const QString kWeatherPath = QStringLiteral("/api/users/me/nivora-location/weather");
}  // namespace

// The snapshot is dereferenced without a test, so the state must hold one; the push below checks
// hasWeather() before it calls this. Keys are appended in a fixed order: current values, city,
// hourly, daily.
JsonNode nivoraWeatherBody(const HomeWeatherState& state) {
    const HomeWeatherSnapshot& now = *state.snapshot;
    JsonNode::Array hourly;
    // mid() takes what there is when fewer than 12 points remain. Late in the evening the list may
    // hold two points or none, and an empty array is still sent.
    for (const auto& point : state.hourlyRestOfToday.mid(0, 12)) {
        hourly.append(JsonNode::object(JsonNode::Object{
            {QStringLiteral("hour"),
             JsonNode::string(point.time.toLocalTime().toString(QStringLiteral("HH:mm")))},
            {QStringLiteral("tempF"), JsonNode::fraction(point.temperatureF)},
            {QStringLiteral("weatherCode"), JsonNode::integer(point.weatherCode)}}));
    }
    JsonNode::Array daily;
    for (const auto& day : state.dailyForecast.mid(0, 4)) {
        // Days are written as local calendar dates without a time, so the server needs no time
        // zone to read them.
        daily.append(JsonNode::object(JsonNode::Object{
            {QStringLiteral("date"), JsonNode::string(day.date.toLocalTime().date().toString(
                                         QStringLiteral("yyyy-MM-dd")))},
            {QStringLiteral("highF"), JsonNode::fraction(day.highF)},
            {QStringLiteral("lowF"), JsonNode::fraction(day.lowF)},
            {QStringLiteral("weatherCode"), JsonNode::integer(day.weatherCode)}}));
    }
    JsonNode::Object body{{QStringLiteral("currentF"), JsonNode::fraction(now.temperatureF)},
                          {QStringLiteral("feelsLikeF"), JsonNode::fraction(now.feelsLikeF)},
                          {QStringLiteral("weatherCode"), JsonNode::integer(now.weatherCode)}};
    // A missing place and one made of blanks are treated alike: the key is left out instead of
    // being sent empty.
    const QString city = now.city.value_or(QString()).trimmed();
    if (!city.isEmpty()) body.append({QStringLiteral("city"), JsonNode::string(city)});
    body.append({QStringLiteral("hourly"), JsonNode::array(std::move(hourly))});
    body.append({QStringLiteral("daily"), JsonNode::array(std::move(daily))});
    return JsonNode::object(std::move(body));
}

// The state is taken by value, so the coroutine owns its copy and the caller's may change or go
// away while the request is under way.
QCoro::Task<void> syncHomeWeatherForNivora(ProviderContainer* container, HomeWeatherState state) {
    try {
        if (!state.hasWeather()) co_return;
        const SessionState& session = container->read(sessionProvider).state();
        if (!session.isLoggedIn || !session.me || session.offline) co_return;
        // The switch is read at every push, so turning it off holds back the next one without any
        // further step.
        if (!container->read(nivoraLocationPeekProvider).state().enabled) co_return;
        ApiRequest request;
        request.method = "POST";
        request.path = kWeatherPath;
        // Sent as written, so the keys keep their order.
        request.rawBody = toJsonText(nivoraWeatherBody(state));
        request.headers.append(
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        auto sending = container->read(apiProvider).send(std::move(request));
        co_await std::move(sending);
    } catch (const std::exception& e) {
        qCInfo(lcPersonaWeather).noquote() << "push failed:" << e.what();
    }
}

QCoro::Task<void> ensureHomeWeatherSyncedForNivora(ProviderContainer* container) {
    try {
        auto& weather = container->read(homeWeatherProvider);
        auto waiting = weather.firstValue();
        // This waits for a value still being built. After a failed start it gives the unavailable
        // state, which has no weather and so leads on to the refresh below.
        const HomeWeatherState first = co_await std::move(waiting);
        if (first.hasWeather()) {
            auto pushing = syncHomeWeatherForNivora(container, first);
            co_await std::move(pushing);
            co_return;
        }
        // A refresh asked while another runs is dropped, so this can return without new weather.
        // That is why the state is read and tested again afterwards.
        auto refreshing = weather.refresh(false);
        co_await std::move(refreshing);
        // With no value in the notifier this falls back to the first one, which had no weather, so
        // nothing is pushed.
        const HomeWeatherState after = weather.state().value.value_or(first);
        if (after.hasWeather()) {
            auto pushing = syncHomeWeatherForNivora(container, after);
            co_await std::move(pushing);
        }
    } catch (const std::exception& e) {
        qCInfo(lcPersonaWeather).noquote() << "weather before the routine failed:" << e.what();
    }
}
