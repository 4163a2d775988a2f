/*
 * Holds the app's pet tracking state and keeps it current from three sources: the cache read at
 * start-up, REST refreshes and socket updates. New pets pass through mergePetGaps() before they
 * enter the state, and the result is saved to the cache again. The session drives it all: coming
 * online subscribes and refreshes, signing out clears state and cache and raises the session
 * epoch. Coroutines compare that epoch and a shared alive flag after a wait, so an answer for a
 * former session is dropped. A separate heartbeat tells the server how closely the pets are being
 * watched.
 */
#include "core/location/kitten_tracking_notifier.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/base/prefs.h"
#include "core/location/kitten_tracking_api.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/net/socket_service.h"
#include "core/prefs/kitten_tracking_prefs.h"
#include "core/session/session.h"
#include "models/record_parse_error.h"
#include "models/record_reader.h"

#include <QCoroSignal>

#include <QDebug>
#include <QJsonDocument>
#include <QTimer>

#include <exception>

namespace {

// The type of a stored exception can only be found by throwing it again. Anything other than an
// ApiError, or an ApiError of another kind, gives false.
bool isReceiveTimeout(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.kind == ApiErrorKind::receiveTimeout;
    } catch (...) {
        return false;
    }
}

}  // namespace

KittenTrackingNotifier::KittenTrackingNotifier(ProviderContainer& container)
    : StateNotifier<KittenTrackingState>(preloadedState()), m_container(&container) {
    // Timers come from the app's clock and not straight from QTimer, so they follow whichever
    // clock the container provides.
    Clock& clock = container.read(clockProvider).clock();
    m_heartbeatTimer = clock.createTimer(this);
    connect(m_heartbeatTimer.get(), &AppTimer::timeout, this, [this] { sendWatchHeartbeat(); });
    m_retryTimer = clock.createTimer(this);
    m_retryTimer->setSingleShot(true);
    // The session may have ended or gone offline since the timer was started, so that is checked
    // when it fires. A retry goes through scheduleRefresh() and so cannot run beside a refresh
    // already in flight.
    connect(m_retryTimer.get(), &AppTimer::timeout, this, [this] {
        if (signedInOnline()) scheduleRefresh();
    });
    m_zoneRetryTimer = clock.createTimer(this);
    m_zoneRetryTimer->setSingleShot(true);
    connect(m_zoneRetryTimer.get(), &AppTimer::timeout, this, [this] {
        // Once zones have arrived by another way there is nothing left to retry.
        if (signedInOnline() && state().hasAccess && state().geofences.isEmpty())
            fireAndForget(
                [](KittenTrackingNotifier* self) -> QCoro::Task<void> {
                    auto loading = self->loadGeofences();
                    co_await std::move(loading);
                }(this),
                QStringLiteral("Kitten zone retry"));
    });

    // Built before the start-up preload read the cache (the first frame comes
    // first): the cached cats are taken when it has, unless the server has
    // told more by then.
    setPreloadedKittenTrackingCacheHook([this] {
        const KittenTrackingState cached = preloadedState();
        // `loaded` on the current state means a refresh has already finished, and its result must
        // not be replaced by older cached pets.
        if (state().loaded || !cached.loaded) return;
        KittenTrackingState next = cached;
        // A refresh may be running by now; the cached state knows nothing of it and would
        // otherwise switch the busy flag off.
        next.refreshing = state().refreshing;
        setState(std::move(next));
    });

    auto& session = container.read(sessionProvider);
    session.listen(this, [this](const SessionState& previous, const SessionState& next) {
        onSession(previous, next);
    });
    const SessionState& now = session.state();
    // A session that is already online sends no change to listen for, so the first subscription
    // and refresh are started here. The refresh waits for the event loop, when construction is
    // over.
    if (now.initialized && now.isLoggedIn && !now.offline) {
        subscribe();
        QTimer::singleShot(0, this, [this] { scheduleRefresh(); });
    }
}

KittenTrackingNotifier::KittenTrackingNotifier(KittenTrackingState initial)
    : StateNotifier<KittenTrackingState>(std::move(initial)) {}

// The hook holds a raw pointer to this object and must be taken back. The alive flag does the same
// job for coroutines still waiting on an answer.
KittenTrackingNotifier::~KittenTrackingNotifier() {
    *m_alive = false;
    if (m_container) setPreloadedKittenTrackingCacheHook({});
    unsubscribe();
}

