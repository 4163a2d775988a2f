/*
 * Turns the shared home weather state into the texts, lists and view name the page binds to.
 * Weather changes, day/night ticks, language switches and markEntered() all end in rebuild(), the
 * one place that picks the view. It has derive() refill the fields first, then switches the view,
 * then starts the fade, so a handler finds the new figures already in place. Route and lifecycle
 * events take a separate path and touch just the two flags behind animationsAllowed(). One clock
 * from the container serves both the tick and now(), so the two agree on the time.
 */
#include "screens/weather/weather_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/rounding.h"
#include "core/shell/app_lifecycle.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/weather/home_weather.h"
#include "core/weather/home_weather_ui.h"
#include "core/weather/weather_daytime.h"
#include "l10n/text_pair.h"
#include "widgets/weather/weather_forecast_layout.h"

#include <QColor>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace {

namespace WeatherTexts {
const TextPair title{"Weather", "Időjárás"};
const TextPair locationMessage{
    "Allow location access in system settings to see weather near you.",
    "Engedélyezd a helymeghatározást a rendszerbeállításokban a helyi időjáráshoz."};
const TextPair retry{"Retry", "Újra"};
// derive() fills %1 with the degrees, so each language's text has to keep the marker or the number
// has nowhere to go.
const TextPair feels{"Feels %1", "Érz. %1"};
const TextPair nextHour{"Next hour", "Következő óra"};
const TextPair laterToday{"Later today", "Ma később"};
const TextPair forecast{"Forecast", "Előrejelzés"};
const TextPair today{"Today", "Ma"};
const TextPair humidity = TextPair::englishOnly("Humidity");
const TextPair wind = TextPair::englishOnly("km/h wind");
const TextPair pressure = TextPair::englishOnly("hPa");
}  // namespace WeatherTexts

// The next page pushed is the weather page itself.
constexpr int kWeatherNextRoute = -1;

const PageRegistration weatherPage{
    {QStringLiteral("WeatherScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/weather/WeatherScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         // With -1 the model adopts the id of the next pushed route. With 0 the constructor
         // connects to no route signals, so m_routeVisible stays true and only the app's lifecycle
         // can stop the motion.
         return new WeatherScreenModel(c, c.exists(appNavigatorProvider) ? kWeatherNextRoute : 0);
     }}};

struct ForecastIcon {
    QString name;
    QColor colour;
};

// The icon with colour the forecast rows and chips share.
ForecastIcon forecastIconFor(int code, const QDateTime& at) {
    // Clear and mainly clear leave the switch by break because their icon depends on the hour; the
    // other conditions look the same by day and night and return at once.
    switch (weatherConditionFromCode(code)) {
        case WeatherCondition::thunderstorm:
            return {QStringLiteral("bolt"), QColor::fromRgba(0xFFFFD600)};
        case WeatherCondition::unknown:
            return {QStringLiteral("help_outline"), QColor::fromRgba(0xFFB0BEC5)};
        case WeatherCondition::rain:
        case WeatherCondition::rainShowers:
            return {QStringLiteral("drop"), QColor::fromRgba(0xFF42A5F5)};
        case WeatherCondition::drizzle:
            return {QStringLiteral("drop"), QColor::fromRgba(0xFF81D4FA)};
        case WeatherCondition::snow:
            return {QStringLiteral("snowflake"), QColor::fromRgba(0xFFE3F2FD)};
        case WeatherCondition::fog:
            return {QStringLiteral("fog"), QColor::fromRgba(0xFFB0BEC5)};
        case WeatherCondition::overcast:
            return {QStringLiteral("cloud"), QColor::fromRgba(0xFF78909C)};
        case WeatherCondition::partlyCloudy:
            return {QStringLiteral("partly_cloudy"), QColor::fromRgba(0xFF90A4AE)};
        case WeatherCondition::clearSky:
        case WeatherCondition::mainlyClear:
            break;
    }
    // Daylight is judged at the time passed in, not at the present moment, so a forecast for
    // tonight can show the moon while the sun is still up.
    if (weatherIsDaylight(code, at)) return {QStringLiteral("sun"), QColor::fromRgba(0xFFFFB300)};
    return {QStringLiteral("moon"), QColor::fromRgba(0xFFCBD5E1)};
}

