/*
 * Loads and keeps the cats' position tracks for one time window. A load takes a new generation
 * number, picks its candidates and lets up to two workers draw from one shared run; answers go
 * into the cache, and the drawn lines are rebuilt from cache and selection. Coroutines here can be
 * overtaken by a newer load or outlive the object, so after a wait they check the shared alive
 * flag, and in a load the generation too, before they touch members. Candidates come from the
 * tracking notifier's pet list, so bootstrap() refreshes that list before it selects and loads.
 */
#include "core/location/kitten_track_history.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_daily_walk.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_client.h"
#include "models/json/json_node.h"
#include "models/json/json_text.h"

#include <QUrlQuery>

#include <stdexcept>
#include <vector>

// The work list shared by the workers of one load. The candidates and the window are fixed before
// the first worker starts; afterwards only `next` moves.
struct KittenTrackHistory::LoadRun {
    quint64 generation = 0;
    QStringList candidates;
    qsizetype next = 0;
    QDateTime from;
    QDateTime to;
};

namespace {

// Decides what fetchIntoCache() may try again: these three kinds lead to a second attempt, any
// other error ends the fetch.
bool historyIsTimeout(ApiErrorKind kind) {
    return kind == ApiErrorKind::connectionTimeout || kind == ApiErrorKind::sendTimeout ||
           kind == ApiErrorKind::receiveTimeout;
}

}  // namespace

