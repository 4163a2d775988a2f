/*
 * Supplies the home screen's weather chip with ready texts, an icon and a colour, worked out on
 * each read from the weather provider's current state. The getters go through snapshot(), directly
 * or by way of one another, and give empty or transparent values while it is null, which it is
 * until follow() has been called. Weather updates, day and night ticks and language switches all
 * end in the one changed() signal.
 */
#include "widgets/weather/home_weather_chip.h"

#include "core/base/clock.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/weather/home_weather.h"
#include "core/weather/home_weather_ui.h"
#include "core/weather/weather_daytime.h"
#include "l10n/text_pair.h"
#include "widgets/weather/weather_forecast_layout.h"

namespace {
namespace ChipTexts {
// Each language must keep %1, where feelsLike() puts the degrees.
const TextPair feels{"Feels %1", "Érz. %1"};
}  // namespace ChipTexts
}  // namespace

HomeWeatherChipModel::HomeWeatherChipModel(ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_tick(std::make_unique<WeatherDayNightTick>(container.read(clockProvider).clock())) {
    // The label, icon and colour depend on the time as well as the weather, so they need reading
    // again even when no new weather arrives.
    connect(m_tick.get(), &WeatherDayNightTick::tick, this, &HomeWeatherChipModel::changed);
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
}

HomeWeatherChipModel::~HomeWeatherChipModel() = default;

// Repeated calls do nothing, so only one listener is added. The flag is set before the closing
// changed(), since bindings that read again at that moment must get past the check in snapshot().
void HomeWeatherChipModel::follow() {
    if (m_following) return;
    m_following = true;
    m_container.read(homeWeatherProvider)
        .listen(this, [this](const HomeWeatherValue&, const HomeWeatherValue&) { emit changed(); });
    emit changed();
}

// Loading, a failure and a value without weather all count as nothing to show. The pointer leads
// into the provider's state, so callers use it within one getter and do not store it.
const HomeWeatherSnapshot* HomeWeatherChipModel::snapshot() const {
    if (!m_following) return nullptr;
    const HomeWeatherValue& value = m_container.read(homeWeatherProvider).state();
    if (value.isLoading() || value.hasError() || !value.value) return nullptr;
    if (!value.value->hasWeather()) return nullptr;
    return &*value.value->snapshot;
}

QDateTime HomeWeatherChipModel::now() const {
    return m_container.read(clockProvider).clock().now();
}

bool HomeWeatherChipModel::shown() const {
    return snapshot() != nullptr;
}

QString HomeWeatherChipModel::temperature() const {
    const HomeWeatherSnapshot* s = snapshot();
    return s ? weatherDegrees(s->temperatureF) : QString();
}

QString HomeWeatherChipModel::feelsLike() const {
    const HomeWeatherSnapshot* s = snapshot();
    if (!s) return {};
    return m_container.read(appLocalizationsProvider)
        .text(ChipTexts::feels)
        .arg(weatherDegrees(s->feelsLikeF));
}

QString HomeWeatherChipModel::place() const {
    const HomeWeatherSnapshot* s = snapshot();
    return s && s->city ? s->city->trimmed() : QString();
}

QString HomeWeatherChipModel::label() const {
    const HomeWeatherSnapshot* s = snapshot();
    if (!s) return {};
    return homeWeatherLabel(m_container.read(appLocalizationsProvider).texts(), s->weatherCode,
                            now());
}

QString HomeWeatherChipModel::icon() const {
    const HomeWeatherSnapshot* s = snapshot();
    return s ? weatherIconName(homeWeatherIcon(s->weatherCode, now())) : QString();
}

QColor HomeWeatherChipModel::iconColor() const {
    const HomeWeatherSnapshot* s = snapshot();
    // fromRgba keeps the alpha part, which QColor's plain QRgb constructor would ignore.
    return s ? QColor::fromRgba(homeWeatherIconColor(s->weatherCode, now()))
             : QColor(Qt::transparent);
}

// Joins temperature, label and place with commas, and drops the last comma when the city is absent
// or blank.
QString HomeWeatherChipModel::accessibleName() const {
    if (!shown()) return {};
    QString name = temperature() + QStringLiteral(", ") + label();
    const QString where = place();
    if (!where.isEmpty()) name += QStringLiteral(", ") + where;
    return name;
}

void HomeWeatherChipModel::open() {
    m_container.read(appNavigatorProvider).push(AppPage{QStringLiteral("WeatherScreen"), {}});
}