QString weatherWhole(double value) {
    return QString::number(roundHalfAwayFromZeroToInt(value));
}

}  // namespace

WeatherScreenModel::WeatherScreenModel(ProviderContainer& container, int routeId, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_routeId(routeId)
    , m_tick(std::make_unique<WeatherDayNightTick>(container.read(clockProvider).clock())) {
    // The same weather code can change its look at dawn or dusk with no new data, so a tick runs
    // the whole rebuild with a fresh time.
    connect(m_tick.get(), &WeatherDayNightTick::tick, this, &WeatherScreenModel::rebuild);
    container.read(homeWeatherProvider)
        .listen(this, [this](const HomeWeatherValue&, const HomeWeatherValue&) { rebuild(); });
    // Titles are read from the localizations on each call and need just textsChanged(). Labels
    // already stored in the fields, such as the condition and the stats, keep the old language
    // until derive() runs again.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        rebuild();
    });
    AppLifecycleNotifier& lifecycle = container.read(appLifecycleProvider);
    const auto foregroundOf = [](AppLifecycleState state) {
        // An unfocused window is still on screen; minimised or hidden is not.
        return state == AppLifecycleState::resumed || state == AppLifecycleState::inactive;
    };
    // Read directly because the listener below reports later changes only; a page made while the
    // app is hidden thus starts with its motion off.
    m_foreground = foregroundOf(lifecycle.state());
    lifecycle.listen(this, [this, foregroundOf](AppLifecycleState, AppLifecycleState now) {
        setForeground(foregroundOf(now));
    });
    if (m_routeId != 0) {
        AppRouteObserver& routes = container.read(appRouteObserverProvider);
        connect(&routes, &AppRouteObserver::didPush, this, [this](int id) {
            // Only the first push is taken. If it brings id 7, m_routeId becomes 7 and a later
            // push of 8 no longer matches -1; the handlers below then compare their id with 7.
            if (m_routeId == kWeatherNextRoute) m_routeId = id;
        });
        connect(&routes, &AppRouteObserver::didPushNext, this, [this](int id) {
            if (id == m_routeId) setRouteVisible(false);
        });
        connect(&routes, &AppRouteObserver::didPopNext, this, [this](int id) {
            if (id == m_routeId) setRouteVisible(true);
        });
    }
    // m_entered is still false here, so this first pass ends in "loading" or "error", never in
    // "data".
    rebuild();
    // Once, when the page has come up: the next hour's slots unless shown.
    QTimer::singleShot(0, this, [this] {
        if (m_quarterChecked) return;
        m_quarterChecked = true;
        auto ensuring = m_container.read(homeWeatherProvider).ensureQuarterHourlyForecast();
        fireAndForget(std::move(ensuring), QStringLiteral("weather screen quarter hours"));
    });
}

// Defined here because the header only forward-declares WeatherDayNightTick, and unique_ptr needs
// the complete type to delete it.
WeatherScreenModel::~WeatherScreenModel() = default;

QString WeatherScreenModel::title() const {
    return m_container.read(appLocalizationsProvider).text(WeatherTexts::title);
}
QString WeatherScreenModel::errorMessage() const {
    return m_container.read(appLocalizationsProvider).text(WeatherTexts::locationMessage);
}
QString WeatherScreenModel::retryText() const {
    return m_container.read(appLocalizationsProvider).text(WeatherTexts::retry);
}
QString WeatherScreenModel::nextHourTitle() const {
    return m_container.read(appLocalizationsProvider).text(WeatherTexts::nextHour);
}
QString WeatherScreenModel::laterTodayTitle() const {
    return m_container.read(appLocalizationsProvider).text(WeatherTexts::laterToday);
}
QString WeatherScreenModel::forecastTitle() const {
    return m_container.read(appLocalizationsProvider).text(WeatherTexts::forecast);
}

