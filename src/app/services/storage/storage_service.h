#pragma once
// How much space the client takes on this device, in seven buckets, and the
// ways to free it: the caches, the client's temporary folder, downloaded
// updates, custom contact avatars and, at the far end, the whole local message
// store (emptying the chats or a full reset, each with a request to the
// server first).
//
// Only the client's own folders are walked or cleared: the application-support
// folder, the client's temporary folder and its updates folder. Walking and
// deleting run on a worker thread, so the window keeps drawing meanwhile;
// links are never followed, so a link to the user's files neither counts nor
// leads a clean-up outside.

#include "core/base/providers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <stdexcept>

enum class StorageCategory {
    localDatabase,
    mediaCache,
    imageCache,
    tempFiles,
    appUpdates,
    contactAvatars,
    other
};
inline constexpr int kStorageCategoryCount = 7;

struct StorageBucket {
    StorageCategory category = StorageCategory::other;
    qint64 bytes = 0;
    bool operator==(const StorageBucket&) const = default;
};

struct StorageBreakdown {
    QList<StorageBucket> buckets;  // one per category, in the enumeration's order
    qint64 totalBytes = 0;
    qint64 bytesOf(StorageCategory category) const;
    bool operator==(const StorageBreakdown&) const = default;
};

struct StorageFileEntry {
    QString name;
    qint64 bytes = 0;
    bool isDirectory = false;
    bool operator==(const StorageFileEntry&) const = default;
};

// The places the service measures and clears.
struct StoragePlaces {
    QString support;       // the application-support folder
    QString temporary;     // the client's own temporary folder
    QString updates;       // the client's own folder of downloaded updates
    QString databaseFile;  // the local database file in `support`

    // The client's folders as the platform names them.
    static StoragePlaces current();
};

// A wipe whose other steps ran but that left something behind: unlike a
// refused request, part of the data is already gone.
class StorageWipeIncomplete : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StorageService {
public:
    static constexpr qint64 kOtherLimit = Q_INT64_C(1099511627776);  // 2^40
    static constexpr const char* kEmptyAllPath = "/api/conversations/empty-all-for-me";
    static constexpr const char* kRestoreAllPath = "/api/conversations/restore-all-for-me";

    static QCoro::Task<StorageBreakdown> measure();
    // Largest first.
    static QCoro::Task<QList<StorageFileEntry>> listTempFileEntries();

    static QCoro::Task<void> clearAllCaches();
    static QCoro::Task<void> clearImageCache();
    static QCoro::Task<void> clearTempFiles();
    static QCoro::Task<void> clearUpdates();
    static QCoro::Task<void> clearContactAvatars();

    // Asks the server to hide the whole history from this user, then wipes the
    // local data and empties the conversation list. A failed request throws
    // the HTTP client's error and wipes nothing.
    static QCoro::Task<void> performEmptyChats(ProviderContainer* container);
    // Asks the server to deliver the whole history again, then wipes the local
    // data and reloads the conversation list. A failed request throws and
    // wipes nothing: without it the history would not come back.
    static QCoro::Task<void> performFullReset(ProviderContainer* container);

    // The blocking steps behind the above, for the worker thread (and tests).
    static qint64 fileSize(const QString& file);
    // Every regular file below the folder, links not followed and not counted.
    static qint64 dirSize(const QString& folder);
    static StorageBreakdown measureBlocking(const StoragePlaces& places);
    static QList<StorageFileEntry> tempEntriesBlocking(const QString& folder);
    // Deletes what lies in the folder (links themselves, never their
    // targets); what cannot be deleted stays. The folder itself stays.
    static void clearDirectoryContents(const QString& folder);
    // The same for the updates folder, leaving the files a download or an
    // install hand-off is using.
    static void clearUpdatesFolder(const QString& folder);

private:
    // What could not be cleared (the other steps still ran).
    static QCoro::Task<QStringList> wipeLocalData(ProviderContainer* container);
    static void reportWipeFailures(const QStringList& failures);
    static void clearDataPrefs();
};
