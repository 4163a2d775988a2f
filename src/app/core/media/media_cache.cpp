/*
 * Turns a media reference into the path of a local file, over a store that may be thrown away and
 * rebuilt while requests are running. A request resolves its URL, looks for a stored copy in the
 * current manager and downloads only when needed; a MediaStoreError leads through
 * recoverFromStoreFailure to one more attempt. Two counters tell a coroutine what happened while
 * it was suspended: the store generation (a manager was let go) and the shutdown count. Both are
 * copied before waiting and compared afterwards, and the shared m_alive flag is read first,
 * because the cache itself may be gone by then.
 */
#include "core/media/media_cache.h"

#include "core/base/async.h"
#include "core/link_preview/outside_picture_service.h"
#include "core/media/media_auth_file_service.h"
#include "core/net/api_client.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

Q_LOGGING_CATEGORY(lcMediaCache, "quillo.media.cache")

namespace {

// A function-local static exists from the first call on, whatever the order of static
// initialisation. Until a recorder is set it is an empty function, which the recovery tests before
// calling.
MediaCache::IssueRecorder& issueRecorder() {
    static MediaCache::IssueRecorder recorder;
    return recorder;
}

const QString kLegacyIndexSuffix = QStringLiteral(".db");

}  // namespace

MediaCache& MediaCache::instance() {
    // Allocated and not deleted, so no destructor runs for it at process exit; pending index
    // changes are written by shutDown() through the manager's release().
    static MediaCache* cache = new MediaCache(Options{});
    return *cache;
}

MediaCache& MediaCache::outsideImages() {
    static MediaCache* cache = [] {
        Options options;
        options.key = QStringLiteral("libCachedImageData");
        options.authenticated = false;
        // Pictures of other sites on preview cards: a few megabytes at most.
        options.maxBytes = kOutsideImageMaxBytes;
        // createManager asks for this factory before it looks at `authenticated`.
        options.makeFileService = [] { return std::make_unique<OutsidePictureFileService>(); };
        return new MediaCache(options);
    }();
    return *cache;
}

QString MediaCache::applicationSupportDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

MediaCache::MediaCache(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    // Noted before supportDir() fills in the empty option: afterwards a given folder and the
    // default one look alike, and shutDown() may clear only the default.
    m_folderFollowsApp = m_options.supportDir.isEmpty();
}

QString MediaCache::supportDir() {
    // Read at the first use, so a new app in the process finds its own folder.
    if (m_options.supportDir.isEmpty()) m_options.supportDir = applicationSupportDir();
    return m_options.supportDir;
}

void MediaCache::dropManager() {
    // A download that holds its own shared_ptr keeps the old manager alive, but once released that
    // manager puts no more files in place. The generation grows even when there was no manager to
    // let go.
    if (auto old = std::exchange(m_manager, nullptr)) old->release();
    ++m_storeGeneration;
}

void MediaCache::shutDown() {
    dropManager();
    if (m_folderFollowsApp) m_options.supportDir.clear();
    // The next use may find another support folder, where the old index has to be removed once
    // more.
    m_legacyDropped = false;
    // Downloads of the old store end on their own; nothing new waits for them.
    m_inFlight.clear();
    // Requests that copied the count earlier now stop at their next check instead of using a
    // client pointer that may dangle.
    ++m_shutDowns;
    QObject::disconnect(m_tokenWatch);
    m_api = nullptr;
    // Forgotten so that the next client's token counts as a first one and raises no token
    // generation.
    m_lastToken.reset();
}

void MediaCache::shutDownShared() {
    instance().shutDown();
    outsideImages().shutDown();
}

// Suspended coroutines and the Landing guard hold copies of this flag, so they can see that the
// cache is gone without touching `this`.
MediaCache::~MediaCache() {
    *m_alive = false;
    if (m_manager) m_manager->release();
}

void MediaCache::setIssueRecorder(IssueRecorder recorder) {
    issueRecorder() = std::move(recorder);
}

std::shared_ptr<MediaCacheManager> MediaCache::createManager() {
    MediaCacheConfig config;
    config.key = m_options.key;
    config.supportDir = supportDir();
    config.capacity = m_options.capacity;
    config.stalePeriod = m_options.stalePeriod;
    config.maxParallel = m_options.maxParallel;
    config.maxBytes = m_options.maxBytes;
    std::unique_ptr<MediaFileService> service;
    if (m_options.makeFileService) {
        service = m_options.makeFileService();
    } else if (m_options.authenticated) {
        // The service can outlive the cache, since a running download keeps its manager and with
        // it the service; hence a guarded pointer instead of `this`.
        QPointer<MediaCache> self(this);
        service = std::make_unique<MediaAuthFileService>(
            [self]() -> ApiClient* { return self ? self->apiClient() : nullptr; },
            [self] {
                if (self) self->noteAccessToken();
            });
    } else {
        // No token holder: every request goes without an Authorization header.
        service = std::make_unique<MediaAuthFileService>([]() -> ApiClient* { return nullptr; });
    }
    return std::make_shared<MediaCacheManager>(config, std::move(service));
}