// An unreadable cache is logged and treated like a missing one: both give the default state, which
// the next refresh fills.
KittenTrackingState KittenTrackingNotifier::preloadedState() {
    const auto cache = takePreloadedKittenTrackingCache();
    if (!cache) return {};
    try {
        return decodeKittenTrackingCache(*cache);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Kitten cache load failed:" << e.what();
        return {};
    }
}

bool KittenTrackingNotifier::signedInOnline() const {
    if (!m_container) return false;
    const SessionState& s = m_container->read(sessionProvider).state();
    return s.isLoggedIn && !s.offline;
}

// Signed in but offline falls through both branches below, so the pets, the cache and the
// subscription stay as they are until the connection returns.
void KittenTrackingNotifier::onSession(const SessionState& previous, const SessionState& next) {
    if (!next.initialized) return;
    if (next.isLoggedIn && !next.offline) {
        // Session changes can arrive while already online. Dropping the old connection first keeps
        // a socket update from being handled twice.
        unsubscribe();
        subscribe();
        // A refresh is started only on the step from not online to online, not on other changes
        // within an online session.
        const bool wasOnline = previous.initialized && previous.isLoggedIn && !previous.offline;
        if (!wasOnline) scheduleRefresh();
        return;
    }
    if (!next.isLoggedIn) {
        m_heartbeatTimer->stop();
        m_retryTimer->stop();
        unsubscribe();
        // From here on, answers still under way carry an older epoch and are dropped. Zeroing the
        // flights lets the next sign-in start a refresh without waiting for them.
        ++m_sessionEpoch;
        m_refreshFlight = 0;
        m_zoneFlight = 0;
        m_heartbeatOwed = false;
        setState(KittenTrackingState{});
        clearCache();
    }
}

void KittenTrackingNotifier::subscribe() {
    auto& stream = m_container->read(socketProvider).onTractiveUpdate();
    m_subscription = connect(&stream, &SocketEventStream::received, this,
                             [this](const JsonNode& payload) { onTractiveUpdate(payload); });
}

void KittenTrackingNotifier::unsubscribe() {
    if (m_subscription) disconnect(m_subscription);
    m_subscription = {};
}

// Starts a refresh unless one is in flight; 0 means none. The number also tells flights apart: if
// flight 1 is cut off by a sign-out and flight 2 starts after the next sign-in, the end of 1 finds
// 2 here and leaves it running.
void KittenTrackingNotifier::scheduleRefresh() {
    if (m_refreshFlight != 0 || !m_container) return;
    const quint64 flight = ++m_nextRefreshFlight;
    m_refreshFlight = flight;
    // The lambda captures nothing and takes its values as parameters: a coroutine copies those
    // into its frame, whereas captures would die with the lambda at the end of this statement.
    fireAndForget(
        [](KittenTrackingNotifier* self, quint64 flight,
           std::shared_ptr<bool> alive) -> QCoro::Task<void> {
            auto refreshing = self->refreshAll();
            co_await std::move(refreshing);
            if (!*alive || self->m_refreshFlight != flight) co_return;
            self->m_refreshFlight = 0;
            emit self->refreshEnded();
        }(this, flight, m_alive),
        QStringLiteral("Kitten tracking refresh"));
}

