/*
 * Keeps one state for the user's shared place in step with the server. Session changes drive it:
 * onSession() starts the sync timer and loads the settings, and a successful load leads to the
 * first sync. From then on timer ticks, peek events from the socket and setEnabled() change the
 * state. The requests are coroutines that can outlive the notifier, so those that touch it after
 * an await first check a shared flag. Failed loads, syncs and switches are logged here, while
 * fetchPeekHistory() passes its errors to the caller.
 */
#include "core/prefs/nivora_location_prefs.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/net/api_client.h"
#include "core/net/socket_service.h"
#include "core/session/session.h"
#include "core/weather/home_weather.h"
#include "models/iso_time.h"

#include <cmath>

#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcPersonaLocation, "quillo.persona.location")

namespace {
const QString kSettingsPath = QStringLiteral("/api/users/me/nivora-location");
const QString kSyncPath = QStringLiteral("/api/users/me/nivora-location/sync");
const QString kPeeksPath = QStringLiteral("/api/users/me/nivora-location/peeks");
}  // namespace

// Rounds to the nearest step, so a value moves by at most 0.025°. For 48.8584: times 20 is
// 977.168, rounded 977, divided by 20 gives 48.85.
double coarseCoordinate(double degrees) {
    // Whole steps of 0.05° (20 to the degree), so the text sent has no tail
    // of binary fractions that would be finer than the grid.
    return std::round(degrees * 20.0) / 20.0;
}

// Strict about the id and the time, lenient about the rest: a missing purpose becomes "sync" and a
// missing place an empty string. An unknown purpose is kept as sent.
NivoraLocationPeekEntry NivoraLocationPeekEntry::fromJson(const JsonNode& json) {
    if (!json.isObject()) throw std::runtime_error("a peek is not an object");
    const JsonNode* id = json.find(u"id");
    if (!id || !id->isString()) throw std::runtime_error("a peek has no id");
    const JsonNode* at = json.find(u"peekedAt");
    const auto peekedAt = at && at->isString() ? parseIsoDateTime(at->toString()) : std::nullopt;
    if (!peekedAt) throw std::runtime_error("a peek has no time");
    NivoraLocationPeekEntry entry;
    entry.id = id->toString();
    const JsonNode* purpose = json.find(u"purpose");
    entry.purpose = purpose && purpose->isString() ? purpose->toString() : QStringLiteral("sync");
    const JsonNode* place = json.find(u"placeLabel");
    entry.placeLabel = place && place->isString() ? place->toString() : QString();
    entry.peekedAt = *peekedAt;
    return entry;
}

NivoraLocationPeekNotifier::NivoraLocationPeekNotifier(ProviderContainer& container)
    : StateNotifier<NivoraLocationPeekState>(NivoraLocationPeekState{}), m_container(container) {
    // Both timers come from the app's clock, the same one that stamps times and paces the retry,
    // so all waiting here follows one source of time.
    m_checkingTimer = container.read(clockProvider).clock().createTimer(this);
    m_checkingTimer->setSingleShot(true);
    m_syncTimer = container.read(clockProvider).clock().createTimer(this);
    connect(m_syncTimer.get(), &AppTimer::timeout, this,
            [this] { fireAndForget(syncLocationNow(), QStringLiteral("persona location sync")); });
    connect(m_checkingTimer.get(), &AppTimer::timeout, this, [this] {
        auto next = state();
        next.checking = false;
        setState(std::move(next));
    });
    container.read(socketProvider)
        .on(QStringLiteral("nivora:location-peek"), this,
            [this](const JsonNode& payload) { onPeek(payload); });
    container.read(sessionProvider).listen(this, [this](const SessionState&, const SessionState&) {
        onSession();
    });
    // Covers a session that is already signed in when the notifier is built; its user would
    // otherwise wait for the next session change.
    onSession();
}

// Suspended coroutines hold their own copy of this shared flag, so they can still read it once the
// members are gone and leave without touching them.
NivoraLocationPeekNotifier::~NivoraLocationPeekNotifier() {
    *m_alive = false;
    m_checkingTimer->stop();
    m_syncTimer->stop();
}

// Runs on every session change, so it must bear being called repeatedly; m_loadedFor, the id of
// the user whose load was already started, keeps it from asking the server again.
void NivoraLocationPeekNotifier::onSession() {
    const SessionState& session = m_container.read(sessionProvider).state();
    if (!session.isLoggedIn || !session.me) {
        m_checkingTimer->stop();
        m_syncTimer->stop();
        // Forgotten here so that the same user signing in again gets a fresh load.
        m_loadedFor.clear();
        setState(NivoraLocationPeekState{});
        return;
    }
    // Loaded once per signed-in user and again after each return online.
    if (session.offline) {
        // Clearing the id is what makes the return online load again. The sync timer may keep
        // running meanwhile; its ticks are turned away in syncLocationNow().
        m_loadedFor.clear();
        return;
    }
    if (m_loadedFor == session.me->id) return;
    // Set before the request goes out, so a session change during the load does not start a second
    // one.
    m_loadedFor = session.me->id;
    // The loop starts before the settings answer, under the state held now;
    // a tick after the server said "off" sends nothing.
    startSyncLoop();
    fireAndForget(loadSettings(), QStringLiteral("persona location settings"));
}