KittenTrackHistory::KittenTrackHistory(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {}

// Suspended coroutines hold their own copy of this pointer, so they can still read the flag once
// the members are gone.
KittenTrackHistory::~KittenTrackHistory() {
    *m_alive = false;
}

// The Z in the pattern is plain text and converts nothing, so toUTC() has to come first: 14:05 at
// UTC+2 becomes "T12:05:00.000Z" after the date.
QString KittenTrackHistory::isoUtc(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// A missing or null "points" means no track and gives an empty list, while a wrong shape throws.
// fetchIntoCache() relies on the difference: the first counts as success, the second as failure.
QList<GeoPoint> KittenTrackHistory::parsePoints(const QByteArray& body) {
    const JsonNode root = parseJsonText(body);
    if (!root.isObject()) throw std::runtime_error("the track answer is not an object");
    const JsonNode* points = root.find(u"points");
    if (!points || points->isNull()) return {};
    if (!points->isArray()) throw std::runtime_error("\"points\" is not a list");
    QList<GeoPoint> out;
    out.reserve(points->items().size());
    for (const JsonNode& point : points->items()) out.append(GeoPoint::fromJson(point));
    return out;
}

QStringList KittenTrackHistory::petIdsInListOrder() const {
    QStringList ids;
    for (const TractivePet& pet : m_container.read(kittenTrackingProvider).state().pets)
        ids.append(pet.id);
    return ids;
}

QCoro::Task<void> KittenTrackHistory::bootstrap() {
    const std::shared_ptr<bool> alive = m_alive;
    KittenTrackingNotifier& tracking = m_container.read(kittenTrackingProvider);
    auto refreshing = tracking.refreshPets();
    co_await std::move(refreshing);
    if (!*alive) co_return;
    auto zones = tracking.loadGeofences();
    co_await std::move(zones);
    if (!*alive) co_return;
    const QStringList ids = petIdsInListOrder();
    // With no pets known the earlier selection stays, and the load below then ends at its empty
    // check.
    if (!ids.isEmpty()) m_selected = ids;
    emit changed();
    fireAndForget(refreshKittenDailyWalk(&m_container), QStringLiteral("track history walk"));
    auto loading = load(true, true);
    co_await std::move(loading);
}

QCoro::Task<void> KittenTrackHistory::load(bool force, bool prefetchAll) {
    const std::shared_ptr<bool> alive = m_alive;
    // Counted up even when the load ends early below, so that answers to older loads are dropped
    // in that case too.
    const quint64 generation = ++m_generation;
    const QStringList pets = petIdsInListOrder();
    if (pets.isEmpty() || m_selected.isEmpty()) {
        m_tracks.clear();
        m_loading = false;
        emit changed();
        co_return;
    }
    // The cache holds tracks of one window length. Without this, a 6 hour track could be drawn
    // beside a 24 hour one.
    if (force || m_cachedWindowHours != m_windowHours) {
        m_cache.clear();
        m_failed.clear();
        m_cachedWindowHours = m_windowHours;
    }
    auto run = std::make_shared<LoadRun>();
    run->generation = generation;
    for (const QString& id : pets) {
        if (!prefetchAll && !m_selected.contains(id)) continue;
        if (!force && m_cache.contains(id)) continue;
        run->candidates.append(id);
    }
    // With nothing to fetch, the busy state is not raised and the kept tracks are simply drawn
    // again.
    if (!run->candidates.isEmpty()) {
        m_loading = true;
        m_loadFailed = false;
        emit changed();
    }
    // One window for every cat of this load.
    run->to = m_container.read(clockProvider).clock().now().toUTC();
    // For 24 hours this goes back 86400 seconds.
    run->from = run->to.addSecs(-qint64(m_windowHours) * 3600);

    std::vector<QCoro::Task<void>> workers;
    const qsizetype count = std::min<qsizetype>(kMaxWorkers, run->candidates.size());
    // A QCoro task runs at once up to its first wait, so the workers are already under way
    // together before the loop below awaits them. With three cats, the worker that finishes first
    // takes the third.
    for (qsizetype i = 0; i < count; ++i) workers.push_back(worker(run));
    for (QCoro::Task<void>& w : workers) co_await std::move(w);
    // An overtaken load leaves `m_loading` alone: the flag now belongs to the newer load.
    if (!*alive || generation != m_generation) co_return;

    syncTracksFromCache();
    m_loading = false;
    bool candidateFailed = false;
    for (const QString& id : run->candidates) candidateFailed |= m_failed.contains(id);
    // One failed cat among others that can be drawn is no failed load; its id is still found in
    // `m_failed`.
    m_loadFailed = m_tracks.isEmpty() && candidateFailed;
    emit changed();
    if (!m_tracks.isEmpty()) emit fitRequested();
}

QCoro::Task<void> KittenTrackHistory::worker(std::shared_ptr<LoadRun> run) {
    const std::shared_ptr<bool> alive = m_alive;
    while (*alive && run->generation == m_generation && run->next < run->candidates.size()) {
        // The index moves on before the first wait, so the other worker cannot take the same cat.
        const QString petId = run->candidates.at(run->next++);
        auto fetching = fetchIntoCache(petId, run);
        co_await std::move(fetching);
    }
}

QCoro::Task<void> KittenTrackHistory::fetchIntoCache(QString petId, std::shared_ptr<LoadRun> run) {
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<QList<GeoPoint>> points;
    for (int attempt = 0; attempt < 2 && !points; ++attempt) {
        bool retry = false;
        try {
            auto fetching = fetch(petId, run->from, run->to);
            QList<GeoPoint> got = co_await std::move(fetching);
            points = std::move(got);
        } catch (const ApiError& e) {
            retry = historyIsTimeout(e.kind);
        } catch (const std::exception&) {
            retry = false;
        }
        if (!*alive) co_return;
        // Only a time-out on the first attempt gets past this line, to the pause and the second
        // attempt.
        if (points || !retry || attempt == 1) break;
        auto pause = sleepFor(m_container.read(clockProvider).clock(), kRetryDelayMs);
        co_await std::move(pause);
        if (!*alive) co_return;
    }
    // A late answer may belong to another window length, so it must not reach the cache.
    if (run->generation != m_generation) co_return;
    if (!points) {
        m_failed.insert(petId);
        co_return;
    }
    m_failed.remove(petId);
    // An empty track is not kept, so isCached() stays false and a later unforced load asks for
    // this cat again.
    if (points->isEmpty())
        m_cache.remove(petId);
    else
        m_cache.insert(petId, *points);
    // Draws this cat as soon as its answer is in, without waiting for the rest of the load.
    syncTracksFromCache();
    m_loadFailed = false;
    emit changed();
}

QCoro::Task<QList<GeoPoint>> KittenTrackHistory::fetch(QString petId, QDateTime from,
                                                       QDateTime to) {
    ApiRequest request;
    // A pet id is outside input: it must stay one segment of the path.
    request.path =
        QStringLiteral("/api/tractive/pets/%1/history").arg(ApiClient::pathSegment(petId));
    request.query.addQueryItem(QStringLiteral("from"), isoUtc(from));
    request.query.addQueryItem(QStringLiteral("to"), isoUtc(to));
    request.receiveTimeout = m_receiveTimeout;
    auto sending = m_container.read(apiProvider).send(std::move(request));
    const ApiResponse response = co_await std::move(sending);
    QList<GeoPoint> points = parsePoints(response.bytes);
    co_return points;
}

// Selected cats without a kept track are left out, so the list can be shorter than the selection.
void KittenTrackHistory::syncTracksFromCache() {
    m_tracks.clear();
    for (const QString& id : m_selected) {
        const auto found = m_cache.constFind(id);
        if (found != m_cache.constEnd()) m_tracks.append({id, *found});
    }
}

void KittenTrackHistory::togglePet(const QString& petId) {
    if (m_selected.contains(petId)) {
        if (m_selected.size() > 1) m_selected.removeAll(petId);
    } else {
        m_selected.append(petId);
    }
    syncTracksFromCache();
    emit changed();
    // An unforced load fetches just the missing cats and asks for the fit itself when it ends with
    // tracks, so the fit is requested here only when no load is started.
    bool missing = false;
    for (const QString& id : m_selected) missing |= !m_cache.contains(id);
    if (missing)
        fireAndForget(load(), QStringLiteral("track history load"));
    else
        emit fitRequested();
}

void KittenTrackHistory::setWindowHours(int hours) {
    m_windowHours = hours;
    emit changed();
    // The forced load also takes a new generation, which keeps answers for the former window out.
    fireAndForget(load(true), QStringLiteral("track history load"));
}
