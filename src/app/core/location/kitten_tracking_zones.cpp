// The tracking notifier's zone and settings commands: loading the zones (one
// unforced load at a time, a slow retry while none are known), merging the
// vendor's zones with the household's own, the house zone, the alert snooze
// and the settings.
#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_tracking_api.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_client.h"
#include "models/record_parse_error.h"

#include <QCoroSignal>
#include <QDebug>

// Vendor zones add up across loads, while the household's own zones come from the loaded list
// alone. With vendor zone A and own zone H loaded, and vendor zones A and B and own zone G
// current, the result is A (as loaded), B, H; G is gone. Vendor zones come first in every merged
// result.
QList<GeofenceZone> KittenTrackingNotifier::mergeGeofenceZonesAfterLoad(
    const QList<GeofenceZone>& loaded, const QList<GeofenceZone>& current) {
    // An empty answer changes nothing, own zones included, so a zone that was deleted must be
    // taken out of the state by other means.
    if (loaded.isEmpty()) return current;
    QList<GeofenceZone> loadedVendor, currentVendor, own;
    for (const GeofenceZone& zone : loaded) (zone.isVendorZone() ? loadedVendor : own).append(zone);
    for (const GeofenceZone& zone : current)
        if (zone.isVendorZone()) currentVendor.append(zone);
    QList<GeofenceZone> out;
    if (currentVendor.isEmpty()) {
        out = loadedVendor;
    } else if (!loadedVendor.isEmpty()) {
        out = loadedVendor;
        QSet<QString> ids;
        for (const GeofenceZone& zone : loadedVendor) ids.insert(zone.id);
        for (const GeofenceZone& zone : currentVendor)
            if (!ids.contains(zone.id)) out.append(zone);
    } else {
        // The answer held only own zones; the vendor zones already known stay.
        out = currentVendor;
    }
    out.append(own);
    return out;
}

// A load is known by its id: the caller that starts it announces the end through
// geofenceLoadEnded, and unforced callers that arrive meanwhile wait for that signal instead of
// asking the server again.
QCoro::Task<std::optional<int>> KittenTrackingNotifier::loadGeofences(bool force) {
    if (!m_container || !state().hasAccess) co_return std::nullopt;
    const std::shared_ptr<bool> alive = m_alive;
    if (m_zoneFlight != 0 && !force) {
        // Copied because a forced load may put its own id into m_zoneFlight while this caller
        // waits.
        const quint64 awaited = m_zoneFlight;
        // The load ends with its own id; another load's end is not ours.
        while (true) {
            const auto ended = co_await qCoro(this, &KittenTrackingNotifier::geofenceLoadEnded);
            if (std::get<0>(ended) != awaited) continue;
            const int count = std::get<1>(ended);
            co_return count < 0 ? std::nullopt : std::optional<int>(count);
        }
    }
    const quint64 loadId = ++m_nextZoneFlight;
    m_zoneFlight = loadId;
    auto loading = runGeofenceLoad(loadId, force);
    const std::optional<int> count = co_await std::move(loading);
    // The local copy of the shared flag outlives the notifier; once it reads false, no member may
    // be touched.
    if (!*alive) co_return count;
    // Only the latest load clears the field. If forced load 5 starts while load 4 runs, the end of
    // 4 leaves 5 in place, and callers waiting for 4 still get 4's count.
    if (m_zoneFlight == loadId) m_zoneFlight = 0;
    emit geofenceLoadEnded(loadId, count.value_or(-1));
    co_return count;
}

// Asks the server, merges the answer into the state and returns the number of zones then held,
// which can be higher than the number the server sent.
QCoro::Task<std::optional<int>> KittenTrackingNotifier::runGeofenceLoad(quint64 loadId,
                                                                        bool force) {
    Q_UNUSED(loadId);
    const std::shared_ptr<bool> alive = m_alive;
    // The epoch is taken before the request, so an answer that arrives after a sign-out cannot put
    // the earlier user's zones into the state or the cache.
    const quint64 epoch = m_sessionEpoch;
    try {
        auto loading = KittenTrackingApi::geofences(&m_container->read(apiProvider), force);
        const QList<GeofenceZone> loaded = co_await std::move(loading);
        if (!*alive || epoch != m_sessionEpoch) co_return std::nullopt;
        const QList<GeofenceZone> merged = mergeGeofenceZonesAfterLoad(loaded, state().geofences);
        // The merge is empty only when neither the answer nor the state has a zone; a forced load
        // then leaves the state untouched.
        if (!merged.isEmpty() || (!force && state().geofences.isEmpty())) {
            KittenTrackingState next = state();
            next.geofences = merged;
            setState(std::move(next));
        }
        if (state().geofences.isEmpty())
            scheduleGeofenceRetry();
        else
            m_zoneRetryTimer->stop();
        saveCache();
        co_return int(state().geofences.size());
    } catch (const ApiError& e) {
        if (e.kind == ApiErrorKind::receiveTimeout)
            qDebug().noquote() << "Geofence load timed out; using cached zones";
        else
            qDebug().noquote() << "Geofence load failed:" << e.toString();
    } catch (const std::exception& e) {
        qDebug().noquote() << "Geofence load failed:" << e.what();
    }
    // Checked again because a failure, too, can arrive after the notifier is gone or the user has
    // signed out.
    if (!*alive || epoch != m_sessionEpoch) co_return std::nullopt;
    if (state().geofences.isEmpty()) {
        scheduleGeofenceRetry();
        co_return std::nullopt;
    }
    // A failed load still counts as a result while zones are known: with 3 cached zones a timeout
    // gives 3, not none.
    co_return int(state().geofences.size());
}

