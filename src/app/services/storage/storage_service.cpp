/*
 * Measures the disk space taken by the app's data, split by category, and clears it in parts or as
 * a whole. The blocking functions walk and delete files; the coroutines look up the paths first,
 * hand copies of them to a worker and await it. wipeLocalData() chains the single clean-ups with
 * the database, session keys and preferences, and returns the names of parts that stayed.
 * performEmptyChats() and performFullReset() ask the server first, wipe next, bring the
 * conversation list up to date and only then throw for what stayed. Links found inside the folders
 * are not followed.
 */
#include "services/storage/storage_service.h"

#include "core/updates/updates_folder.h"

#include "core/base/prefs.h"
#include "core/chat/conversations_notifier.h"
#include "core/db/local_db.h"
#include "core/emoji/emoji_history.h"
#include "core/emoji/sticker_history.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "e2e/device_key_store.h"
#include "services/upload/upload_video_prepare.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcStorage, "quillo.storage")

namespace {

// The two cache keys each name a folder in the support folder and, with a suffix added, the files
// beside it.
const QString kStorageMediaKey = QStringLiteral("quillo_media");
const QString kStorageImageKey = QStringLiteral("libCachedImageData");
const QString kStorageAvatarsFolder = QStringLiteral("contact_avatars");
const QString kStorageAvatarPrefix = QStringLiteral("contact_avatar_");
const QString kStorageHiddenMediaPrefix = QStringLiteral("hidden_media_");

// Removed by the local data wipe, in this order; then every "hidden_media_" key.
const char* const kStorageWipedPrefKeys[] = {
    "sticker_history",      "animated_emoji_history", "device_issue_log_v1",
    "offline_debug_log_v1", "home_weather_cache_v1",  "kitten_tracking_cache_v1",
    "last_conversation_id",
};

// Compares cleaned absolute paths as text. The closing slash keeps a sibling with the same
// beginning out: "/data/app2/x" does not start with "/data/app/". For the same reason a folder
// does not lie inside itself.
bool storageLiesInside(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    const QString base = QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
    return QDir::cleanPath(QDir(path).absolutePath()).startsWith(base);
}

// Companion files that do not exist count as 0, so 4096 bytes of database and 1000 of "-wal" give
// 5096.
qint64 storageDatabaseBytes(const QString& file) {
    // The database's journal lies beside it while a write is under way.
    return StorageService::fileSize(file) +
           StorageService::fileSize(file + QStringLiteral("-journal")) +
           StorageService::fileSize(file + QStringLiteral("-wal")) +
           StorageService::fileSize(file + QStringLiteral("-shm"));
}

// Deletes one entry of a folder being cleared: a link is removed itself, a
// folder with what it holds. What cannot be deleted stays.
void storageRemoveEntry(const QFileInfo& entry) {
    const QString path = entry.absoluteFilePath();
    // The link test has to come first: isDir() looks through a link, and a linked folder would
    // otherwise have its target emptied.
    if (entry.isSymLink() || !entry.isDir()) {
        if (!QFile::remove(path)) qCDebug(lcStorage) << "StorageService kept" << path;
        return;
    }
    StorageService::clearDirectoryContents(path);
    // rmdir() removes only an empty folder, so a folder stays when something in it could not be
    // deleted.
    QDir().rmdir(path);
}

// Unlike clearDirectoryContents(), this takes the folder itself away too. A link is removed
// without touching its target; a missing path or a plain file is left alone.
void storageRemoveTree(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isSymLink()) {
        QFile::remove(folder);
        return;
    }
    if (!info.isDir()) return;
    StorageService::clearDirectoryContents(folder);
    QDir().rmdir(folder);
}

// Runs blocking file work on the worker pool and waits for it there, so the
// user-interface thread goes on drawing.
template <class F>
auto storageOnWorker(F work) {
    // The work may run after the caller's statement has ended, so it must own what it uses; the
    // callers capture their paths by value.
    return QtConcurrent::run(std::move(work));
}

}  // namespace