// Restarts the interval from now, or leaves the timer stopped when the switch is off. The first
// tick comes a full 1,800,000 ms later, so the sync at sign-in has to come from loadSettings().
void NivoraLocationPeekNotifier::startSyncLoop() {
    m_syncTimer->stop();
    if (state().enabled) m_syncTimer->start(kSyncIntervalMs);
}

bool NivoraLocationPeekNotifier::syncLoopRunning() const {
    return m_syncTimer->isActive();
}

// Merges the answer into the held state: a field that is missing, of the wrong type or an
// unreadable date keeps its present value. It throws before changing anything when the answer is
// not an object.
void NivoraLocationPeekNotifier::applySettings(const JsonNode& settings) {
    if (!settings.isObject()) throw std::runtime_error("settings are not an object");
    auto next = state();
    if (const JsonNode* enabled = settings.find(u"enabled"); enabled && enabled->isBool())
        next.enabled = enabled->toBool();
    if (const JsonNode* place = settings.find(u"placeLabel"); place && place->isString())
        next.placeLabel = place->toString();
    if (const JsonNode* synced = settings.find(u"lastSyncedAt"); synced && synced->isString())
        if (auto at = parseIsoDateTime(synced->toString())) next.lastSyncedAt = *at;
    next.loaded = true;
    setState(std::move(next));
}

QCoro::Task<void> NivoraLocationPeekNotifier::loadSettings(bool syncWhenEnabled) {
    auto alive = m_alive;
    // Unlike the state's own `loaded`, which is also set after a failure, this is true only when
    // the server answered; a failed load must not lead to a sync.
    bool loaded = false;
    try {
        auto request = m_container.read(apiProvider).get(kSettingsPath);
        const ApiResponse response = co_await std::move(request);
        if (!*alive) co_return;
        applySettings(response.json());
        loaded = true;
    } catch (const std::exception& e) {
        qCInfo(lcPersonaLocation).noquote() << "settings failed:" << e.what();
        // The failure may arrive after the notifier was destroyed. The log line above uses no
        // member, but everything below does.
        if (!*alive) co_return;
        auto next = state();
        next.loaded = true;
        setState(std::move(next));
    }
    if (loaded && syncWhenEnabled && state().enabled) {
        auto syncing = syncLocationNow();
        co_await std::move(syncing);
    }
}

QCoro::Task<void> NivoraLocationPeekNotifier::syncLocationNow() {
    auto alive = m_alive;
    // Asked at the start and again once the fix is in, as the switch or the session can change
    // while the coroutine waits. It reads through `this`, so `*alive` has to be tested first.
    const auto allowed = [this] {
        const SessionState& session = m_container.read(sessionProvider).state();
        return state().enabled && session.isLoggedIn && session.me && !session.offline;
    };
    try {
        if (!allowed()) co_return;
        // The pointer turns null if the provider is destroyed during the permission request, which
        // the check after that await catches.
        QPointer<LocationProvider> location = &m_container.read(locationProvider).provider();
        auto permitting = ensureLocationPermission(location.data());
        const bool permitted = co_await std::move(permitting);
        if (!*alive || !permitted || !location) co_return;
        auto fixing = location->currentPosition(LocationAccuracy::low, kSyncFixLimitMs);
        const GeoFix fix = co_await std::move(fixing);
        // Switched off (or signed out) while the fix was on its way: the
        // place stays on the device.
        if (!*alive || !allowed()) co_return;
        const QJsonObject body{{QStringLiteral("lat"), coarseCoordinate(fix.latitude)},
                               {QStringLiteral("lng"), coarseCoordinate(fix.longitude)}};
        Clock& clock = m_container.read(clockProvider).clock();
        std::optional<ApiResponse> answer;
        // At most two attempts. A 500 or 503 on the first leads to a pause of 2000 ms and one more
        // try; any other error, one without a status (counted as 0) or a second failure goes to
        // the outer catch.
        for (int attempt = 1; !answer; ++attempt) {
            // C++ does not allow co_await inside a catch handler, so the handler only sets this
            // flag and the pause happens after it.
            bool again = false;
            try {
                auto posting = m_container.read(apiProvider).post(kSyncPath, body);
                answer = co_await std::move(posting);
            } catch (const ApiError& e) {
                const int status = e.statusCode.value_or(0);
                if (attempt > 1 || (status != 500 && status != 503)) throw;
                again = true;
            }
            if (!*alive) co_return;
            if (again) {
                auto pausing = sleepFor(clock, kSyncRetryDelayMs);
                co_await std::move(pausing);
                if (!*alive) co_return;
            }
        }
        const JsonNode synced = answer->json();
        if (!synced.isObject()) throw std::runtime_error("the sync answer is not an object");
        // Read afresh after the awaits, so a peek that arrived during the sync is not overwritten
        // by an old copy.
        auto next = state();
        if (const JsonNode* label = synced.find(u"label"); label && label->isString())
            next.placeLabel = label->toString();
        const JsonNode* at = synced.find(u"syncedAt");
        // Without a time from the server the device's clock stands in. A time that is present but
        // unreadable leaves the earlier one as it was.
        if (!at || at->isNull()) {
            next.lastSyncedAt = clock.now();
        } else if (at->isString()) {
            if (auto parsed = parseIsoDateTime(at->toString())) next.lastSyncedAt = *parsed;
        }
        setState(std::move(next));
    } catch (const std::exception& e) {
        qCInfo(lcPersonaLocation).noquote() << "sync failed:" << e.what();
    }
}