std::shared_ptr<MediaCacheManager> MediaCache::currentManager() {
    if (!m_manager) m_manager = createManager();
    return m_manager;
}

// The reference is good only until the manager is dropped, so use it at once and do not keep it
// across a co_await; coroutines take currentManager() instead.
MediaCacheManager& MediaCache::manager() {
    return *currentManager();
}

void MediaCache::setApiClient(ApiClient* client) {
    // Setting the same client again keeps the existing connection, but its token is still compared
    // below.
    if (client != m_api) {
        QObject::disconnect(m_tokenWatch);
        // A refresh made by any caller of the client (not only by this
        // cache's downloads) lets pictures that failed ask again.
        if (client)
            m_tokenWatch =
                connect(client, &ApiClient::accessTokenChanged, this, &MediaCache::noteAccessToken);
    }
    m_api = client;
    noteAccessToken();
}

void MediaCache::noteAccessToken() {
    const std::optional<QString> token = m_api ? m_api->accessToken() : std::nullopt;
    // From no token to "A" is only remembered; from "A" to "B", or from "A" to none, the
    // generation grows. A first token thus causes no reload, and a repeated signal for the same
    // token does nothing.
    if (token == m_lastToken) return;
    const bool hadOne = m_lastToken.has_value();
    m_lastToken = token;
    if (hadOne) bumpTokenGeneration();
}

ApiClient* MediaCache::apiClient() const {
    return m_api;
}

void MediaCache::bumpTokenGeneration() {
    if (m_api) m_lastToken = m_api->accessToken();
    // Raised before the signal, so a slot that reads tokenGeneration() sees the new value.
    ++m_tokenGeneration;
    emit tokenGenerationChanged();
}

// The caller's client comes first, then the cache's own; with neither the reference is used as it
// stands. The result is also the entry's key, so lookup, download and eviction must all go through
// here.
QString MediaCache::absoluteUrl(ApiClient* api, const QString& reference) const {
    if (reference.startsWith(QLatin1String("http"))) return reference;
    if (api) return api->mediaUrl(reference);
    if (m_api) return m_api->mediaUrl(reference);
    return reference;
}

void MediaCache::dropLegacySqliteIndex() {
    if (m_legacyDropped) return;
    // Set before the removal, so it is tried once per app run even if it fails. With the key
    // "quillo_media" it concerns quillo_media.db in the support folder and in its "databases"
    // subfolder.
    m_legacyDropped = true;
    QFile::remove(QDir(supportDir()).filePath(m_options.key + kLegacyIndexSuffix));
    QFile::remove(QDir(QDir(supportDir()).filePath(QStringLiteral("databases")))
                      .filePath(m_options.key + kLegacyIndexSuffix));
}

void MediaCache::checkNotShutDown(int shutDowns) const {
    // The client the request came with may be gone with its app.
    if (shutDowns != m_shutDowns)
        throw std::runtime_error("MediaCache was shut down during the request");
}

QCoro::Task<QString> MediaCache::getFileOnce(ApiClient* api, QString reference) {
    const int shutDowns = m_shutDowns;
    const QString url = absoluteUrl(api, reference);
    // validTill is not looked at: an expired copy is served as well.
    if (auto cached = currentManager()->fileFromCache(url)) co_return cached->path;
    // A second caller for a file on its way waits for it instead of
    // downloading (and replacing) it again; after a failure it tries itself.
    if (std::shared_ptr<AsyncLatch> running = m_inFlight.value(url)) {
        if (!running->isFired()) {
            const auto alive = m_alive;
            auto landed = qCoro(running.get(), &AsyncLatch::fired);
            co_await std::move(landed);
            if (!*alive) throw std::runtime_error("The media cache was closed during the request");
        }
        // Comes before `api` is used again further down, because the client may have gone during
        // the wait.
        checkNotShutDown(shutDowns);
        // Finds the file when the first caller succeeded. After a failure it finds nothing, and
        // the request goes on to a download of its own.
        if (auto cached = currentManager()->fileFromCache(url)) co_return cached->path;
    }
    auto latch = std::make_shared<AsyncLatch>();
    // With no download running, nothing suspends between the lookup above and this insertion, so
    // the next caller for the URL finds the latch.
    m_inFlight.insert(url, latch);
    struct Landing {
        QHash<QString, std::shared_ptr<AsyncLatch>>& inFlight;
        std::shared_ptr<bool> alive;
        QString url;
        std::shared_ptr<AsyncLatch> latch;
        // Runs on return and on a throw alike, so waiters are released whichever way the download
        // ends.
        ~Landing() {
            // Removes only its own latch: several waiters resumed after a failure may each have
            // inserted one for this URL, and a shutdown may have emptied the map in between.
            if (*alive && inFlight.value(url) == latch) inFlight.remove(url);
            latch->fire();
        }
    } landing{m_inFlight, m_alive, url, latch};
    std::shared_ptr<MediaCacheManager> manager = currentManager();
    // Read before the wait; `api` is not touched after it.
    MediaHeaders headers = api ? api->authHeaders() : MediaHeaders{};
    auto fetching = manager->getSingleFile(url, std::move(headers));
    const CachedMediaFile file = co_await std::move(fetching);
    co_return file.path;
}

