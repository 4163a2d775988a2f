#include "core/weather/weather_daytime.h"

#include "core/base/clock.h"

bool weatherIsDaylightClock(const QDateTime& time) {
    const int hour = time.toLocalTime().time().hour();
    return hour >= 5 && hour <= 21;
}

bool weatherIsDaylight(int code, const QDateTime& displayAt) {
    if (code > 2) return true;
    return weatherIsDaylightClock(displayAt);
}

WeatherDayNightTick::WeatherDayNightTick(Clock& clock, QObject* parent)
    : QObject(parent), m_timer(clock.createTimer(this)) {
    connect(m_timer.get(), &AppTimer::timeout, this, &WeatherDayNightTick::tick);
    m_timer->start(kIntervalMs);
}

WeatherDayNightTick::~WeatherDayNightTick() {
    m_timer->stop();
}
