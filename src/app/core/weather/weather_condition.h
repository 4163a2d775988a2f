#pragma once
// The weather category of a WMO weather code; the index is the order below.

enum class WeatherCondition {
    clearSky,
    mainlyClear,
    partlyCloudy,
    overcast,
    fog,
    drizzle,
    rain,
    snow,
    rainShowers,
    thunderstorm,
    unknown,
};

// Codes the table does not name (freezing drizzle and rain, snow showers,
// anything negative) are `unknown`.
WeatherCondition weatherConditionFromCode(int code);