// A category without a bucket gives 0, the same as an empty one.
qint64 StorageBreakdown::bytesOf(StorageCategory category) const {
    for (const StorageBucket& b : buckets)
        if (b.category == category) return b.bytes;
    return 0;
}

// Callers take this snapshot before they start a worker, so the worker needs only the finished
// paths.
StoragePlaces StoragePlaces::current() {
    StoragePlaces places;
    places.support = MediaCache::applicationSupportDir();
    places.temporary = uploadTempFolder();
    // The update feature's own folder (LOCALAPPDATA on Windows), never a
    // folder of the user's documents.
    places.updates = appUpdatesDirectory();
    places.databaseFile = LocalDb::defaultPath();
    return places;
}

// Gives 0 for an empty path, a missing file, a link or a folder, so callers can add up optional
// files without checking for them.
qint64 StorageService::fileSize(const QString& file) {
    if (file.isEmpty()) return 0;
    const QFileInfo info(file);
    if (info.isSymLink() || !info.isFile()) return 0;
    return std::max<qint64>(0, info.size());
}

qint64 StorageService::dirSize(const QString& folder) {
    const QFileInfo root(folder);
    if (folder.isEmpty() || root.isSymLink() || !root.isDir()) return 0;
    qint64 total = 0;
    // The Hidden filter also lets the walk enter hidden folders. Without FollowSymlinks it stays
    // out of linked ones, so it cannot run in circles or count bytes from elsewhere.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile()) continue;
        total += std::max<qint64>(0, info.size());
    }
    return total;
}

// Sizes are taken in separate walks, and "other" is the remainder. With 500 bytes in the support
// folder, 200 media, 50 image, 10 avatars and a database of 100 inside it, named is 360 and other
// 140; a temporary folder outside it changes nothing in that sum.
StorageBreakdown StorageService::measureBlocking(const StoragePlaces& places) {
    const QDir support(places.support);
    const qint64 database = storageDatabaseBytes(places.databaseFile);
    const qint64 media = dirSize(support.filePath(kStorageMediaKey)) +
                         fileSize(support.filePath(kStorageMediaKey + QStringLiteral(".json"))) +
                         fileSize(support.filePath(kStorageMediaKey + QStringLiteral(".db")));
    const qint64 image = dirSize(support.filePath(kStorageImageKey)) +
                         fileSize(support.filePath(kStorageImageKey + QStringLiteral(".json")));
    const qint64 temporary = dirSize(places.temporary);
    const qint64 updates = dirSize(places.updates);
    const qint64 avatars = dirSize(support.filePath(kStorageAvatarsFolder));

    // Other is what else lies in the support folder: the named buckets that
    // lie inside it are taken out once, so nothing is counted twice.
    qint64 named = media + image + avatars;
    if (storageLiesInside(places.databaseFile, places.support)) named += database;
    if (storageLiesInside(places.temporary, places.support)) named += temporary;
    if (storageLiesInside(places.updates, places.support)) named += updates;
    // Files can change between the walks, so named may exceed the folder's size; the lower bound
    // keeps the remainder from going negative. The upper bound caps what is shown and added to the
    // total.
    const qint64 other = std::clamp<qint64>(dirSize(places.support) - named, 0, kOtherLimit);

    StorageBreakdown out;
    // The position is cast to StorageCategory below, so this order must follow the enum's values;
    // a new category needs its place in both.
    const qint64 sizes[kStorageCategoryCount] = {database, media,   image, temporary,
                                                 updates,  avatars, other};
    for (int i = 0; i < kStorageCategoryCount; ++i) {
        out.buckets.append({static_cast<StorageCategory>(i), sizes[i]});
        out.totalBytes += sizes[i];
    }
    return out;
}

