/*
 * Keeps downloaded files in one folder with a JSON index beside it, recording each file's key, end
 * of validity and last use. The index is read by open() at the first use; from then on the entries
 * in memory count, and changes are written back by a delayed save or by release(). A download
 * waits for a free slot, collects the body in a temporary file and enters it only when it is
 * complete. Disk trouble is thrown as MediaStoreError and network trouble as MediaDownloadError,
 * and that difference decides whether MediaCache repairs the store.
 */
#include "core/media/media_cache_manager.h"

#include "core/base/async.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <QCoro/QCoroSignal>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMediaStore, "quillo.media.store")

namespace {

// Only names this manager makes itself: an index entry naming anything else
// (another folder, "..") is dropped, never opened or deleted.
bool isOwnFileName(const QString& name) {
    // Matches what fileNameFor produces: 64 hex digits of a SHA-256 and an optional suffix. If the
    // naming changes there but not here, the next opening drops the entries.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}(\\.[a-z0-9]{1,8})?$"));
    return pattern.match(name).hasMatch();
}

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

}  // namespace

MediaCacheManager::MediaCacheManager(MediaCacheConfig config,
                                     std::unique_ptr<MediaFileService> service)
    : m_config(std::move(config)), m_service(std::move(service)) {
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { saveIndex(); });
}

MediaCacheManager::~MediaCacheManager() {
    // Does nothing when the cache has already released the manager; otherwise it saves what is
    // pending.
    release();
}

QString MediaCacheManager::indexPath() const {
    return QDir(m_config.supportDir).filePath(m_config.key + QStringLiteral(".json"));
}

QString MediaCacheManager::filesDir() const {
    return QDir(m_config.supportDir).filePath(m_config.key);
}

QString MediaCacheManager::pathOf(const Entry& entry) const {
    return QDir(filesDir()).filePath(entry.file);
}

