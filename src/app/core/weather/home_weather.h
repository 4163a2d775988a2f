#pragma once
// The weather where the device is: position, place name, the server's
// forecast, published as one HomeWeatherState, kept in the cache and handed
// to the persona. It refreshes on a clock-aligned schedule whose step
// follows the hour (10 minutes by day, 30 late in the evening, an hour at
// night), when the app comes back to the foreground with stale weather, and
// when the weather screen asks. Loads never overlap; a refresh asked while
// one runs is dropped, except that one quarter-hour request is remembered.
// A failed refresh keeps the weather already shown.

#include "core/base/async_value.h"
#include "core/base/providers.h"
#include "core/weather/weather_state.h"
#include "platform/location_provider.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppTimer;
class Clock;
class ReverseGeocoder;

using HomeWeatherValue = AsyncValue<HomeWeatherState>;

class HomeWeatherNotifier : public StateNotifier<HomeWeatherValue> {
    Q_OBJECT
public:
    static constexpr int kLongFixLimitMs = 20000;
    static constexpr int kShortFixLimitMs = 12000;
    static constexpr double kMaxLabelAccuracyM = 8000;
    static constexpr double kPreciseAccuracyM = 150;
    static constexpr double kMoveDegrees = 0.05;

    // Starts at once: the schedule, the foreground listener, the cache, and
    // a load when the cache has nothing fresh.
    explicit HomeWeatherNotifier(ProviderContainer& container);
    ~HomeWeatherNotifier() override;

    QCoro::Task<void> refresh(bool force, bool include15min = false, bool manual = false);
    // The weather screen's pull-to-refresh and retry.
    QCoro::Task<void> refreshForWeatherScreen();
    // Loads the quarter-hour points unless they are already shown.
    QCoro::Task<void> ensureQuarterHourlyForecast();
    // Starts a refresh when weather is shown, none runs and it is stale.
    void maybeRefreshIfStale();
    // The first value (waits while it is being built); the unavailable state
    // when the start failed.
    QCoro::Task<HomeWeatherState> firstValue();

    // The schedule, on local clock fields.
    static int pollIntervalSecondsAt(const QDateTime& time);
    static QString pollSlotKey(const QDateTime& time);
    static qint64 msUntilNextPollSlot(const QDateTime& now);
    bool isFetchStale(const QDateTime& fetchedAt) const;

    // What the service holds besides its value (tests, the cache).
    std::optional<double> latitude() const { return m_lat; }
    std::optional<double> longitude() const { return m_lon; }
    std::optional<QString> placeLabel() const { return m_placeLabel; }
    std::optional<QString> countryCode() const { return m_countryCode; }
    bool isRefreshing() const { return m_refreshing; }

signals:
    void loadFinished();

private:
    QCoro::Task<void> start();
    void scheduleNextRefresh();
    QCoro::Task<HomeWeatherState> runLoad(bool include15min, bool manual, bool force);
    QCoro::Task<HomeWeatherState> load(bool include15min, bool manual, bool force);
    QCoro::Task<GeoFix> fetchPosition(bool force);
    void persistCache(const HomeWeatherState& state);
    void pushToPersona(const HomeWeatherState& state);
    QDateTime now() const;

    ProviderContainer& m_container;
    Clock& m_clock;
    std::unique_ptr<AppTimer> m_pollTimer;
    std::shared_ptr<ReverseGeocoder> m_geocoder;
    bool m_refreshing = false;
    bool m_pendingQuarterHour = false;
    std::optional<double> m_lat;
    std::optional<double> m_lon;
    double m_accuracyM = 0;
    std::optional<QString> m_placeLabel;
    std::optional<QString> m_countryCode;
    // Loads run one at a time, in the order asked.
    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<HomeWeatherNotifier> homeWeatherProvider;

// The position source the weather and the persona's sync ask (the
// platform's own unless a test puts another in its place).
class LocationHolder {
public:
    explicit LocationHolder(std::unique_ptr<LocationProvider> provider)
        : m_provider(std::move(provider)) {}
    LocationProvider& provider() const { return *m_provider; }

private:
    std::unique_ptr<LocationProvider> m_provider;
};
extern const Provider<LocationHolder> locationProvider;

// Asks for permission the way both users of the position do: check, ask
// once when denied; true when granted.
QCoro::Task<bool> ensureLocationPermission(LocationProvider* provider);
