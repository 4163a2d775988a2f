#pragma once
// The last weather, kept between runs as one preferences entry
// ("home_weather_cache_v1"): the state with the position and place it was
// loaded for. A missing or damaged entry reads as nothing, and the service
// then loads afresh.

#include "core/weather/weather_state.h"

class Prefs;

struct WeatherCacheEntry {
    QDateTime fetchedAt;  // as stored (UTC)
    double lat = 0;
    double lon = 0;
    double accuracyM = 0;  // 0 before any position fix
    // The service's own place label and country code (they can differ from
    // the snapshot's).
    std::optional<QString> city;
    std::optional<QString> countryCode;
    HomeWeatherState state;
};

inline constexpr const char* kWeatherCacheKey = "home_weather_cache_v1";

// Writes nothing for a state without a snapshot, so the unavailable state
// never replaces good weather. Throws std::runtime_error when the store
// cannot be written.
void saveWeatherCache(Prefs& prefs, const std::optional<QString>& city,
                      const std::optional<QString>& countryCode, const HomeWeatherState& state,
                      double accuracyM, double lat, double lon);
std::optional<WeatherCacheEntry> loadWeatherCache(const Prefs& prefs);

// The entry's text, keys in a fixed order; exposed for the tests.
QByteArray encodeWeatherCache(const std::optional<QString>& city,
                              const std::optional<QString>& countryCode,
                              const HomeWeatherState& state, double accuracyM, double lat,
                              double lon);
std::optional<WeatherCacheEntry> decodeWeatherCache(const QByteArray& text);