// Asks for the status first, and only with access for settings and pets, then starts the zone
// load. On failure the pets already known stay in place.
QCoro::Task<void> KittenTrackingNotifier::refreshAll() {
    if (!signedInOnline()) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 epoch = m_sessionEpoch;
    ApiClient* api = &m_container->read(apiProvider);
    // This refresh stands in for a waiting retry, which would otherwise repeat it shortly after.
    m_retryTimer->stop();
    {
        KittenTrackingState next = state();
        next.refreshing = true;
        setState(std::move(next));
    }
    std::exception_ptr failure;
    try {
        auto asking = KittenTrackingApi::status(api);
        const KittenTrackingApi::Status status = co_await std::move(asking);
        // After a sign-out the state has been cleared; going on would put the former user's data
        // back.
        if (!*alive || epoch != m_sessionEpoch) co_return;
        // A clear "no" from the server is an answer and not a failure: the pets go, the cache goes
        // with them, and no retry is set.
        if (!status.enabled || !status.access) {
            KittenTrackingState next = state();
            next.serverEnabled = status.enabled;
            next.hasAccess = false;
            next.loaded = true;
            next.refreshing = false;
            next.pets = {};
            setState(std::move(next));
            clearCache();
            co_return;
        }
        {
            KittenTrackingState next = state();
            next.serverEnabled = true;
            next.hasAccess = true;
            setState(std::move(next));
        }
        // Both requests go out together; the pets' failure is not lost
        // behind the settings'.
        auto settingsTask = KittenTrackingApi::settings(api);
        auto petsTask = KittenTrackingApi::pets(api);
        std::optional<KittenTrackingSettings> settings;
        std::exception_ptr settingsFailure;
        try {
            settings = co_await std::move(settingsTask);
        } catch (...) {
            settingsFailure = std::current_exception();
        }
        // If both requests fail, this line throws first, so the pets' error decides below whether
        // a retry follows. A settings error alone is thrown again on the next line.
        const QList<TractivePet> incoming = co_await std::move(petsTask);
        if (settingsFailure) std::rethrow_exception(settingsFailure);
        if (!*alive || epoch != m_sessionEpoch) co_return;

        KittenTrackingState next = state();
        const QList<TractivePet> merged = mergePetGaps(next.pets, incoming);
        // An empty pet list does not wipe the pets shown; the last known ones stay.
        if (!merged.isEmpty()) next.pets = merged;
        next.loaded = true;
        next.refreshing = false;
        next.trackingEnabled = settings->trackingEnabled;
        next.homeCardEnabled = settings->homeCardEnabled;
        next.geofenceAlertsEnabled = settings->geofenceAlertsEnabled;
        next.geofenceAlertsLiveOnly = settings->geofenceAlertsLiveOnly;
        next.hideActivityCard = settings->hideActivityCard;
        next.mapUseRawGps = settings->mapUseRawGps;
        next.mapHomeSnapMode = settings->mapHomeSnapMode;
        if (settings->alertSnoozeUntil) next.alertSnoozeUntil = settings->alertSnoozeUntil;
        setState(std::move(next));
        saveCache();
        fireAndForget(
            [](KittenTrackingNotifier* self) -> QCoro::Task<void> {
                auto loading = self->loadGeofences();
                co_await std::move(loading);
            }(this),
            QStringLiteral("Kitten zone load"));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive || epoch != m_sessionEpoch) co_return;
    const bool timedOut = isReceiveTimeout(failure);
    if (timedOut)
        qDebug().noquote() << "Kitten tracking refresh timed out; using cached data";
    else
        qDebug().noquote() << "Kitten tracking refresh failed:" << apiErrorText(failure);
    // `loaded` is set after a failure too, so that whoever waits for the first load is not kept
    // waiting; it does not mean that fresh data came.
    KittenTrackingState next = state();
    next.loaded = true;
    next.refreshing = false;
    setState(std::move(next));
    // Besides time-outs, a retry is set when there is nothing to show: access not confirmed and no
    // pets. Another error with pets on hand sets no timer.
    if (timedOut || (!state().hasAccess && state().pets.isEmpty())) scheduleRetry();
}

void KittenTrackingNotifier::scheduleRetry() {
    m_retryTimer->stop();
    m_retryTimer->start(kRetryMs);
}

// Waits for a scheduled refresh in flight rather than starting a second one. Otherwise it
// refreshes if nothing is loaded, or if there is access but still no pets; loaded without access
// counts as done.
QCoro::Task<void> KittenTrackingNotifier::ensureLoaded() {
    if (!m_container) co_return;
    if (m_refreshFlight != 0) {
        const std::shared_ptr<bool> alive = m_alive;
        co_await qCoro(this, &KittenTrackingNotifier::refreshEnded);
        co_return;
    }
    const KittenTrackingState& s = state();
    if (s.loaded && (!s.hasAccess || !s.pets.isEmpty())) co_return;
    auto refreshing = refreshAll();
    co_await std::move(refreshing);
}