QDateTime WeatherScreenModel::now() const {
    return m_container.read(clockProvider).clock().now();
}

// Weather and transition may finish in either order. If the data came first, this rebuild shows
// it; if not, the weather listener does so later. Repeated calls change nothing.
void WeatherScreenModel::markEntered() {
    if (m_entered) return;
    m_entered = true;
    rebuild();
}

void WeatherScreenModel::refresh() {
    // The check covers the flag and its signal only: a call made during a refresh still asks the
    // service and has its own completion.
    if (!m_refreshing) {
        m_refreshing = true;
        emit refreshingChanged();
    }
    auto refreshing = m_container.read(homeWeatherProvider).refreshForWeatherScreen();
    // Passing this as the context ties the callback to the model's life, so a refresh that ends
    // after the page is gone touches no dead object.
    QCoro::connect(std::move(refreshing), this, [this] {
        m_refreshing = false;
        emit refreshingChanged();
        emit refreshed();
    });
}

void WeatherScreenModel::rebuild() {
    const HomeWeatherValue& value = m_container.read(homeWeatherProvider).state();
    // Loading counts only while there is no value yet. During a refresh the old value is still
    // there, so the page falls through and keeps its cards on screen.
    if (value.isLoading() && !value.value) {
        setView(QStringLiteral("loading"));
        return;
    }
    // An error wins even over an older value. The hasWeather() test also guards derive(), which
    // dereferences the snapshot without checking it.
    if (value.hasError() || !value.value || !value.value->hasWeather()) {
        // Resetting the fade here lets the next good data fade in again; the loading branches
        // leave it alone.
        syncFade(false);
        setView(QStringLiteral("error"));
        return;
    }
    // Done before the entered check so that the figures are ready by the time the transition ends.
    derive(*value.value);
    if (!m_entered) {
        setView(QStringLiteral("loading"));
        return;
    }
    // The view changes before the fade starts, so a fadeStart handler already sees view() as
    // "data".
    setView(QStringLiteral("data"));
    syncFade(true);
}