QCoro::Task<QString> MediaCache::getFile(ApiClient* api, QString reference) {
    dropLegacySqliteIndex();
    QString storeFailure;
    // Copied before the first attempt, so that a failure can be matched to the store it happened
    // in.
    const int storeGeneration = m_storeGeneration;
    const int shutDowns = m_shutDowns;
    const auto alive = m_alive;
    try {
        auto once = getFileOnce(api, reference);
        co_return co_await std::move(once);
    } catch (const MediaStoreError& e) {
        // A handler may not contain co_await, so only the message is carried out and the recovery
        // runs below. MediaDownloadError is not caught here and reaches the caller without a
        // second attempt.
        storeFailure = QString::fromStdString(e.what());
    }
    if (!*alive) throw std::runtime_error("The media cache was closed during the request");
    checkNotShutDown(shutDowns);
    auto recovering = recoverFromStoreFailure(storeFailure, storeGeneration);
    co_await std::move(recovering);
    auto again = getFileOnce(api, std::move(reference));
    co_return co_await std::move(again);
}

// For example, two requests start at generation 3 and both fail. The first repairs the store and
// raises it to 4; the second still carries 3, returns at once and retries on the new store.
QCoro::Task<void> MediaCache::recoverFromStoreFailure(QString error, int storeGeneration) {
    // The store the request used was replaced meanwhile (another request's
    // repair, clearAll, a shutdown): its failure says nothing of the new one,
    // which the request simply tries. Many requests failing together thus
    // repair the store once instead of throwing away each other's store.
    if (storeGeneration != m_storeGeneration) {
        qCInfo(lcMediaCache).noquote()
            << "media cache store was replaced during a request:" << error;
        co_return;
    }
    qCWarning(lcMediaCache).noquote() << "media cache store failed, recreating:" << error;
    if (const auto& record = issueRecorder()) {
        // Reporting is secondary: a recorder that throws must not stop the repair.
        try {
            record(error, QString::fromLatin1(kIssueSource), QStringLiteral("MediaCache.getFile"));
        } catch (...) {
        }
    }
    // Let go before the index is examined, as release() may still write it. A manager whose open()
    // failed writes nothing, so a damaged index stays as it was for the check.
    dropManager();
    dropLegacySqliteIndex();
    auto repairing = repairCorruptIndex();
    co_await std::move(repairing);
    if (!m_manager) m_manager = createManager();
}