// The light poll: pets alone, without status, settings or zones. It returns at once without
// access, and a failure is logged and not passed on, so callers such as the track history carry on
// with the pets they have.
QCoro::Task<void> KittenTrackingNotifier::refreshPets() {
    if (!m_container || !state().hasAccess) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 epoch = m_sessionEpoch;
    try {
        auto loading = KittenTrackingApi::pets(&m_container->read(apiProvider));
        const QList<TractivePet> incoming = co_await std::move(loading);
        if (!*alive || epoch != m_sessionEpoch) co_return;
        const QList<TractivePet> merged = mergePetGaps(state().pets, incoming);
        // An unchanged answer ends here, which spares the listeners a new state and the
        // preferences file a write on each poll.
        if (merged.isEmpty() || !petsMeaningfullyChanged(state().pets, merged)) co_return;
        KittenTrackingState next = state();
        next.pets = merged;
        setState(std::move(next));
        saveCache();
    } catch (const std::exception& e) {
        // The map polls again; a missed poll only keeps the last pets.
        qDebug().noquote() << "Kitten pet refresh failed:" << e.what();
    }
}

// Fills fields missing from the new records with the last known values, matched by pet id. The
// result follows the order and membership of `incoming`: a pet missing there is not carried over.
// The map points into `current`, which must not change meanwhile.
QList<TractivePet> KittenTrackingNotifier::mergePetGaps(const QList<TractivePet>& current,
                                                        const QList<TractivePet>& incoming) {
    QHash<QString, const TractivePet*> byId;
    for (const TractivePet& pet : current) byId.insert(pet.id, &pet);
    QList<TractivePet> out;
    out.reserve(incoming.size());
    for (const TractivePet& in : incoming) {
        const TractivePet* old = byId.value(in.id);
        // A record with both battery and daily walk is taken whole, and so is a pet not seen
        // before. With a battery of 80 but no daily walk, the 80 stays and the walk comes from the
        // old record.
        if ((in.batteryPercent && in.dailyWalkMeters) || !old) {
            out.append(in);
            continue;
        }
        TractivePet pet = in;
        auto fill = [](auto& field, const auto& previous) {
            if (!field) field = previous;
        };
        fill(pet.lastSyncedAt, old->lastSyncedAt);
        fill(pet.batteryPercent, old->batteryPercent);
        fill(pet.trackerOnline, old->trackerOnline);
        fill(pet.trackerStatus, old->trackerStatus);
        fill(pet.trackerState, old->trackerState);
        fill(pet.trackerModelNumber, old->trackerModelNumber);
        fill(pet.trackerHwEdition, old->trackerHwEdition);
        fill(pet.trackerCharging, old->trackerCharging);
        fill(pet.dailyWalkMeters, old->dailyWalkMeters);
        fill(pet.dailyWalkDay, old->dailyWalkDay);
        fill(pet.heartRateBpm, old->heartRateBpm);
        fill(pet.respiratoryRateRpm, old->respiratoryRateRpm);
        fill(pet.heartRateStatus, old->heartRateStatus);
        fill(pet.respiratoryRateStatus, old->respiratoryRateStatus);
        fill(pet.heartRangeLower, old->heartRangeLower);
        fill(pet.heartRangeUpper, old->heartRangeUpper);
        fill(pet.respiratoryRangeLower, old->respiratoryRangeLower);
        fill(pet.respiratoryRangeUpper, old->respiratoryRangeUpper);
        fill(pet.vitalsFetchedAt, old->vitalsFetchedAt);
        // This is a plain flag that cannot be missing, so "or" is used: once known to be
        // supported, it stays so through a partial record.
        pet.supportsVitals = in.supportsVitals || old->supportsVitals;
        out.append(pet);
    }
    return out;
}

// Compares by id over a chosen set of fields, so a new order or a new heart rate alone is no
// change. A field that should redraw the map or be saved when it alone changes has to be added to
// this list.
bool KittenTrackingNotifier::petsMeaningfullyChanged(const QList<TractivePet>& current,
                                                     const QList<TractivePet>& incoming) {
    if (current.size() != incoming.size()) return true;
    QHash<QString, const TractivePet*> byId;
    for (const TractivePet& pet : current) byId.insert(pet.id, &pet);
    for (const TractivePet& in : incoming) {
        const TractivePet* old = byId.value(in.id);
        if (!old) return true;
        if (in.lat != old->lat || in.lng != old->lng || in.liveActive != old->liveActive ||
            in.liveRequestedByName != old->liveRequestedByName ||
            in.lastUpdateAt != old->lastUpdateAt || in.lastSyncedAt != old->lastSyncedAt ||
            in.batteryPercent != old->batteryPercent || in.zoneId != old->zoneId ||
            in.zoneName != old->zoneName || in.activityState != old->activityState ||
            in.trackerOnline != old->trackerOnline || in.dailyWalkMeters != old->dailyWalkMeters)
            return true;
    }
    return false;
}

