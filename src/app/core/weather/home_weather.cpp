/*
 * Loads the weather for the user's position, publishes it as state, caches it and passes it on to
 * the persona. start publishes a cached result if it belongs to the current poll slot and loads
 * otherwise; the poll timer, a return to the foreground and the weather screen call refresh. Both
 * paths go through runLoad, which lets one load run at a time, so that successive loads can share
 * the stored position, accuracy and place names. Coroutines may resume after the notifier is gone
 * and check a copy of m_alive before they use members again.
 */
#include "core/weather/home_weather.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/net/api_client.h"
#include "core/session/offline_retry.h"
#include "core/shell/localizations.h"
#include "core/weather/nivora_weather_sync.h"
#include "core/weather/reverse_geocoding.h"
#include "core/weather/weather_cache.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

#include <QCoro/QCoroSignal>

#include <cmath>

Q_LOGGING_CATEGORY(lcHomeWeather, "quillo.weather")

namespace {
const QString kForecastPath = QStringLiteral("/api/weather/forecast");

QString forecastDegrees(double value) {
    return QString::number(value, 'g', 10);
}
}  // namespace

// Only denied leads to a prompt; another answer that is not granted ends in false without asking.
QCoro::Task<bool> ensureLocationPermission(LocationProvider* provider) {
    auto checking = provider->checkPermission();
    LocationPermission permission = co_await std::move(checking);
    if (permission == LocationPermission::denied) {
        auto asking = provider->requestPermission();
        permission = co_await std::move(asking);
    }
    co_return permission == LocationPermission::granted;
}

HomeWeatherNotifier::HomeWeatherNotifier(ProviderContainer& container)
    : StateNotifier<HomeWeatherValue>(HomeWeatherValue::loading())
    , m_container(container)
    , m_clock(container.read(clockProvider).clock())
    , m_geocoder(std::make_shared<ReverseGeocoder>(ReverseGeocoder::sharedClient())) {
    // Single-shot, because the slot length changes with the hour; each timeout measures the way to
    // the next slot, without waiting for the refresh it started.
    m_pollTimer = m_clock.createTimer(this);
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer.get(), &AppTimer::timeout, this, [this] {
        fireAndForget(refresh(false), QStringLiteral("weather poll"));
        scheduleNextRefresh();
    });
    // The task runs at once up to its first wait, so a fresh cache is already published when the
    // constructor returns.
    fireAndForget(start(), QStringLiteral("weather start"));
}

HomeWeatherNotifier::~HomeWeatherNotifier() {
    *m_alive = false;
    m_pollTimer->stop();
    // Loads waiting for their turn give up.
    emit loadFinished();
}

QDateTime HomeWeatherNotifier::now() const {
    return m_clock.now();
}

// Local hours 6 to 21 give ten minutes, 22 and 23 half an hour, 0 to 5 a full hour. The switches
// in pollSlotKey and msUntilNextPollSlot match these exact numbers, so a new value needs a case in
// both.
int HomeWeatherNotifier::pollIntervalSecondsAt(const QDateTime& time) {
    const int hour = time.toLocalTime().time().hour();
    if (hour >= 6 && hour <= 21) return 600;
    if (hour >= 22) return 1800;
    return 3600;
}

// Two times with the same key lie in the same slot. After the date, 14:37 gives h14-m30 (37 / 10 *
// 10 is 30), 22:10 gives h22-m0 and 03:20 just h3.
QString HomeWeatherNotifier::pollSlotKey(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    const QDate day = local.date();
    const QTime clock = local.time();
    QString key = QStringLiteral("%1-%2-%3-h%4")
                      .arg(day.year())
                      .arg(day.month())
                      .arg(day.day())
                      .arg(clock.hour());
    switch (pollIntervalSecondsAt(local)) {
        case 600:
            key += QStringLiteral("-m%1").arg(clock.minute() / 10 * 10);
            break;
        case 1800:
            key += clock.minute() >= 30 ? QStringLiteral("-m30") : QStringLiteral("-m0");
            break;
        default:
            break;
    }
    return key;
}