// m_opened is set only after the index was read. A throw leaves the manager closed, so the next
// call tries again and saveIndex() does not overwrite the index that could not be read.
void MediaCacheManager::open() {
    if (m_opened) return;
    if (!QDir().mkpath(filesDir()))
        throw MediaStoreError("MediaCacheManager cannot create its folder " +
                              filesDir().toStdString());
    QFile index(indexPath());
    // A missing index is an empty cache, not an error; an empty index file fails to parse and
    // throws.
    if (index.exists()) {
        if (!index.open(QIODevice::ReadOnly))
            throw MediaStoreError("MediaCacheManager cannot open its index: " +
                                  index.errorString().toStdString());
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(index.readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw MediaStoreError("FormatException: Unexpected end of input in the media index (" +
                                  parseError.errorString().toStdString() + ")");
        if (!doc.isArray()) throw MediaStoreError("FormatException: media index is not a list");
        const qint64 staleBefore =
            nowMs() -
            std::chrono::duration_cast<std::chrono::milliseconds>(m_config.stalePeriod).count();
        // An element that is not an object reads as an empty one, has no key and is dropped below.
        for (const QJsonValue& value : doc.array()) {
            const QJsonObject o = value.toObject();
            const QString key = o.value(QStringLiteral("key")).toString();
            Entry entry;
            entry.file = o.value(QStringLiteral("file")).toString();
            // JSON numbers are doubles, which hold millisecond timestamps exactly (they are far
            // below 2^53).
            entry.validTillMs = qint64(o.value(QStringLiteral("validTill")).toDouble());
            entry.touchedMs = qint64(o.value(QStringLiteral("touched")).toDouble());
            entry.length = qint64(o.value(QStringLiteral("length")).toDouble());
            if (key.isEmpty() || !isOwnFileName(entry.file)) {
                m_dirty = true;
                continue;
            }
            // Age counts from the last use, not from the download: with a stale period of 31536000
            // seconds, a file opened within the last 365 days stays however old it is.
            if (entry.touchedMs < staleBefore) {
                QFile::remove(pathOf(entry));
                m_dirty = true;
                continue;
            }
            m_entries.insert(key, entry);
        }
    }
    m_opened = true;
    evictBeyondCapacity();
    // The loop and the eviction only set the flag; the save is scheduled once here.
    if (m_dirty) markDirty();
}

// Returns expired copies too; the caller decides by validTill. A hit counts as a use and so
// protects the entry from eviction.
std::optional<CachedMediaFile> MediaCacheManager::fileFromCache(const QString& key) {
    open();
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return std::nullopt;
    const QString path = pathOf(*it);
    // The file was deleted from outside: the entry goes too, so the caller sees a miss and can
    // download it again.
    if (!QFileInfo::exists(path)) {
        m_entries.erase(it);
        markDirty();
        return std::nullopt;
    }
    // The use time grows with each hit even when the clock stands still or goes back: with a last
    // use of 1000 and a clock at 1000 or 900, it becomes 1001.
    it->touchedMs = std::max(nowMs(), it->touchedMs + 1);
    markDirty();
    return CachedMediaFile{path, QDateTime::fromMSecsSinceEpoch(it->validTillMs)};
}

// Unlike fileFromCache, this treats an expired copy as a miss and downloads it again.
QCoro::Task<CachedMediaFile> MediaCacheManager::getSingleFile(QString url, MediaHeaders headers) {
    if (auto cached = fileFromCache(url); cached && cached->validTill.toMSecsSinceEpoch() > nowMs())
        co_return *cached;
    auto downloading = downloadFile(std::move(url), std::move(headers));
    co_return co_await std::move(downloading);
}

QCoro::Task<CachedMediaFile> MediaCacheManager::downloadFile(QString url, MediaHeaders headers,
                                                             MediaProgress progress) {
    // A caller may reach this manager by reference while the cache drops it
    // (a shutdown, a repair); the download keeps it, and so its network
    // and the reply being read, until it ends.
    const std::shared_ptr<MediaCacheManager> keep = weak_from_this().lock();
    open();
    // Not a signal of this manager awaited directly: two downloads ending in
    // the same turn queue two resumptions of each waiter, and the second
    // lands in a wait that is already over.
    while (m_running >= m_config.maxParallel) {
        // A freed slot wakes all waiters, so the condition is tested again. With 10 slots in use
        // and three waiting, one ending download wakes three: the first takes the slot, the other
        // two queue again with new latches.
        auto turn = std::make_shared<AsyncLatch>();
        m_slotWaiters.push_back(turn);
        auto freed = qCoro(turn.get(), &AsyncLatch::fired);
        co_await std::move(freed);
    }
    ++m_running;
    // Keeps the running count right whichever way the download ends.
    struct SlotHold {
        MediaCacheManager* manager;
        ~SlotHold() {
            // Lowered before the waiters are woken, or they would find the slots still full and go
            // back to waiting.
            --manager->m_running;
            manager->wakeSlotWaiters();
        }
    } hold{this};

    auto fetching = m_service->get(url, std::move(headers));
    MediaReply reply = co_await std::move(fetching);
    // Without an HTTP answer the attribute is empty and reads as 0; the reply's own error text
    // then becomes the detail instead of the start of the body.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        const QString detail = status == 0 ? reply->errorString() : reply->readAll().left(200);
        throw MediaDownloadError(status, url, detail);
    }

    // A fresh folder may be gone by now (cleared from outside): that is a
    // failure of the store, which the cache repairs.
    QTemporaryFile part(QDir(filesDir()).filePath(QStringLiteral("download-XXXXXX.part")));
    if (!part.open())
        throw MediaStoreError("MediaCacheManager cannot write into its folder: " +
                              part.errorString().toStdString());
    bool writeFailed = false;
    bool tooLong = false;
    qint64 written = 0;
    const QVariant lengthHeader = reply->header(QNetworkRequest::ContentLengthHeader);
    const std::optional<qint64> total =
        lengthHeader.isValid() ? std::optional<qint64>(lengthHeader.toLongLong()) : std::nullopt;
    const qint64 maxBytes = m_config.maxBytes;
    // Progress is counted here rather than by the reply's own signal, which
    // has often fired for a small file before the head was handed over.
    // Past the limit the reading stops and the connection goes.
    auto drain = [&] {
        if (tooLong || writeFailed) return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty()) return;
        // Tested before the chunk is written. With a limit of 5242880, 5200000 bytes written and a
        // chunk of 65536, the sum 5265536 is too much and the chunk is discarded.
        if (maxBytes > 0 && written + chunk.size() > maxBytes) {
            // Set before abort(), which can emit the reply's signals before it returns; a nested
            // drain then leaves at once.
            tooLong = true;
            reply->abort();
            return;
        }
        if (part.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        written += chunk.size();
        if (progress) progress(written, total);
    };
    // With a limit, the network thread reads only a little ahead of us, so
    // a longer body is neither taken into memory nor pulled from the host
    // once the reading stops.
    if (maxBytes > 0) reply->setReadBufferSize(std::min<qint64>(maxBytes, 256 * 1024));
    // A length announced above the limit is refused before any of the body is written.
    if (maxBytes > 0 && total && *total > maxBytes) {
        tooLong = true;
        reply->abort();
    }
    // With `part` as context the connection ends with it, so the lambda is not called once the
    // locals it refers to are gone.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &part, drain);
    // Takes what arrived before the connection was made, for which no further readyRead need come.
    drain();
    // A reply that has already finished does not emit the signal again, and waiting for it would
    // not end.
    if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);
    drain();
    // These flags are tested before reply->error(), because our own abort() leaves an error on the
    // reply that would hide the real cause.
    if (tooLong)
        throw MediaDownloadError(
            0, url,
            QStringLiteral("longer than the limit of %1 bytes; reading stopped").arg(maxBytes));
    if (writeFailed)
        throw MediaStoreError("MediaCacheManager could not write a download: " +
                              part.errorString().toStdString());
    // The connection may break after a 200 status; the partial file is then deleted with `part`.
    if (reply->error() != QNetworkReply::NoError)
        throw MediaDownloadError(0, url, reply->errorString());
    // Buffered bytes reach the disk only here, so a full disk may show up now although every
    // write() succeeded.
    if (!part.flush()) throw MediaStoreError("MediaCacheManager could not flush a download");
    part.close();

    const QString name =
        fileNameFor(url, reply->header(QNetworkRequest::ContentTypeHeader).toString());
    const QString target = QDir(filesDir()).filePath(name);
    // Tested after the last wait: nothing suspends from here to the insertion, so the answer still
    // holds then. A newer manager may be using the same folder and names, and its file would be
    // replaced.
    if (m_released) {
        // The cache was emptied or replaced meanwhile: the file has no home.
        throw MediaStoreError("MediaCacheManager was released during a download");
    }
    // The name follows from URL and content type, so a renewed download usually meets its own
    // older copy here.
    QFile::remove(target);
    if (!part.rename(target))
        throw MediaStoreError("MediaCacheManager could not move a download into place: " +
                              part.errorString().toStdString());
    // Only after the move: until then, any throw lets the destructor delete the temporary file.
    part.setAutoRemove(false);

    Entry entry;
    entry.file = name;
    entry.length = QFileInfo(target).size();
    entry.validTillMs = validityFrom(*reply, nowMs());
    auto previous = m_entries.constFind(url);
    entry.touchedMs = nowMs();
    if (previous != m_entries.cend()) {
        entry.touchedMs = std::max(entry.touchedMs, previous->touchedMs + 1);
        // The content type may have changed, say from PNG to WebP, which gives another suffix and
        // would leave the old file without an entry. With an equal name it is the file just moved
        // in and must stay.
        if (previous->file != name) QFile::remove(pathOf(*previous));
    }
    m_entries.insert(url, entry);
    evictBeyondCapacity();
    markDirty();
    co_return CachedMediaFile{target, QDateTime::fromMSecsSinceEpoch(entry.validTillMs)};
}

