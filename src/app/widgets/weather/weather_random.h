#pragma once
// The random numbers of the weather art: a source of uniform values in
// [0, 1). The views use the process's generator; tests hand in their own
// sequence so particles and drops land where the test expects them.

#include <functional>

using WeatherRandom = std::function<double()>;

// Uniform values from the process-wide generator (not seeded by us).
WeatherRandom weatherSystemRandom();