// Lists the top level only: a folder is one entry carrying the size of everything beneath it.
// Links are left out of the list, though clearTempFiles() does remove them.
QList<StorageFileEntry> StorageService::tempEntriesBlocking(const QString& folder) {
    QList<StorageFileEntry> out;
    const QFileInfo root(folder);
    if (folder.isEmpty() || !root.isDir()) return out;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink()) continue;
        if (entry.isDir())
            out.append({entry.fileName(), dirSize(entry.absoluteFilePath()), true});
        else if (entry.isFile())
            out.append({entry.fileName(), std::max<qint64>(0, entry.size()), false});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const StorageFileEntry& a, const StorageFileEntry& b) {
                         // Largest first, equal sizes by name: b with 10, a with 10 and c with 20
                         // come out as c, a, b.
                         if (a.bytes != b.bytes) return a.bytes > b.bytes;
                         return a.name < b.name;
                     });
    return out;
}

// Empties the folder but keeps it. It works together with storageRemoveEntry(), which calls back
// here for each subfolder, so the tree is emptied from the bottom up. A folder that is itself a
// link is refused, as its contents lie elsewhere.
void StorageService::clearDirectoryContents(const QString& folder) {
    const QFileInfo root(folder);
    if (folder.isEmpty() || root.isSymLink() || !root.isDir()) return;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) storageRemoveEntry(entry);
}

QCoro::Task<StorageBreakdown> StorageService::measure() {
    const StoragePlaces places = StoragePlaces::current();
    auto work = storageOnWorker([places] { return measureBlocking(places); });
    StorageBreakdown result = co_await std::move(work);
    co_return result;
}

QCoro::Task<QList<StorageFileEntry>> StorageService::listTempFileEntries() {
    const QString folder = StoragePlaces::current().temporary;
    auto work = storageOnWorker([folder] { return tempEntriesBlocking(folder); });
    QList<StorageFileEntry> result = co_await std::move(work);
    co_return result;
}

QCoro::Task<void> StorageService::clearAllCaches() {
    auto media = MediaCache::instance().clearAll();
    co_await std::move(media);
    auto images = clearImageCache();
    co_await std::move(images);
}

// Clears through the cache object first, then deletes what is on disk. A failure of the first step
// is only logged, so the files are removed in either case.
QCoro::Task<void> StorageService::clearImageCache() {
    try {
        auto cache = MediaCache::outsideImages().clearAll();
        co_await std::move(cache);
    } catch (const std::exception& e) {
        qCWarning(lcStorage) << "StorageService image cache failed:" << e.what();
    }
    const QDir support(StoragePlaces::current().support);
    const QString index = support.filePath(kStorageImageKey + QStringLiteral(".json"));
    const QString folder = support.filePath(kStorageImageKey);
    auto work = storageOnWorker([index, folder] {
        // With the index gone first, an interruption leaves files without an index rather than an
        // index without its files.
        QFile::remove(index);
        storageRemoveTree(folder);
    });
    co_await std::move(work);
}

QCoro::Task<void> StorageService::clearTempFiles() {
    const QString folder = StoragePlaces::current().temporary;
    auto work = storageOnWorker([folder] { clearDirectoryContents(folder); });
    co_await std::move(work);
}

QCoro::Task<void> StorageService::clearUpdates() {
    const QString folder = StoragePlaces::current().updates;
    auto work = storageOnWorker([folder] { clearUpdatesFolder(folder); });
    co_await std::move(work);
}

void StorageService::clearUpdatesFolder(const QString& folder) {
    // A running download or an archive on its way to the updater stays:
    // pulling it away would fail the update for a few megabytes.
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // Only the names of top-level entries are compared; an entry in use is kept with
        // everything inside it.
        if (UpdatesInUse::contains(entry.fileName())) continue;
        if (entry.isDir() && !entry.isSymLink())
            storageRemoveTree(entry.filePath());
        else
            QFile::remove(entry.filePath());
    }
}

// The folder goes on the worker; the preferences with the avatar prefix follow after the wait,
// outside the worker.
QCoro::Task<void> StorageService::clearContactAvatars() {
    const QString folder = QDir(StoragePlaces::current().support).filePath(kStorageAvatarsFolder);
    auto work = storageOnWorker([folder] { storageRemoveTree(folder); });
    co_await std::move(work);
    Prefs& prefs = Prefs::instance();
    for (const QString& key : prefs.keys())
        if (key.startsWith(kStorageAvatarPrefix)) prefs.remove(key);
    prefs.sync();
}

