#pragma once
// The one disk cache for what the client downloads: media of messages,
// avatars, stickers, thumbnails. Entries are keyed by the reference's absolute
// URL without a token, so a token refresh keeps them; a cached file is served
// with no request, whatever its age. A failure of the cache's own store during
// a request is repaired (recorded, damaged index removed, manager recreated)
// and the request tried once more.
//
// `instance()` is the authenticated media cache; `outsideImages()` a second,
// unauthenticated cache for images of other hosts (link previews).

#include "core/media/media_cache_manager.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ApiClient;
class AsyncLatch;

// The events of one getFileStream call, in order: progress (only while no
// cached copy was delivered), one or two files, then either `failed` or
// nothing more. `finished` ends every stream.
class MediaFileStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void progress(qint64 received, qint64 total);  // total -1 when unknown
    void fileReady(const QString& path, bool fromCache);
    void failed(const QString& error);
    void finished();
};

class MediaCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kOutsideImageMaxBytes = 5 * 1024 * 1024;

    struct Options {
        QString key = QStringLiteral("quillo_media");
        QString supportDir;  // empty: the application-support folder
        int capacity = 5000;
        std::chrono::seconds stalePeriod{31536000};
        int maxParallel = 10;
        bool authenticated = true;
        // Longest download taken in; 0 for no limit (the household's own
        // server). Longer ones stop at the limit and fail.
        qint64 maxBytes = 0;
        // How downloads reach the network; empty: the household server's
        // way (with its token when authenticated).
        std::function<std::unique_ptr<MediaFileService>()> makeFileService;
    };

    static constexpr const char* kIssueSource = "media_cache";
    static constexpr const char* kWarmupKey = "__quillo_cache_warmup__";

    static MediaCache& instance();
    static MediaCache& outsideImages();
    static QString applicationSupportDir();

    explicit MediaCache(Options options, QObject* parent = nullptr);
    ~MediaCache() override;

    // Read at every use; store recovery and clearAll replace it.
    MediaCacheManager& manager();

    // The reference's local file: the cached copy when there is one (never
    // compared with the server again), else downloaded with the bearer of
    // the server's own media. Throws MediaDownloadError (and, after one
    // repair, MediaStoreError).
    QCoro::Task<QString> getFile(ApiClient* api, QString reference);
    // The stream's owner is the caller.
    MediaFileStream* getFileStream(ApiClient* api, QString reference);
    // Never fail.
    QCoro::Task<void> evictUrl(ApiClient* api, QString reference);
    QCoro::Task<void> ensureReady();
    QCoro::Task<void> clearAll();
    QCoro::Task<void> repairCorruptIndex();

    // The app that used the cache is gone (another one may start in the same
    // process): the index is written, the client forgotten, and the next use
    // opens the store afresh, in the application-support folder of that
    // moment when none was given.
    void shutDown();
    // shutDown() of both caches.
    static void shutDownShared();

    // The token holder for the file service; the session sets it whenever it
    // configures the HTTP client.
    void setApiClient(ApiClient* client);
    ApiClient* apiClient() const;

    // Without a token: `reference` when it begins with "http", else the
    // server's base URL followed by it.
    QString absoluteUrl(ApiClient* api, const QString& reference) const;

    // Grows whenever the tokens the cache downloads with changed, so images
    // that failed meanwhile can load again.
    int tokenGeneration() const { return m_tokenGeneration; }

    // Where store recoveries are reported: (error, source, stack). The root
    // connects the device issue log.
    using IssueRecorder = std::function<void(const QString&, const QString&, const QString&)>;
    static void setIssueRecorder(IssueRecorder recorder);

signals:
    void tokenGenerationChanged();

private:
    std::shared_ptr<MediaCacheManager> currentManager();
    std::shared_ptr<MediaCacheManager> createManager();
    QCoro::Task<QString> getFileOnce(ApiClient* api, QString reference);
    QCoro::Task<void> recoverFromStoreFailure(QString error, int storeGeneration);
    QCoro::Task<void> runStream(QPointer<MediaFileStream> stream, ApiClient* api,
                                QString reference);
    void dropLegacySqliteIndex();
    void bumpTokenGeneration();
    // Bumps the generation when the client's token is not the one seen last.
    void noteAccessToken();

    // The folder of the index and the files.
    QString supportDir();
    // Lets the manager go; the next use makes a new one.
    void dropManager();
    // Throws when shutDown() ran since `shutDowns` was read.
    void checkNotShutDown(int shutDowns) const;

    Options m_options;
    bool m_folderFollowsApp = false;
    std::shared_ptr<MediaCacheManager> m_manager;
    // Grows whenever the manager is let go, so a request whose store failed
    // repairs it only when no one has replaced it meanwhile.
    int m_storeGeneration = 0;
    int m_shutDowns = 0;
    QPointer<ApiClient> m_api;
    std::optional<QString> m_lastToken;
    QMetaObject::Connection m_tokenWatch;
    int m_tokenGeneration = 0;
    bool m_legacyDropped = false;
    QHash<QString, std::shared_ptr<AsyncLatch>> m_inFlight;
    // False once the cache is gone: a download that ends after it (a test's
    // or a window's own cache) touches nothing of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