void MediaCacheManager::wakeSlotWaiters() {
    // The list is taken out before firing, so a waiter that queues again joins the new list and
    // not the one being walked.
    const auto waiters = std::exchange(m_slotWaiters, {});
    for (const auto& waiter : waiters) waiter->fire();
}

void MediaCacheManager::removeFile(const QString& key) {
    open();
    dropEntry(key);
}

void MediaCacheManager::dropEntry(const QString& key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return;
    QFile::remove(pathOf(*it));
    m_entries.erase(it);
    markDirty();
}

void MediaCacheManager::emptyCache() {
    open();
    for (const Entry& entry : std::as_const(m_entries)) QFile::remove(pathOf(entry));
    m_entries.clear();
    // Leftovers of interrupted downloads and files without an entry go too.
    QDir dir(filesDir());
    // The index lies beside this folder, not in it, so this loop leaves it alone.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
    // If the save right after this fails, the flag and the running timer lead to another try.
    markDirty();
    saveIndex();
}

void MediaCacheManager::release() {
    if (m_released) return;
    // From here on markDirty() starts no timer and downloads are refused, while the save below
    // still works.
    m_released = true;
    m_saveTimer.stop();
    if (m_dirty) saveIndex();
}

int MediaCacheManager::entryCount() {
    open();
    return int(m_entries.size());
}