// Takes pets pushed over the socket. Unreadable or empty payloads are dropped, and the rest pass
// the same merge and change test as a poll.
void KittenTrackingNotifier::onTractiveUpdate(const JsonNode& payload) {
    QList<TractivePet> incoming;
    try {
        incoming = RecordReader(payload).list<TractivePet>(u"pets");
    } catch (const std::exception& e) {
        qDebug().noquote() << "Kitten update dropped:" << e.what();
        return;
    }
    if (incoming.isEmpty()) return;
    const QList<TractivePet> merged = mergePetGaps(state().pets, incoming);
    if (!petsMeaningfullyChanged(state().pets, merged)) return;
    bool wasLive = false;
    // Noted before the state changes, since the step from live to not live decides the watch tier
    // below.
    for (const TractivePet& pet : state().pets) wasLive = wasLive || pet.liveActive;
    QStringList liveIds;
    for (const TractivePet& pet : merged)
        if (pet.liveActive) liveIds.append(pet.trackerId);
    const quint64 epoch = m_sessionEpoch;
    // The state is set from the event loop and not inside the socket's signal. A sign-out can
    // happen in between, hence the epoch check.
    QTimer::singleShot(0, this, [this, merged, wasLive, liveIds, epoch] {
        if (epoch != m_sessionEpoch) return;
        KittenTrackingState next = state();
        next.pets = merged;
        setState(std::move(next));
        // An idle watch is not woken by a pushed update. Otherwise a live pet raises the tier to
        // "live", and when the last live pet stops, "live" falls back to "map".
        if (m_tier != QLatin1String("idle")) {
            if (!liveIds.isEmpty())
                setWatchTier(QStringLiteral("live"), liveIds);
            else if (wasLive && m_tier == QLatin1String("live"))
                setWatchTier(QStringLiteral("map"));
        }
        saveCache();
    });
}

// Remembers the tier, reports it at once and restarts the timer, so the next heartbeat is a full
// interval away. "idle" is still sent once, to let the server know, and then the timer stays off.
void KittenTrackingNotifier::setWatchTier(const QString& tier, const QStringList& liveTrackerIds) {
    m_tier = tier;
    m_liveTrackerIds = liveTrackerIds;
    // A tier chosen while a heartbeat is in the air goes out when it lands:
    // otherwise closing the map then would leave the server polling fast.
    if (m_heartbeatInFlight) m_heartbeatOwed = true;
    sendWatchHeartbeat();
    if (!m_heartbeatTimer) return;
    m_heartbeatTimer->stop();
    if (tier != QLatin1String("idle")) m_heartbeatTimer->start(kHeartbeatMs);
}

// The timer, a tier change and a finished heartbeat all come through here, which keeps it to one
// request at a time. The owed mark is cleared because this send carries the current tier.
void KittenTrackingNotifier::sendWatchHeartbeat() {
    if (!m_container || !state().hasAccess) return;
    if (!m_container->read(sessionProvider).state().isLoggedIn) return;
    if (m_heartbeatInFlight) return;
    m_heartbeatInFlight = true;
    m_heartbeatOwed = false;
    fireAndForget(heartbeat(m_tier, m_liveTrackerIds), QStringLiteral("Kitten watch heartbeat"));
}

// Errors are only logged, so that the code after the catch still runs. If the in-flight mark
// stayed set, no further heartbeat would go out.
QCoro::Task<void> KittenTrackingNotifier::heartbeat(QString tier, QStringList ids) {
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto sending = KittenTrackingApi::watch(&m_container->read(apiProvider), tier, ids);
        co_await std::move(sending);
    } catch (const std::exception& e) {
        qDebug().noquote() << "Kitten watch heartbeat failed:" << e.what();
    }
    if (!*alive) co_return;
    m_heartbeatInFlight = false;
    // Example: "live" is in the air when the map closes and "idle" is chosen. That send was held
    // back and marked as owed, and it goes out now.
    if (m_heartbeatOwed) sendWatchHeartbeat();
}

