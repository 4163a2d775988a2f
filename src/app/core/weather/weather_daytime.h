#pragma once
// Day or night art, and the one-minute tick that keeps it in step with the
// clock when no new weather arrives.

#include <QDateTime>
#include <QObject>

#include <memory>

class AppTimer;
class Clock;

// 05:00 to 21:59 local time is day.
bool weatherIsDaylightClock(const QDateTime& time);
// Codes above 2 (clouds, fog, rain, snow, storms) always use the day art;
// for clear and partly clouded skies the local clock at `displayAt` decides.
bool weatherIsDaylight(int code, const QDateTime& displayAt);

// A view model owns one and rebuilds what depends on the clock on every
// `tick` (day and night art, labels, the marking of today). The timer runs
// on the app's clock and stops with its owner.
class WeatherDayNightTick : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 60000;
    explicit WeatherDayNightTick(Clock& clock, QObject* parent = nullptr);
    ~WeatherDayNightTick() override;

signals:
    void tick();

private:
    std::unique_ptr<AppTimer> m_timer;
};