// The next slot is built as a date and time so that it can pass midnight: 14:37:20 leads to 14:40,
// 160000 ms away, and 23:40 to 00:00 of the next day, 1200000 ms away.
qint64 HomeWeatherNotifier::msUntilNextPollSlot(const QDateTime& now) {
    const QDateTime local = now.toLocalTime();
    const QDate day = local.date();
    const int hour = local.time().hour();
    const int minute = local.time().minute();
    const QDateTime hourStart(day, QTime(hour, 0), Qt::LocalTime);
    const int interval = pollIntervalSecondsAt(local);
    QDateTime next;
    switch (interval) {
        case 600:
            next = QDateTime(day, QTime(hour, minute / 10 * 10), Qt::LocalTime).addSecs(600);
            break;
        case 1800:
            next = minute < 30 ? QDateTime(day, QTime(hour, 30), Qt::LocalTime)
                               : hourStart.addSecs(3600);
            break;
        default:
            next = hourStart.addSecs(3600);
            // When the clock goes back an hour occurs twice, and hourStart can mean its first
            // pass; an hour later may then still not be ahead of now.
            if (next <= local) next = next.addSecs(3600);
            break;
    }
    const qint64 ms = local.msecsTo(next);
    // A zero or negative distance would fire the timer at once, so a whole interval is used
    // instead.
    return ms < 1 ? qint64(interval) * 1000 : ms;
}

// Staleness follows slots, not age: weather fetched at 14:39 is stale at 14:41, while weather from
// 14:31 is still fresh at 14:39.
bool HomeWeatherNotifier::isFetchStale(const QDateTime& fetchedAt) const {
    return pollSlotKey(fetchedAt) != pollSlotKey(now());
}

void HomeWeatherNotifier::scheduleNextRefresh() {
    m_pollTimer->stop();
    m_pollTimer->start(static_cast<int>(msUntilNextPollSlot(now())));
}

void HomeWeatherNotifier::maybeRefreshIfStale() {
    const auto& value = state().value;
    if (!value || !value->snapshot || m_refreshing) return;
    if (!isFetchStale(value->snapshot->fetchedAt)) return;
    fireAndForget(refresh(false), QStringLiteral("weather refresh"));
}

QCoro::Task<void> HomeWeatherNotifier::start() {
    auto alive = m_alive;
    scheduleNextRefresh();
    m_container.read(appInForegroundProvider).listen(this, [this](bool, bool inForeground) {
        if (inForeground) maybeRefreshIfStale();
    });

    const auto cached = loadWeatherCache(Prefs::instance());
    if (cached) {
        // Taken over even from a stale cache, because an unforced load reuses the position and
        // names it finds here.
        m_lat = cached->lat;
        m_lon = cached->lon;
        m_accuracyM = cached->accuracyM;
        m_placeLabel = cached->city;
        m_countryCode = cached->countryCode;
        if (cached->state.snapshot) pushToPersona(cached->state);
        if (!isFetchStale(cached->fetchedAt)) {
            setState(HomeWeatherValue::data(cached->state));
            co_return;
        }
    }
    // Without a cache the position comes first; a stale cache's position is reused.
    auto loading = runLoad(false, false, !cached);
    HomeWeatherState next = co_await std::move(loading);
    if (!*alive) co_return;
    // A refresh may have published while this load waited; its quarter hours are kept, because
    // this load did not ask for any.
    const auto& published = state().value;
    if (published && !published->quarterHourly.isEmpty() && next.quarterHourly.isEmpty() &&
        next.snapshot) {
        next.quarterHourly = published->quarterHourly;
        if (published->source == WeatherSource::openweathermap)
            next.source = WeatherSource::openweathermap;
    }
    if (next.snapshot) {
        try {
            persistCache(next);
        } catch (const std::exception& e) {
            setState(HomeWeatherValue::failure(QString::fromUtf8(e.what())));
            co_return;
        }
        pushToPersona(next);
    }
    setState(HomeWeatherValue::data(std::move(next)));
}

QCoro::Task<HomeWeatherState> HomeWeatherNotifier::firstValue() {
    auto alive = m_alive;
    while (state().isLoading()) {
        auto changing = qCoro(static_cast<NotifierBase*>(this), &NotifierBase::changed);
        co_await std::move(changing);
        if (!*alive) co_return HomeWeatherState::unavailableState();
    }
    co_return state().value.value_or(HomeWeatherState::unavailableState());
}