// Stopping first restarts the wait, so repeated failures leave one retry pending, 20 s after the
// latest.
void KittenTrackingNotifier::scheduleGeofenceRetry() {
    m_zoneRetryTimer->stop();
    m_zoneRetryTimer->start(kZoneRetryMs);
}

// Removing before appending keeps at most one house zone; without a value the zone is just
// removed. The new one goes to the end, which keeps vendor zones in front.
void KittenTrackingNotifier::replaceHouseZone(const std::optional<GeofenceZone>& zone) {
    KittenTrackingState next = state();
    next.geofences.removeIf([](const GeofenceZone& z) { return z.id == GeofenceZone::kHouseId; });
    if (zone) next.geofences.append(*zone);
    setState(std::move(next));
}

QCoro::Task<bool> KittenTrackingNotifier::saveHouseGeofence(QList<GeoPoint> points) {
    if (!m_container || points.size() < 3) co_return false;
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto saving = KittenTrackingApi::saveHouseGeofence(&m_container->read(apiProvider), points);
        const std::optional<GeofenceZone> zone = co_await std::move(saving);
        // The server has already accepted the outline, so the answer is true even though there is
        // no state left to update.
        if (!*alive) co_return true;
        // An answer without a zone still counts as saved, but leaves the state and the cache as
        // they are.
        if (zone) {
            replaceHouseZone(zone);
            saveCache();
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "House geofence save failed:" << e.what();
        co_return false;
    }
    // Not awaited, so the caller has its answer before the zones are reloaded. The notifier is
    // passed as an argument because a coroutine keeps its parameters in its frame; a capture would
    // live in the temporary lambda, which is gone after this statement.
    fireAndForget(
        [](KittenTrackingNotifier* self) -> QCoro::Task<void> {
            auto loading = self->loadGeofences();
            co_await std::move(loading);
        }(this),
        QStringLiteral("Kitten zone load"));
    co_return true;
}

QCoro::Task<bool> KittenTrackingNotifier::clearHouseGeofence() {
    if (!m_container) co_return false;
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto clearing = KittenTrackingApi::clearHouseGeofence(&m_container->read(apiProvider));
        co_await std::move(clearing);
    } catch (const std::exception& e) {
        qDebug().noquote() << "House geofence clear failed:" << e.what();
        co_return false;
    }
    if (!*alive) co_return true;
    // Removed here and not left to the load below: if no zones remain on the server, the merge
    // returns the current list and would keep the house zone.
    replaceHouseZone(std::nullopt);
    saveCache();
    fireAndForget(
        [](KittenTrackingNotifier* self) -> QCoro::Task<void> {
            auto loading = self->loadGeofences();
            co_await std::move(loading);
        }(this),
        QStringLiteral("Kitten zone load"));
    co_return true;
}

// The end time comes from the server, and an empty one clears the snooze. A failure leaves the
// earlier value. No cache is written, since the snooze is not part of it.
QCoro::Task<void> KittenTrackingNotifier::snooze(std::optional<int> minutes, bool untilToday) {
    if (!m_container) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    try {
        auto asking =
            KittenTrackingApi::snooze(&m_container->read(apiProvider), minutes, untilToday);
        const std::optional<QDateTime> until = co_await std::move(asking);
        if (!*alive) co_return;
        KittenTrackingState next = state();
        next.alertSnoozeUntil = until;
        setState(std::move(next));
    } catch (const std::exception& e) {
        qDebug().noquote() << "Kitten alert snooze failed:" << e.what();
    }
}

// The change reaches the state only after the server has accepted it. The fields are set on a copy
// that is stored as a whole, so a value of the wrong type discards the entire local change and
// leads to the full refresh at the end.
QCoro::Task<void> KittenTrackingNotifier::patchSettings(QJsonObject partial) {
    if (!m_container) co_return;
    const std::shared_ptr<bool> alive = m_alive;
    bool failed = false;
    try {
        auto sending = KittenTrackingApi::patchSettings(&m_container->read(apiProvider), partial);
        co_await std::move(sending);
        if (!*alive) co_return;
        KittenTrackingState next = state();
        // A missing or null key leaves its field alone: {"homeCardEnabled": false} changes that
        // one flag and keeps the other five.
        const auto flag = [&](const char* key, bool& field) {
            const QJsonValue value = partial.value(QLatin1String(key));
            if (value.isUndefined() || value.isNull()) return;
            if (!value.isBool())
                throw RecordParseError(QString::fromLatin1(key), QStringLiteral("not a boolean"));
            field = value.toBool();
        };
        flag("trackingEnabled", next.trackingEnabled);
        flag("homeCardEnabled", next.homeCardEnabled);
        flag("geofenceAlertsEnabled", next.geofenceAlertsEnabled);
        flag("geofenceAlertsLiveOnly", next.geofenceAlertsLiveOnly);
        flag("hideActivityCard", next.hideActivityCard);
        flag("mapUseRawGps", next.mapUseRawGps);
        const QJsonValue mode = partial.value(QStringLiteral("mapHomeSnapMode"));
        if (!mode.isUndefined() && !mode.isNull()) {
            if (!mode.isString())
                throw RecordParseError(QStringLiteral("mapHomeSnapMode"),
                                       QStringLiteral("not a text"));
            next.mapHomeSnapMode = kittenMapHomeSnapModeFromWire(mode.toString());
        }
        setState(std::move(next));
        saveCache();
    } catch (const std::exception& e) {
        qDebug().noquote() << "Kitten settings change failed:" << e.what();
        // Only noted here, because co_await is not allowed inside a catch block; the refresh has
        // to run after it.
        failed = true;
    }
    if (!failed || !*alive) co_return;
    // The server's values come back with a full refresh.
    auto refreshing = refreshAll();
    co_await std::move(refreshing);
}
