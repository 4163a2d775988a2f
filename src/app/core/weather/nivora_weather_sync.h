#pragma once
// The weather handed to the server for the assistant persona, so that its
// messages can speak of the user's weather. Sent only while the user allows
// the persona to see their place, is signed in and online. Neither function
// ever fails: a refused push leaves no trace, the next weather pushes again.

#include "core/base/providers.h"
#include "core/weather/weather_state.h"
#include "models/json/json_node.h"

#include <QCoro/QCoroTask>

// The summary the server gets: the current values, the trimmed place when
// there is one, the next 12 hours of today and the next 4 days.
JsonNode nivoraWeatherBody(const HomeWeatherState& state);

// After each new weather value.
QCoro::Task<void> syncHomeWeatherForNivora(ProviderContainer* container, HomeWeatherState state);
// Before the morning routine asks the server: the weather shown, or one
// loaded for it.
QCoro::Task<void> ensureHomeWeatherSyncedForNivora(ProviderContainer* container);