void MediaCacheManager::evictBeyondCapacity() {
    // Each round removes the entry with the oldest use: with a capacity of 5000 and 5001 entries,
    // one goes. A negative capacity counts as 0. Scheduling the save is left to the caller.
    while (m_entries.size() > std::max(0, m_config.capacity)) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->touchedMs < oldest->touchedMs) oldest = it;
        QFile::remove(pathOf(*oldest));
        m_entries.erase(oldest);
        m_dirty = true;
    }
}

void MediaCacheManager::markDirty() {
    m_dirty = true;
    // A running timer is not restarted, so steady use cannot put the save off again and again; the
    // delay counts from the first unsaved change.
    if (!m_released && !m_saveTimer.isActive()) m_saveTimer.start();
}

void MediaCacheManager::saveIndex() {
    if (!m_opened) return;
    QJsonArray list;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        list.append(QJsonObject{{QStringLiteral("key"), it.key()},
                                {QStringLiteral("file"), it->file},
                                {QStringLiteral("validTill"), double(it->validTillMs)},
                                {QStringLiteral("touched"), double(it->touchedMs)},
                                {QStringLiteral("length"), double(it->length)}});
    }
    // QSaveFile replaces the old index only at commit(), so an interrupted write leaves the
    // previous one whole.
    QSaveFile file(indexPath());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(list).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        qCWarning(lcMediaStore) << "MediaCacheManager saveIndex failed:" << file.errorString();
        // The flag stays set, so release() tries again, as does the timer after the next change.
        return;
    }
    m_dirty = false;
}

// Hashing the key gives a valid file name for any URL. A type of "image/png; charset=binary" is
// cut to "image/png" and adds ".png"; an unknown type adds nothing.
QString MediaCacheManager::fileNameFor(const QString& key, const QString& contentType) {
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex());
    static const QMimeDatabase mimes;
    const QString mimeName = contentType.section(QLatin1Char(';'), 0, 0).trimmed();
    const QString suffix = mimes.mimeTypeForName(mimeName).preferredSuffix().toLower();
    static const QRegularExpression safeSuffix(QStringLiteral("^[a-z0-9]{1,8}$"));
    if (!mimeName.isEmpty() && safeSuffix.match(suffix).hasMatch())
        return hash + QLatin1Char('.') + suffix;
    return hash;
}

// Only max-age is read from Cache-Control: with max-age=600, a `now` of 1000000 gives 1600000.
// Without it the default validity applies.
qint64 MediaCacheManager::validityFrom(const QNetworkReply& reply, qint64 now) {
    static const QRegularExpression maxAge(QStringLiteral("max-age=(\\d+)"));
    const QString cacheControl = QString::fromLatin1(reply.rawHeader("Cache-Control"));
    const auto match = maxAge.match(cacheControl);
    if (match.hasMatch()) return now + match.captured(1).toLongLong() * 1000;
    return now + std::chrono::duration_cast<std::chrono::milliseconds>(kDefaultValidity).count();
}