void WeatherScreenModel::derive(const HomeWeatherState& state) {
    const AppLocalizations& l10n = m_container.read(appLocalizationsProvider).texts();
    const QString locale = l10n.localeName();
    // One reading of the clock serves the whole pass; separate readings could fall on both sides
    // of midnight or sunset and make the cards disagree.
    const QDateTime at = now();
    const HomeWeatherSnapshot& snapshot = *state.snapshot;

    m_current = currentWeatherFromSnapshot(snapshot, at);
    m_countryCode = countryCodeFromSnapshot(snapshot);
    m_place = locationLabelFromSnapshot(snapshot);
    m_conditionLabel = homeWeatherLabel(l10n, snapshot.weatherCode, at);
    m_feelsLine = l10n.text(WeatherTexts::feels).arg(weatherDegrees(snapshot.feelsLikeF));

    // Humidity carries its unit in the value, the other two in the label: 55 gives "55%" over
    // "Humidity", while a wind of 12 gives "12" over "km/h wind".
    m_stats = {
        QVariantMap{{"icon", QStringLiteral("drop")},
                    {"value", weatherWhole(m_current.humidity) + QStringLiteral("%")},
                    {"label", l10n.text(WeatherTexts::humidity)}},
        QVariantMap{{"icon", QStringLiteral("air")},
                    {"value", weatherWhole(m_current.windSpeed)},
                    {"label", l10n.text(WeatherTexts::wind)}},
        QVariantMap{{"icon", QStringLiteral("speed")},
                    {"value", weatherWhole(m_current.pressure)},
                    {"label", l10n.text(WeatherTexts::pressure)}},
    };

    // Cleared before the source is tested, so slots from an earlier source do not linger when the
    // new one has none to show.
    m_quarterSlots.clear();
    const QList<HourlyForecast> quarters = quarterHourlyForecastsFromState(state);
    if (state.source == WeatherSource::openweathermap && !quarters.isEmpty()) {
        for (const HourlyForecast& slot : nextFourQuarterHourSlots(quarters, at)) {
            const ForecastIcon icon = forecastIconFor(slot.weatherCode, slot.time);
            m_quarterSlots << QVariantMap{{"time", weatherSlotTime(slot.time, locale)},
                                          {"icon", icon.name},
                                          {"iconColor", icon.colour},
                                          {"temperature", weatherDegrees(slot.temperatureF)}};
        }
    }

    m_chartPoints.clear();
    const QList<HourlyForecast> hourly = hourlyRestOfTodayFromState(state);
    // A line needs two points; with none or one the list stays empty. Each entry holds the plain
    // number for plotting and the finished text for its label.
    if (hourly.size() > 1) {
        for (const HourlyForecast& point : hourly)
            m_chartPoints << QVariantMap{{"temperature", point.temperatureF},
                                         {"value", weatherDegrees(point.temperatureF)},
                                         {"hour", weatherHourMark(point.time, locale)}};
    }

    m_days.clear();
    const QDate today = at.toLocalTime().date();
    for (const DailyForecast& day : dailyForecastsFromState(state)) {
        // The calendar day is taken in local time: a day stamped 23:00 UTC on the 4th belongs to
        // the 5th at UTC+1.
        const QDate date = day.date.toLocalTime().date();
        // Noon stands for the whole day. It is well away from midnight for the weekday name, and a
        // clear day's icon is judged at midday instead of at the stamp's own hour.
        const QDateTime noon(date, QTime(12, 0), Qt::LocalTime);
        const ForecastIcon icon = forecastIconFor(day.weatherCode, noon);
        // Both texts are kept because temperatureBarLength() takes these strings, not the raw
        // numbers.
        const QString low = weatherDegrees(day.lowF, true);
        const QString high = weatherDegrees(day.highF, true);
        // A missing chance and a chance of 0 both give an empty text; 30 gives "30%".
        const bool wet = day.precipitationProbability && *day.precipitationProbability > 0;
        m_days << QVariantMap{
            {"day", date == today ? l10n.text(WeatherTexts::today) : weatherWeekday(noon, locale)},
            {"today", date == today},
            {"icon", icon.name},
            {"iconColor", icon.colour},
            {"precipitation",
             wet ? QString::number(*day.precipitationProbability) + QStringLiteral("%")
                 : QString()},
            {"low", low},
            {"high", high},
            {"bar", temperatureBarLength(high, low)}};
    }
    // Sent once after the last list is filled, so no binding reads a mix of old and new fields.
    emit weatherChanged();
}

void WeatherScreenModel::setView(const QString& view) {
    if (m_view == view) return;
    m_view = view;
    emit viewChanged();
}

void WeatherScreenModel::syncFade(bool start) {
    // Every rebuild with data asks for a start; when the flag is already true it returns here, so
    // a tick or a refresh does not replay the entrance.
    if (start == m_fadeStarted) return;
    m_fadeStarted = start;
    if (start)
        emit fadeStart();
    else
        emit fadeReset();
    emit fadeChanged();
}

void WeatherScreenModel::setRouteVisible(bool visible) {
    if (m_routeVisible == visible) return;
    // The flag is compared before and after because the other condition may hide the change:
    // uncovering the page while the app is in the background leaves it false, and no signal goes
    // out.
    const bool before = animationsAllowed();
    m_routeVisible = visible;
    if (before != animationsAllowed()) emit animationsAllowedChanged();
}

void WeatherScreenModel::setForeground(bool foreground) {
    if (m_foreground == foreground) return;
    // The mirror case of setRouteVisible(): leaving the app while another page covers this one
    // changes nothing the page can see.
    const bool before = animationsAllowed();
    m_foreground = foreground;
    if (before != animationsAllowed()) emit animationsAllowedChanged();
}

QString WeatherScreenModel::degreesF(double value) const {
    // The same call formats the daily lows and highs, so a counted-up figure ends in the same form
    // as the rows.
    return weatherDegrees(value, true);
}
