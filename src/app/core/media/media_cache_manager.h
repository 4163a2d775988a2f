#pragma once
// The file cache behind the media cache: one JSON index ("<key>.json") and one
// folder ("<key>") in the application-support folder. Entries are keyed by
// absolute URL; a file is named by the SHA-256 of its key, never by the URL.
// Downloads stream into a temporary file in the folder and are renamed into
// place; the index is written with QSaveFile. At most `capacity` entries
// stay (least recently used leave first, with their files), entries unused
// for the stale period leave when the index is opened, and at most
// `maxParallel` downloads run at once.

#include "core/media/media_file_service.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class AsyncLatch;

// The cache's own store failed: its index could not be read or its folder
// could not take a file.
class MediaStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MediaCacheConfig {
    QString key;         // names the index and the folder
    QString supportDir;  // the application-support folder
    int capacity = 5000;
    std::chrono::seconds stalePeriod{31536000};
    int maxParallel = 10;
    qint64 maxBytes = 0;  // longest download taken in; 0: no limit
};

struct CachedMediaFile {
    QString path;
    QDateTime validTill;
};

using MediaProgress = std::function<void(qint64 received, std::optional<qint64> total)>;

class MediaCacheManager : public QObject, public std::enable_shared_from_this<MediaCacheManager> {
    Q_OBJECT
public:
    MediaCacheManager(MediaCacheConfig config, std::unique_ptr<MediaFileService> service);
    ~MediaCacheManager() override;

    const MediaCacheConfig& config() const { return m_config; }
    QString indexPath() const;
    QString filesDir() const;

    // The entry of `key` without downloading; an entry whose file is gone is
    // dropped and counts as a miss. Throws MediaStoreError when the index
    // cannot be read.
    std::optional<CachedMediaFile> fileFromCache(const QString& key);
    // The cached copy while it is valid, else a fresh download.
    QCoro::Task<CachedMediaFile> getSingleFile(QString url, MediaHeaders headers);
    // Always downloads and stores the answer.
    QCoro::Task<CachedMediaFile> downloadFile(QString url, MediaHeaders headers,
                                              MediaProgress progress = {});
    void removeFile(const QString& key);
    // Every entry and its file.
    void emptyCache();
    // Writes the index if it changed; the manager is not used afterwards.
    void release();

    int entryCount();
    int runningDownloads() const { return m_running; }

    static constexpr std::chrono::hours kDefaultValidity{24 * 7};
    static constexpr int kSaveDelayMs = 300;

private:
    struct Entry {
        QString file;  // name inside filesDir()
        qint64 validTillMs = 0;
        qint64 touchedMs = 0;
        qint64 length = 0;
    };

    void open();
    void markDirty();
    void saveIndex();
    void evictBeyondCapacity();
    void dropEntry(const QString& key);
    // Every download waiting for a slot tries again.
    void wakeSlotWaiters();
    QString pathOf(const Entry& entry) const;
    static QString fileNameFor(const QString& key, const QString& contentType);
    static qint64 validityFrom(const QNetworkReply& reply, qint64 nowMs);

    MediaCacheConfig m_config;
    std::unique_ptr<MediaFileService> m_service;
    QHash<QString, Entry> m_entries;
    bool m_opened = false;
    bool m_dirty = false;
    bool m_released = false;
    int m_running = 0;
    // One latch per waiting download: each fires once, so a waiter is
    // resumed once however many slots free up in the same turn.
    std::vector<std::shared_ptr<AsyncLatch>> m_slotWaiters;
    QTimer m_saveTimer;
};
