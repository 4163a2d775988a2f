/*
 * Turns a weather code and a moment into one row of a fixed table, which holds a label in two
 * languages, an icon and a colour. The label, icon and colour lookups go through the same choice,
 * so for the same code and time they agree with each other. Nothing is stored between calls. The
 * icon's name for QML is a separate step that takes the enum value, not the code.
 */
#include "core/weather/home_weather_ui.h"

#include "core/weather/weather_daytime.h"
#include "l10n/text_pair.h"

namespace {

struct Look {
    TextPair label;
    WeatherIcon icon;
    QRgb colour;
};

// The leading FF of the colours is the alpha byte, so these rows are opaque.
const Look kSunny{{"Sunny", "Napos"}, WeatherIcon::sun, 0xFFF59E0B};
const Look kClearNight{{"Clear night", "Tiszta éjszaka"}, WeatherIcon::moon, 0xFF94A3B8};
const Look kMostlyClear{{"Mostly clear", "Többnyire tiszta"}, WeatherIcon::sun, 0xFF60A5FA};
const Look kPartlyCloudy{{"Partly cloudy", "Részben felhős"}, WeatherIcon::cloud, 0xFF60A5FA};
const Look kFoggy{{"Foggy", "Ködös"}, WeatherIcon::fog, 0xFF94A3B8};
const Look kDrizzly{{"Drizzly", "Szitáló eső"}, WeatherIcon::grain, 0xFF3B82F6};
const Look kRainy{{"Rainy", "Esős"}, WeatherIcon::drop, 0xFF3B82F6};
const Look kSnowy{{"Snowy", "Havas"}, WeatherIcon::snowflake, 0xFF93C5FD};
const Look kShowers{{"Showers", "Zápor"}, WeatherIcon::grain, 0xFF6366F1};
const Look kStormy{{"Stormy", "Viharos"}, WeatherIcon::thunderstorm, 0xFF6366F1};
const Look kCloudy{{"Cloudy", "Felhős"}, WeatherIcon::plainCloud, 0xFF9CA3AF};

// The tests run upwards and the first match wins, so each bound relies on the ones before it: 56
// fails `<= 48` and stops at `<= 57`, which is drizzle. The time matters for 0 and 1 alone, and
// both share the clear-night row after dark. A code above 99 ends as cloudy.
const Look& lookOf(int code, const QDateTime& at) {
    if (code == 0) return weatherIsDaylight(code, at) ? kSunny : kClearNight;
    if (code == 1) return weatherIsDaylight(code, at) ? kMostlyClear : kClearNight;
    if (code <= 3) return kPartlyCloudy;  // negative codes too
    if (code <= 48) return kFoggy;
    if (code <= 57) return kDrizzly;
    if (code <= 67) return kRainy;
    if (code <= 77) return kSnowy;
    if (code <= 82) return kShowers;
    if (code <= 99) return kStormy;
    return kCloudy;
}

}  // namespace

QString weatherIconName(WeatherIcon icon) {
    switch (icon) {
        case WeatherIcon::sun:
            return QStringLiteral("sun");
        case WeatherIcon::moon:
            return QStringLiteral("moon");
        case WeatherIcon::cloud:
            return QStringLiteral("cloud");
        case WeatherIcon::fog:
            return QStringLiteral("fog");
        case WeatherIcon::grain:
            return QStringLiteral("grain");
        case WeatherIcon::drop:
            return QStringLiteral("drop");
        case WeatherIcon::snowflake:
            return QStringLiteral("snowflake");
        case WeatherIcon::thunderstorm:
            return QStringLiteral("thunderstorm");
        case WeatherIcon::plainCloud:
            return QStringLiteral("plain-cloud");
    }
    // Reached only by a value outside the enumerators. Without a default case a compiler that
    // checks enum switches can point out a new icon that has no name yet.
    return QStringLiteral("cloud");
}

QString homeWeatherLabel(const AppLocalizations& l10n, int code, const QDateTime& at) {
    return l10n.text(lookOf(code, at).label);
}

WeatherIcon homeWeatherIcon(int code, const QDateTime& at) {
    return lookOf(code, at).icon;
}

QRgb homeWeatherIconColor(int code, const QDateTime& at) {
    return lookOf(code, at).colour;
}