// Removes the listed keys and those with the hidden media prefix. Any other setting, the biometric
// sign-in switch among them, survives this function.
void StorageService::clearDataPrefs() {
    Prefs& prefs = Prefs::instance();
    for (const char* key : kStorageWipedPrefKeys) prefs.remove(QString::fromLatin1(key));
    for (const QString& key : prefs.keys())
        if (key.startsWith(kStorageHiddenMediaPrefix)) prefs.remove(key);
    prefs.sync();
}

// The container must not be null and has to live until the task ends. Only the database and the
// session keys are gathered as failures; the file clean-ups before them keep quiet about files
// they could not delete.
QCoro::Task<QStringList> StorageService::wipeLocalData(ProviderContainer* container) {
    QStringList failures;
    auto caches = clearAllCaches();
    co_await std::move(caches);
    auto temporary = clearTempFiles();
    co_await std::move(temporary);
    auto updates = clearUpdates();
    co_await std::move(updates);
    auto avatars = clearContactAvatars();
    co_await std::move(avatars);

    LocalDb& db = container->read(localDbProvider);
    auto cleared = db.clear();
    // A failed clear is noted and the wipe goes on, so one stubborn part does not keep the rest
    // from being removed.
    if (!co_await std::move(cleared)) failures << QStringLiteral("the local database");
    // Comes after the clear, because deleting rows alone does not shrink the database file.
    auto vacuumed = db.vacuum();
    co_await std::move(vacuumed);

    try {
        container->read(deviceKeyStoreProvider).clearSessions();
    } catch (const std::exception& e) {
        qCWarning(lcStorage) << "StorageService session keys failed:" << e.what();
        failures << QStringLiteral("the session keys");
    }
    // Has to run before the reloads below: both history keys are among those removed, and an
    // earlier reload would bring the old lists back.
    clearDataPrefs();
    // The pickers may hold the history notifiers: they read the (now empty)
    // lists again in place rather than being replaced under them.
    if (container->exists(stickerHistoryProvider)) container->read(stickerHistoryProvider).reload();
    if (container->exists(emojiHistoryProvider)) container->read(emojiHistoryProvider).reload();
    co_return failures;
}

// With both parts left over, the message ends in "the local database and the session keys". An
// empty list returns without throwing.
void StorageService::reportWipeFailures(const QStringList& failures) {
    // Everything else was wiped; what stayed is reported, not passed off as done.
    if (!failures.isEmpty())
        throw StorageWipeIncomplete("StorageService could not clear " +
                                    failures.join(QStringLiteral(" and ")).toStdString());
}

// The server is asked first: if the request throws, nothing on the device has been touched yet.
QCoro::Task<void> StorageService::performEmptyChats(ProviderContainer* container) {
    auto request = container->read(apiProvider).post(QString::fromLatin1(kEmptyAllPath));
    co_await std::move(request);
    auto wipe = wipeLocalData(container);
    const QStringList failures = co_await std::move(wipe);
    if (container->exists(conversationsProvider))
        container->read(conversationsProvider).clearLocalList();
    // Thrown last, so the conversation list has been emptied even when part of the wipe failed.
    reportWipeFailures(failures);
}

QCoro::Task<void> StorageService::performFullReset(ProviderContainer* container) {
    try {
        auto request = container->read(apiProvider).post(QString::fromLatin1(kRestoreAllPath));
        co_await std::move(request);
    } catch (const std::exception& e) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("StorageService restore-all failed: ") + QString::fromUtf8(e.what());
        // Passing the error on ends the reset before the wipe, so local data stays when the server
        // did not carry out the request.
        throw;
    }
    auto wipe = wipeLocalData(container);
    const QStringList failures = co_await std::move(wipe);
    // Here the list is loaded again instead of just emptied, and only after the wipe, so that the
    // clearing does not take away what was newly fetched.
    auto reload = container->read(conversationsProvider).refreshList();
    co_await std::move(reload);
    reportWipeFailures(failures);
}