QCoro::Task<void> HomeWeatherNotifier::refresh(bool force, bool include15min, bool manual) {
    // A call during a refresh returns at once, before new data is there. Only its wish for quarter
    // hours is kept, and several such wishes lead to one follow-up refresh.
    if (m_refreshing) {
        if (include15min) m_pendingQuarterHour = true;
        co_return;
    }
    auto alive = m_alive;
    m_refreshing = true;
    const std::optional<HomeWeatherState> previous = state().value;
    std::exception_ptr failure;
    try {
        auto loading = runLoad(include15min, manual, force);
        HomeWeatherState next = co_await std::move(loading);
        if (!*alive) co_return;
        // A load without quarter hours would otherwise wipe those already published; they are
        // carried over only when the new forecast names openweathermap as its source.
        if (!include15min && previous && !previous->quarterHourly.isEmpty() &&
            next.quarterHourly.isEmpty() && next.source == WeatherSource::openweathermap)
            next.quarterHourly = previous->quarterHourly;
        if (next.snapshot) {
            setState(HomeWeatherValue::data(next));
            persistCache(next);
            pushToPersona(next);
        } else if (!previous || !previous->snapshot) {
            setState(HomeWeatherValue::data(std::move(next)));
        } else {
            // A failed refresh keeps the weather already shown.
            setState(HomeWeatherValue::data(*previous));
        }
    } catch (...) {
        // Held back until the flag is cleared and a follow-up started; if it left from here,
        // m_refreshing would stay set and block later refreshes.
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    m_refreshing = false;
    if (m_pendingQuarterHour) {
        m_pendingQuarterHour = false;
        fireAndForget(refresh(false, true), QStringLiteral("weather quarter hours"));
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> HomeWeatherNotifier::refreshForWeatherScreen() {
    auto refreshing = refresh(true, true, true);
    co_await std::move(refreshing);
}

QCoro::Task<void> HomeWeatherNotifier::ensureQuarterHourlyForecast() {
    if (state().value && !state().value->quarterHourly.isEmpty()) co_return;
    auto refreshing = refresh(false, true);
    co_await std::move(refreshing);
}

QCoro::Task<HomeWeatherState> HomeWeatherNotifier::runLoad(bool include15min, bool manual,
                                                           bool force) {
    auto alive = m_alive;
    const quint64 ticket = m_nextTicket++;
    // Each finished load wakes all waiters, and only the one whose ticket is up goes on. With 4
    // running and 5 and 6 waiting, the end of 4 sets m_serving to 5, and 6 waits again.
    while (m_serving != ticket) {
        auto turn = qCoro(this, &HomeWeatherNotifier::loadFinished);
        co_await std::move(turn);
        if (!*alive) co_return HomeWeatherState::unavailableState();
    }
    HomeWeatherState result = HomeWeatherState::unavailableState();
    try {
        auto loading = load(include15min, manual, force);
        result = co_await std::move(loading);
    } catch (const std::exception& e) {
        // The error stops here as an unavailable result, so the ticket below still advances; if it
        // did not, later loads would go on waiting.
        qCInfo(lcHomeWeather).noquote() << "load failed:" << e.what();
    }
    if (!*alive) co_return result;
    ++m_serving;
    emit loadFinished();
    co_return result;
}

QCoro::Task<GeoFix> HomeWeatherNotifier::fetchPosition(bool force) {
    // The source can close with the app while a request waits.
    QPointer<LocationProvider> location = &m_container.read(locationProvider).provider();
    // The long limit applies when forced, when no accuracy is known yet, or when the last fix was
    // coarser than kPreciseAccuracyM.
    const bool longLimit = force || m_accuracyM <= 0 || m_accuracyM > kPreciseAccuracyM;
    if (longLimit) {
        try {
            auto fixing = location->currentPosition(LocationAccuracy::medium, kLongFixLimitMs);
            co_return co_await std::move(fixing);
        } catch (const LocationError& e) {
            // One more try with the short limit, whose failure passes on.
            qCInfo(lcHomeWeather).noquote() << "no fix within the long limit:" << e.what();
        }
    }
    // The second request sits outside the handler because C++ allows no co_await in a catch block;
    // by now the source may be gone.
    if (!location)
        throw LocationError(LocationError::Kind::unavailable, QStringLiteral("no position source"));
    auto fixing = location->currentPosition(LocationAccuracy::medium, kShortFixLimitMs);
    co_return co_await std::move(fixing);
}

QCoro::Task<HomeWeatherState> HomeWeatherNotifier::load(bool include15min, bool manual,
                                                        bool force) {
    auto alive = m_alive;
    LocationProvider& location = m_container.read(locationProvider).provider();
    auto permitting = ensureLocationPermission(&location);
    const bool permitted = co_await std::move(permitting);
    if (!permitted) {
        qCInfo(lcHomeWeather) << "no location permission";
        co_return HomeWeatherState::unavailableState();
    }
    if (!*alive) co_return HomeWeatherState::unavailableState();

    if (force || !m_lat || !m_lon) {
        auto fixing = fetchPosition(force);
        const GeoFix fix = co_await std::move(fixing);
        if (!*alive) co_return HomeWeatherState::unavailableState();
        // Somewhere else: the cached names must not stand in for this place.
        if (m_lat && m_lon &&
            (std::abs(fix.latitude - *m_lat) > kMoveDegrees ||
             std::abs(fix.longitude - *m_lon) > kMoveDegrees)) {
            m_placeLabel.reset();
            m_countryCode.reset();
        }
        m_lat = fix.latitude;
        m_lon = fix.longitude;
        m_accuracyM = fix.accuracyM;
    }
    const double lat = *m_lat;
    const double lon = *m_lon;
    const QString language = m_container.read(appLocalizationsProvider).texts().localeName();
    const qint64 nowMs = now().toMSecsSinceEpoch();
    // Only the city depends on accuracy; the country code is looked up for a coarse fix too.
    const bool labelWanted = m_accuracyM > 0 && m_accuracyM <= kMaxLabelAccuracyM;

    QUrlQuery query;
    query.addQueryItem(QStringLiteral("lat"), forecastDegrees(lat));
    query.addQueryItem(QStringLiteral("lon"), forecastDegrees(lon));
    if (include15min) query.addQueryItem(QStringLiteral("include15min"), QStringLiteral("true"));
    if (manual) query.addQueryItem(QStringLiteral("manual"), QStringLiteral("true"));
    // The three requests run together.
    auto forecasting = m_container.read(apiProvider).get(kForecastPath, query);
    std::optional<QString> city;
    std::optional<QString> country;
    // The geocoder outlives this notifier while a lookup of this load runs.
    const std::shared_ptr<ReverseGeocoder> geocoder = m_geocoder;
    // Both wishes are settled before the first lookup, because the notifier may be gone after it;
    // from there to the next check of alive only locals are used.
    const bool nameWanted = labelWanted && (!m_placeLabel || force);
    const bool codeWanted = !m_countryCode || force;
    if (nameWanted) {
        auto naming = geocoder->resolveCity(lat, lon, language, nowMs);
        city = co_await std::move(naming);
    }
    if (codeWanted) {
        auto coding = geocoder->resolveCountryCode(lat, lon, language, nowMs);
        country = co_await std::move(coding);
    }
    const ApiResponse response = co_await std::move(forecasting);
    if (!*alive) co_return HomeWeatherState::unavailableState();

    // An empty or missing answer leaves the known name in place. The label is remembered even when
    // this fix is too coarse to show it.
    if (city && !city->isEmpty()) m_placeLabel = city;
    if (country && !country->isEmpty()) m_countryCode = country;
    const std::optional<QString> placeLabel = labelWanted ? m_placeLabel : std::nullopt;

    // An empty body never reaches the parser. Like a forecast that cannot be parsed it gives no
    // snapshot, which refresh treats as a failed load.
    if (response.bytes.trimmed().isEmpty()) co_return HomeWeatherState::unavailableState();
    const auto forecast = parseServerForecast(response.json(), now());
    if (!forecast) co_return HomeWeatherState::unavailableState();
    HomeWeatherState next;
    next.snapshot = forecast->current;
    next.snapshot->city = placeLabel;
    next.snapshot->countryCode = m_countryCode;
    next.hourlyRestOfToday = forecast->hourlyRestOfToday;
    next.hourlyNext24 = forecast->hourlyNext24;
    next.dailyForecast = forecast->dailyForecast;
    next.quarterHourly = forecast->quarterHourly;
    next.source = forecast->source;
    next.manualRefreshAllowedAt = forecast->manualRefreshAllowedAt;
    co_return next;
}

void HomeWeatherNotifier::persistCache(const HomeWeatherState& state) {
    // The position and names come from the members, not from the state passed in; without a
    // position nothing is saved.
    if (!m_lat || !m_lon) return;
    saveWeatherCache(Prefs::instance(), m_placeLabel, m_countryCode, state, m_accuracyM, *m_lat,
                     *m_lon);
}

// Not awaited, so a slow push holds up neither the published state nor the next load.
void HomeWeatherNotifier::pushToPersona(const HomeWeatherState& state) {
    fireAndForget(syncHomeWeatherForNivora(&m_container, state),
                  QStringLiteral("persona weather push"));
}

const Provider<HomeWeatherNotifier> homeWeatherProvider{
    [](ProviderContainer& c) { return std::make_unique<HomeWeatherNotifier>(c); }};

const Provider<LocationHolder> locationProvider{[](ProviderContainer&) {
    return std::make_unique<LocationHolder>(createPlatformLocationProvider());
}};