// Needs no alive check, since no member is used after the await. A missing or null "peeks" gives
// an empty list, but a single malformed row fails the whole call.
QCoro::Task<QList<NivoraLocationPeekEntry>> NivoraLocationPeekNotifier::fetchPeekHistory() {
    auto request = m_container.read(apiProvider).get(kPeeksPath);
    const ApiResponse response = co_await std::move(request);
    const JsonNode body = response.json();
    if (!body.isObject()) throw std::runtime_error("the peek history is not an object");
    QList<NivoraLocationPeekEntry> entries;
    const JsonNode* peeks = body.find(u"peeks");
    if (!peeks || peeks->isNull()) co_return entries;
    if (!peeks->isArray()) throw std::runtime_error("\"peeks\" is not a list");
    for (const JsonNode& row : peeks->items())
        entries.append(NivoraLocationPeekEntry::fromJson(row));
    co_return entries;
}

// Shows the new value first, then asks the server. If setEnabled(true) is answered with
// {"enabled": false}, applySettings() puts false back, the sync returns at once and
// startSyncLoop() leaves the timer stopped.
QCoro::Task<void> NivoraLocationPeekNotifier::setEnabled(bool enabled) {
    auto alive = m_alive;
    auto next = state();
    next.enabled = enabled;
    setState(std::move(next));
    // Carries the failure out of the catch handler, where the reload could not be awaited.
    bool failed = false;
    try {
        auto request = m_container.read(apiProvider)
                           .patch(kSettingsPath, QJsonObject{{QStringLiteral("enabled"), enabled}});
        const ApiResponse response = co_await std::move(request);
        if (!*alive) co_return;
        applySettings(response.json());
    } catch (const std::exception& e) {
        qCInfo(lcPersonaLocation).noquote() << "switch failed:" << e.what();
        failed = true;
    }
    if (!*alive) co_return;
    if (!failed) {
        if (enabled) {
            auto syncing = syncLocationNow();
            co_await std::move(syncing);
            if (!*alive) co_return;
            // Started after the sync, so the next one is a full interval away from it.
            startSyncLoop();
        } else {
            m_syncTimer->stop();
        }
        co_return;
    }
    // The server's value goes back. A user who just asked to stop sharing
    // is not synced by that reload, whatever the server still says.
    auto reloading = loadSettings(enabled);
    co_await std::move(reloading);
}

// Peeks are ignored while the switch is off. One without a time gets the device's clock; an
// unreadable time keeps the earlier lastPeekAt.
void NivoraLocationPeekNotifier::onPeek(const JsonNode& payload) {
    if (!state().enabled) return;
    auto next = state();
    next.checking = true;
    const JsonNode* at = payload.find(u"peekedAt");
    if (!at || !at->isString()) {
        next.lastPeekAt = m_container.read(clockProvider).clock().now();
    } else if (auto parsed = parseIsoDateTime(at->toString())) {
        next.lastPeekAt = *parsed;
    }
    if (const JsonNode* place = payload.find(u"placeLabel"); place && place->isString())
        next.lastPeekPlace = place->toString();
    setState(std::move(next));
    // Restarting makes the last peek count: with peeks at 0 s and 5 s, `checking` goes out at 17
    // s, not at 12 s.
    m_checkingTimer->stop();
    m_checkingTimer->start(kCheckingMs);
}

const Provider<NivoraLocationPeekNotifier> nivoraLocationPeekProvider{
    [](ProviderContainer& c) { return std::make_unique<NivoraLocationPeekNotifier>(c); }};
