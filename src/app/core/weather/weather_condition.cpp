#include "core/weather/weather_condition.h"

WeatherCondition weatherConditionFromCode(int code) {
    switch (code) {
        case 0:
            return WeatherCondition::clearSky;
        case 1:
            return WeatherCondition::mainlyClear;
        case 2:
            return WeatherCondition::partlyCloudy;
        case 3:
            return WeatherCondition::overcast;
        case 45:
        case 48:
            return WeatherCondition::fog;
        case 51:
        case 53:
        case 55:
            return WeatherCondition::drizzle;
        case 61:
        case 63:
        case 65:
            return WeatherCondition::rain;
        case 71:
        case 73:
        case 75:
        case 77:
            return WeatherCondition::snow;
        case 80:
        case 81:
        case 82:
            return WeatherCondition::rainShowers;
        case 95:
        case 96:
        case 99:
            return WeatherCondition::thunderstorm;
        default:
            return WeatherCondition::unknown;
    }
}