// Removes the index only when it is empty, blank, not JSON or not a list. The manager treats a
// missing index as an empty cache, so the next opening succeeds where it would have thrown.
QCoro::Task<void> MediaCache::repairCorruptIndex() {
    const QString path = QDir(supportDir()).filePath(m_options.key + QStringLiteral(".json"));
    try {
        QFile file(path);
        if (!file.exists()) co_return;
        if (file.size() == 0) {
            file.remove();
            co_return;
        }
        if (!file.open(QIODevice::ReadOnly)) co_return;
        const QByteArray text = file.readAll().trimmed();
        file.close();
        if (text.isEmpty()) {
            file.remove();
            co_return;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
        // The same two conditions make MediaCacheManager::open() throw, so both places have to
        // change together.
        if (parseError.error != QJsonParseError::NoError || !doc.isArray()) file.remove();
    } catch (...) {
    }
}

QCoro::Task<void> MediaCache::ensureReady() {
    auto repairing = repairCorruptIndex();
    co_await std::move(repairing);
    dropLegacySqliteIndex();
    try {
        // The answer is not used; the lookup makes the manager create its folder and read its
        // index now rather than during the first request.
        manager().fileFromCache(QString::fromLatin1(kWarmupKey));
    } catch (const std::exception& e) {
        qCWarning(lcMediaCache) << "media cache warm-up failed:" << e.what();
    }
}

QCoro::Task<void> MediaCache::clearAll() {
    try {
        manager().emptyCache();
    } catch (const std::exception& e) {
        qCWarning(lcMediaCache) << "media cache could not empty itself:" << e.what();
    }
    // Released before the files are deleted, so that its delayed save cannot bring the index back.
    // A download still running on it ends in a MediaStoreError, and getFile then retries on the
    // new store.
    dropManager();
    const QDir support(supportDir());
    QFile::remove(support.filePath(m_options.key + QStringLiteral(".json")));
    QFile::remove(support.filePath(m_options.key + kLegacyIndexSuffix));
    QDir(support.filePath(m_options.key)).removeRecursively();
    m_manager = createManager();
    co_return;
}

QCoro::Task<void> MediaCache::evictUrl(ApiClient* api, QString reference) {
    try {
        // Needs the same absolute URL the entry was stored under; an unknown one changes nothing.
        manager().removeFile(absoluteUrl(api, reference));
    } catch (const std::exception& e) {
        qCWarning(lcMediaCache) << "media cache evict failed:" << e.what();
    }
    co_return;
}

MediaFileStream* MediaCache::getFileStream(ApiClient* api, QString reference) {
    auto* stream = new MediaFileStream;
    // The guarded pointer lets the caller delete the stream early: signals are then skipped, while
    // the download still fills the cache.
    fireAndForget(runStream(QPointer<MediaFileStream>(stream), api, std::move(reference)),
                  QStringLiteral("MediaCache.getFileStream"));
    return stream;
}

QCoro::Task<void> MediaCache::runStream(QPointer<MediaFileStream> stream, ApiClient* api,
                                        QString reference) {
    const int shutDowns = m_shutDowns;
    const auto alive = m_alive;
    // The caller connects to the stream after getFileStream returns.
    QTimer turn;
    turn.setSingleShot(true);
    turn.start(0);
    co_await turn;
    if (!*alive || shutDowns != m_shutDowns) {
        if (stream) {
            emit stream->failed(QStringLiteral("MediaCache was shut down during the request"));
            emit stream->finished();
        }
        co_return;
    }
    dropLegacySqliteIndex();
    const QString url = absoluteUrl(api, reference);
    // Kept outside the loop, so the second attempt after a repair does not deliver the cached copy
    // twice.
    bool deliveredCached = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString storeFailure;
        const int storeGeneration = m_storeGeneration;
        try {
            std::shared_ptr<MediaCacheManager> manager = currentManager();
            if (!deliveredCached) {
                if (auto cached = manager->fileFromCache(url)) {
                    deliveredCached = true;
                    if (stream) emit stream->fileReady(cached->path, true);
                    // A copy valid for another hour ends the stream after one file. An expired one
                    // has been shown already and is followed by a download and a second fileReady.
                    if (cached->validTill > QDateTime::currentDateTimeUtc()) break;
                }
            }
            MediaProgress progress;
            if (!deliveredCached) {
                progress = [stream](qint64 received, std::optional<qint64> total) {
                    if (stream) emit stream->progress(received, total.value_or(-1));
                };
            }
            auto downloading =
                manager->downloadFile(url, api ? api->authHeaders() : MediaHeaders{}, progress);
            const CachedMediaFile fresh = co_await std::move(downloading);
            if (stream) emit stream->fileReady(fresh.path, false);
            break;
        } catch (const MediaStoreError& e) {
            storeFailure = QString::fromStdString(e.what());
        } catch (const MediaDownloadError& e) {
            // The server no longer has the file, so the copy goes. After other download errors the
            // copy stays, and the stream ends without `failed` because the viewer already has a
            // picture.
            if (*alive && deliveredCached && e.status() == 404) manager().removeFile(url);
            if (!deliveredCached && stream) emit stream->failed(QString::fromStdString(e.what()));
            break;
        } catch (const std::exception& e) {
            if (!deliveredCached && stream) emit stream->failed(QString::fromStdString(e.what()));
            break;
        }
        // Gives up after the second store failure, or when the cache was closed or shut down
        // meanwhile. `failed` is sent here even if a cached copy was delivered.
        if (attempt == 1 || !*alive || shutDowns != m_shutDowns) {
            if (stream) emit stream->failed(storeFailure);
            break;
        }
        auto recovering = recoverFromStoreFailure(storeFailure, storeGeneration);
        co_await std::move(recovering);
    }
    if (stream) emit stream->finished();
}