// Shows the switch at once and corrects it later: the pet is changed and marked busy, then the
// server's answer replaces it or a failure puts it back. A second tap while busy, or an unknown
// pet, gives false without a request.
QCoro::Task<bool> KittenTrackingNotifier::setPetLive(QString petId, bool enabled) {
    if (!m_container) co_return false;
    if (state().liveToggleBusyPetIds.contains(petId)) co_return false;
    const TractivePet* found = state().pet(petId);
    if (!found) co_return false;
    // A copy is needed: `found` points into the state, which is replaced below, and the failure
    // path needs the record from before the switch.
    const TractivePet earlier = *found;
    const std::shared_ptr<bool> alive = m_alive;
    const quint64 epoch = m_sessionEpoch;
    {
        KittenTrackingState next = state();
        next.liveToggleBusyPetIds.insert(petId);
        for (TractivePet& pet : next.pets) {
            if (pet.id != petId) continue;
            pet.liveActive = enabled;
            if (!enabled) pet.liveRequestedByName.reset();
        }
        setState(std::move(next));
        saveCache();
    }
    try {
        auto sending = KittenTrackingApi::setLive(&m_container->read(apiProvider), petId, enabled);
        const std::optional<TractivePet> answer = co_await std::move(sending);
        if (!*alive || epoch != m_sessionEpoch) co_return false;
        KittenTrackingState next = state();
        next.liveToggleBusyPetIds.remove(petId);
        // No pet in the answer still counts as success, and the value shown since the tap stays.
        if (answer) {
            for (TractivePet& pet : next.pets)
                if (pet.id == answer->id) pet = *answer;
        }
        setState(std::move(next));
        if (answer) saveCache();
        co_return true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "Kitten live switch failed:" << e.what();
    }
    // After a sign-out there is no pet to put back, and the cleared state has no busy mark either.
    if (!*alive || epoch != m_sessionEpoch) co_return false;
    KittenTrackingState next = state();
    next.liveToggleBusyPetIds.remove(petId);
    for (TractivePet& pet : next.pets)
        if (pet.id == petId) pet = earlier;
    setState(std::move(next));
    saveCache();
    co_return false;
}

QString KittenTrackingNotifier::petAvatarPath(const QString& petId) {
    return KittenTrackingApi::petAvatarPath(petId);
}

// The stored values only tell whether there is a photo; the path returned leads to the app's own
// server in either case. Without a photo the string is null.
QString KittenTrackingNotifier::petPhotoPath(const TractivePet& pet) {
    const bool hasPhoto =
        (pet.customAvatarUrl && !pet.customAvatarUrl->isEmpty()) ||
        (pet.tractiveProfilePictureId && !pet.tractiveProfilePictureId->isEmpty());
    return hasPhoto ? petAvatarPath(pet.id) : QString();
}

// Writes nothing without access or when both pets and zones are empty, so a start without data
// leaves an earlier cache in place. Removing it is left to clearCache().
void KittenTrackingNotifier::saveCache() {
    const KittenTrackingState& s = state();
    if (!s.hasAccess || (s.pets.isEmpty() && s.geofences.isEmpty())) return;
    const QByteArray text =
        QJsonDocument(encodeKittenTrackingCache(s)).toJson(QJsonDocument::Compact);
    Prefs& prefs = Prefs::instance();
    prefs.setString(QString::fromLatin1(kKittenTrackingCacheKey), QString::fromUtf8(text));
    if (!prefs.sync())
        qDebug().noquote() << "Kitten cache save failed: the preferences file could not be written";
}

// Called on sign-out and when the server denies access, so that the next start does not show those
// pets from the cache.
void KittenTrackingNotifier::clearCache() {
    Prefs& prefs = Prefs::instance();
    prefs.remove(QString::fromLatin1(kKittenTrackingCacheKey));
    prefs.sync();
}

const Provider<KittenTrackingNotifier> kittenTrackingProvider{
    [](ProviderContainer& c) { return std::make_unique<KittenTrackingNotifier>(c); }};
