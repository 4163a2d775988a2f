/*
 * Reads the release feed, downloads one archive at a time into the updates folder, compares its
 * SHA-256 with the feed's and starts the updater program on it. Requests are awaited without
 * blocking, while hashing and the renames after it run on a worker thread. A download is written
 * under a ".part" name and gets its final name only once its digest matches. downloadRelease and
 * cancelDownload meet in m_transfer, which holds the running reply and the reason it was ended.
 * launchUpdater does not hash the archive; that is the work of reverifyArchive.
 */
#include "services/updates/app_update_service.h"

#include "core/net/api_client.h"
#include "core/updates/app_update_errors.h"
#include "core/updates/app_version.h"
#include "core/updates/updates_folder.h"
#include "core/updates/watcher_control.h"
#include "platform/updater_program.h"
#include "services/upload/upload_video_prepare.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcAppUpdate, "quillo.appupdate")

namespace {

// 1 << 20 is 1,048,576 bytes: files are hashed piece by piece, so memory use does not grow with
// the size of the archive.
constexpr qint64 kHashChunk = 1 << 20;
constexpr qint64 kDownloadReadBuffer = 1024 * 1024;

// The raw text of a failed transfer; the update screen maps it to a message.
QString transferFailureText(QNetworkReply* reply) {
    // Without any HTTP answer the attribute is empty and toInt() gives 0, so the text then comes
    // from the network error below. An answer 404 "Not Found" gives "HttpError: status 404 Not
    // Found"; trimmed() drops the blank left by an empty reason.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return QStringLiteral("HttpError: status %1 %2").arg(status).arg(reason).trimmed();
    }
    const QString qtText = reply->errorString();
    switch (reply->error()) {
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProxyConnectionClosedError:
            return QStringLiteral("HttpError: connection closed while receiving data (%1)")
                .arg(qtText);
        // Qt reports an expired transfer timeout as a cancelled operation, so both read as a
        // timeout here. A download cancelled through cancelDownload does not get this far:
        // downloadRelease looks at its cancel reason first.
        case QNetworkReply::OperationCanceledError:
        case QNetworkReply::TimeoutError:
            return QStringLiteral("HttpError: receive timeout (%1)").arg(qtText);
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("HttpError: SocketError: Connection refused (%1)").arg(qtText);
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("HttpError: SocketError: Failed host lookup (%1)").arg(qtText);
        default:
            return QStringLiteral("HttpError: %1").arg(qtText);
    }
}

// Gives the digest as lower-case hex, or an empty string when the file cannot be opened or read to
// its end. verifySha256 relies on the empty string to tell "unreadable" from a real digest.
QString sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk;
    while (!file.atEnd()) {
        chunk = file.read(kHashChunk);
        // A read error must end the loop: the end of the file is then not reached, and a digest
        // over only part of the file would mean nothing.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError) return QString();
        hash.addData(chunk);
    }
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

AppUpdateService::AppUpdateService(std::function<QString()> serverUrl,
                                   WatcherControlNotifier* watcher, QObject* parent)
    : QObject(parent)
    , m_serverUrl(std::move(serverUrl))
    , m_watcher(watcher)
    , m_net(new QNetworkAccessManager(this)) {}

// A downloadRelease still waiting for the local check holds its own copy of this shared flag, so
// it can read false after the object is gone and stop before touching a member.
AppUpdateService::~AppUpdateService() {
    *m_alive = false;
    cancelDownload();
}

// Asks for the server's address on each call, so a changed server counts from the next request on.
// Without an area the feed readers answer with nothing, while downloadRelease throws.
std::optional<QUrl> AppUpdateService::downloadArea() const {
    const QString server = m_serverUrl ? m_serverUrl() : QString();
    std::optional<QUrl> area = appUpdateDownloadArea(server);
    if (!area)
        qCWarning(lcAppUpdate).noquote()
            << "updates are offered only from an HTTPS download area; not from" << server;
    return area;
}

QCoro::Task<InstalledBuildInfo> AppUpdateService::readInstalledInfo() {
    InstalledBuildInfo info = m_installedOverride.value_or(
        InstalledBuildInfo{appBuildNumber(), appVersionLabel(), QString::fromLatin1(kAppVersion)});
    co_return info;
}

// Gives the body or throws the text of transferFailureText. The URL is taken by value because the
// coroutine outlives the caller's expression while it waits.
QCoro::Task<QByteArray> AppUpdateService::getText(QUrl url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kFeedTimeoutMs);
    // A cached feed could hide a release published since, so the answer must come from the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_net->get(request);
    // Freed through the event loop, because the coroutine may resume from inside the reply's own
    // finished signal, where deleting it directly would destroy the object still emitting.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    auto finishing = qCoro(reply).waitForFinished();
    co_await std::move(finishing);
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(transferFailureText(reply).toStdString());
    QByteArray body = reply->readAll();
    co_return body;
}

// An empty list stands for no download area, a failed transfer, an empty body and unusable JSON
// alike; the cause is only logged. fetchLatestRemoteRelease takes an empty list as the cue to try
// version.json.
QCoro::Task<QList<RemoteReleaseInfo>> AppUpdateService::fetchAllReleases() {
    QList<RemoteReleaseInfo> releases;
    const std::optional<QUrl> area = downloadArea();
    if (!area) co_return releases;
    try {
        auto getting = getText(area->resolved(QUrl(QStringLiteral("releases.json"))));
        const QByteArray body = co_await std::move(getting);
        if (body.trimmed().isEmpty()) co_return releases;
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isArray())
            throw std::runtime_error("releases.json is not a JSON array");
        QList<RemoteReleaseInfo> found;
        for (const QJsonValue& element : doc.array()) {
            if (!element.isObject()) continue;
            const QJsonObject object = element.toObject();
            // Entries for other platforms are skipped before they are parsed, so a malformed one
            // among them does no harm to this platform's list.
            if (object.value(QStringLiteral("platform")) != QJsonValue(appUpdatePlatformKey()))
                continue;
            const std::optional<RemoteReleaseInfo> release = RemoteReleaseInfo::fromJson(object);
            // Wrong types in an entry of this platform discard the whole list, including releases
            // already found. An entry that parses but is not usable is merely left out.
            if (!release) throw std::runtime_error("a release of releases.json has wrong types");
            if (release->isUsable()) found << *release;
        }
        releases = found;
    } catch (const std::exception& e) {
        qCInfo(lcAppUpdate) << "releases.json unusable:" << e.what();
        releases.clear();
    }
    co_return releases;
}

// Tries releases.json first and falls back to version.json. Unlike the list, the fallback lets
// transfer and format errors reach the caller; an empty result means that the feed was read, or
// there is no download area, and nothing usable is offered.
QCoro::Task<std::optional<RemoteReleaseInfo>> AppUpdateService::fetchLatestRemoteRelease() {
    auto listing = fetchAllReleases();
    QList<RemoteReleaseInfo> all = co_await std::move(listing);
    if (!all.isEmpty()) {
        // Highest build first. Being stable, the sort keeps feed order among equal builds: with
        // 12, 15, 15 the 15 listed first wins.
        std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return a.buildNumber > b.buildNumber;
        });
        std::optional<RemoteReleaseInfo> newest = all.first();
        co_return newest;
    }
    const std::optional<QUrl> area = downloadArea();
    if (!area) co_return std::nullopt;
    auto getting = getText(area->resolved(QUrl(QStringLiteral("version.json"))));
    const QByteArray body = co_await std::move(getting);
    if (body.trimmed().isEmpty()) co_return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw std::runtime_error(QStringLiteral("FormatException: version.json: %1")
                                     .arg(parseError.errorString())
                                     .toStdString());
    if (!doc.isObject()) throw std::runtime_error("FormatException: version.json is no object");
    // version.json is one object with an entry per platform key, not an array, so a missing key
    // simply means no release for this platform.
    const QJsonValue entry = doc.object().value(appUpdatePlatformKey());
    if (!entry.isObject()) co_return std::nullopt;
    const std::optional<RemoteReleaseInfo> release = RemoteReleaseInfo::fromJson(entry.toObject());
    if (!release) throw std::runtime_error("FormatException: version.json has wrong types");
    if (!release->isUsable()) co_return std::nullopt;
    co_return release;
}

// Searches releases.json only, so an empty result can mean an unknown build or a list that could
// not be read.
QCoro::Task<std::optional<RemoteReleaseInfo>> AppUpdateService::fetchReleaseByBuildNumber(
    int build) {
    auto listing = fetchAllReleases();
    const QList<RemoteReleaseInfo> all = co_await std::move(listing);
    for (const RemoteReleaseInfo& release : all)
        if (release.buildNumber == build) co_return release;
    co_return std::nullopt;
}

bool AppUpdateService::verifySha256(const QString& file, const QString& expectedHex) {
    // A release without a digest is never accepted.
    if (expectedHex.isEmpty()) return false;
    // An unreadable file counts as a mismatch. The comparison is exact and the computed digest is
    // lower-case, so expectedHex must be lower-case hex too.
    const QString actual = sha256OfFile(file);
    return !actual.isEmpty() && actual == expectedHex;
}

// Spares a download when the archive is already on disk, either under its final name or as a
// complete ".part". A file that fails its digest is deleted on the way, so a later call does not
// hash it again.
QCoro::Task<std::optional<QString>> AppUpdateService::findVerifiedLocalRelease(
    RemoteReleaseInfo release) {
    const QString name = release.localName();
    if (name.isEmpty()) co_return std::nullopt;
    const QString folder = appUpdatesDirectory();
    const QString archive = QDir(folder).filePath(name);
    const QString partial = archive + QStringLiteral(".part");
    // A held ".part" is still being written or checked elsewhere. Hashing it halfway would give a
    // mismatch and delete it under its writer.
    if (UpdatesInUse::contains(name + QStringLiteral(".part"))) co_return std::nullopt;
    // While these holds live in the coroutine, cleanupBlocking finds both names in UpdatesInUse
    // and leaves the files alone.
    UpdatesFileHold holdArchive(name);
    UpdatesFileHold holdPartial(name + QStringLiteral(".part"));
    const QString expected = release.sha256;
    auto work = QtConcurrent::run([archive, partial, expected]() -> std::optional<QString> {
        // isFile() follows links, hence the second test: a link is neither hashed nor removed
        // here.
        if (QFileInfo(archive).isFile() && !QFileInfo(archive).isSymLink()) {
            if (verifySha256(archive, expected)) return archive;
            QFile::remove(archive);
        }
        // A transfer may have written its last byte without reaching the rename. If the digest
        // matches, the file is adopted; the old archive goes first because QFile::rename does not
        // overwrite.
        if (QFileInfo(partial).isFile() && !QFileInfo(partial).isSymLink()) {
            if (verifySha256(partial, expected)) {
                QFile::remove(archive);
                if (QFile::rename(partial, archive)) return archive;
            }
            QFile::remove(partial);
        }
        return std::nullopt;
    });
    std::optional<QString> found = co_await std::move(work);
    co_return found;
}

// Checks for a local copy, streams the archive into the ".part" file, then verifies and renames
// it. The returned path names a file whose digest matched. A cancelled or replaced download throws
// AppUpdateCancelled, other failures a runtime_error with the raw text.
QCoro::Task<QString> AppUpdateService::downloadRelease(Progress onProgress,
                                                       RemoteReleaseInfo release) {
    std::shared_ptr<bool> alive = m_alive;
    const QString name = release.localName();
    // Both are checked when the feed is read; a release from elsewhere is
    // checked again here, before anything is written.
    if (!release.isUsable()) throw std::runtime_error("The release has no usable file name");
    const std::optional<QUrl> area = downloadArea();
    if (!area) throw std::runtime_error("The download area is not HTTPS");

    auto finding = findVerifiedLocalRelease(release);
    const std::optional<QString> existing = co_await std::move(finding);
    // The service may have been destroyed during the wait. This reads the coroutine's own copy of
    // the flag and must come before the next use of a member.
    if (!*alive) throw AppUpdateCancelled(QStringLiteral("user"));
    if (existing) {
        // Reports the full size as received, so progress ends complete although nothing was
        // transferred.
        if (onProgress) onProgress(release.sizeBytes, release.sizeBytes);
        co_return *existing;
    }

    if (m_transfer && m_transfer->reply) {
        // The reason has to be set before abort(), which can finish the reply and resume the older
        // download at once; that download then throws it as AppUpdateCancelled.
        m_transfer->cancelReason = QStringLiteral("replaced");
        m_transfer->reply->abort();
    }
    auto transfer = std::make_shared<Transfer>();
    m_transfer = transfer;

    const QString folder = appUpdatesDirectory();
    const QString archive = QDir(folder).filePath(name);
    const QString partial = archive + QStringLiteral(".part");
    UpdatesFileHold holdArchive(name);
    UpdatesFileHold holdPartial(name + QStringLiteral(".part"));

    auto file = std::make_shared<QFile>(partial);
    // Truncated because a transfer starts at byte 0; earlier partial content is not resumed.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(partial, file->errorString()).toStdString());

    QNetworkRequest request(appUpdateDownloadUrl(*area, release.file));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = m_net->get(request);
    // Without a limit the network thread keeps reading while this thread is
    // busy, and the next readyRead hands over (and writes) hundreds of MB at
    // once: a long freeze and the whole archive in memory.
    reply->setReadBufferSize(kDownloadReadBuffer);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    transfer->reply = reply;
    auto writeFailure = std::make_shared<QString>();
    auto received = std::make_shared<qint64>(0);
    QObject::connect(
        reply, &QNetworkReply::readyRead, reply, [reply, file, writeFailure, received, onProgress] {
            // Only a successful answer's bytes are the archive.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status >= 300 || !writeFailure->isEmpty()) {
                // The body of an error answer is read and dropped, not left waiting: with the
                // limited read buffer full, the reply would stop reading and not finish.
                reply->readAll();
                return;
            }
            const QByteArray chunk = reply->readAll();
            // A short write, as on a full disk, is noted before the abort. The checks after the
            // wait then report the file error and not the network error that the abort causes.
            if (file->write(chunk) != chunk.size()) {
                *writeFailure = file->errorString();
                reply->abort();
                return;
            }
            *received += chunk.size();
            // The total is -1 when the server announces no length.
            if (onProgress)
                onProgress(*received,
                           reply->header(QNetworkRequest::ContentLengthHeader).isValid()
                               ? reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()
                               : -1);
        });
    auto finishing = qCoro(reply).waitForFinished();
    co_await std::move(finishing);
    // Bytes can still be buffered when the reply finishes; without this last read the file would
    // lack its tail and fail the digest.
    if (reply->bytesAvailable() > 0 && reply->error() == QNetworkReply::NoError) {
        const QByteArray rest = reply->readAll();
        if (file->write(rest) != rest.size())
            *writeFailure = file->errorString();
        else
            *received += rest.size();
    }
    // A connection the server closed early can end without an error when the
    // close races the last read: fewer bytes than announced is a cut
    // transfer, not a file that failed its checksum.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // With 5000 bytes announced and 4200 received, this is true and the text below says "4200 of
    // 5000 bytes".
    const bool cutShort = reply->error() == QNetworkReply::NoError && announced.isValid() &&
                          *received < announced.toLongLong();
    // QFile buffers writes, so a full disk may show only here; the result is taken before close().
    const bool flushed = file->flush();
    file->close();
    // Clears only its own entry: a newer download may have put its transfer there already.
    if (m_transfer == transfer) m_transfer.reset();

    // The order of these checks matters. Cancelling and a failed write both abort the reply and so
    // leave a network error behind; the real cause must be looked at first.
    if (!transfer->cancelReason.isEmpty()) {
        QFile::remove(partial);
        throw AppUpdateCancelled(transfer->cancelReason);
    }
    if (!writeFailure->isEmpty() || !flushed) {
        QFile::remove(partial);
        throw std::runtime_error(
            QStringLiteral("FileSystemException: %1").arg(*writeFailure).toStdString());
    }
    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300) {
        QFile::remove(partial);
        throw std::runtime_error(transferFailureText(reply).toStdString());
    }
    if (cutShort) {
        QFile::remove(partial);
        throw std::runtime_error(
            QStringLiteral("HttpError: connection closed while receiving data (%1 of %2 bytes)")
                .arg(*received)
                .arg(announced.toLongLong())
                .toStdString());
    }
    if (!QFileInfo(partial).isFile())
        throw std::runtime_error(kAppUpdateDownloadFailed.toStdString());

    const QString expected = release.sha256;
    // Hashing a large archive on this thread would freeze the window. The worker gets copies of
    // the paths and the digest and no pointer to the service.
    auto verifying = QtConcurrent::run([partial, archive, expected]() -> bool {
        if (!verifySha256(partial, expected)) {
            QFile::remove(partial);
            return false;
        }
        QFile::remove(archive);
        return QFile::rename(partial, archive);
    });
    const bool ok = co_await std::move(verifying);
    if (!ok) {
        if (QFileInfo(partial).isFile()) QFile::remove(partial);
        throw std::runtime_error(kAppUpdateChecksumMismatch.toStdString());
    }
    co_return archive;
}

void AppUpdateService::cancelDownload() {
    if (!m_transfer) return;
    // Taken out of the member before the abort, because the resumed download compares m_transfer
    // with its own transfer. The local pointer keeps the reason alive meanwhile.
    std::shared_ptr<Transfer> transfer = std::exchange(m_transfer, nullptr);
    transfer->cancelReason = QStringLiteral("user");
    if (transfer->reply) transfer->reply->abort();
}

// Deletes archives and partial files of builds up to the installed one. With build 40 installed,
// files of 38 and 40 go and 41 stays. A build number of 0 or less deletes nothing.
void AppUpdateService::cleanupBlocking(const QString& folder, int installedBuildNumber) {
    if (installedBuildNumber <= 0) return;
    const QDir dir(folder);
    if (!dir.exists()) return;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        QString base = entry.fileName();
        // Tested with the full name, before ".part" is cut off, since a partial file is held under
        // its own name.
        if (UpdatesInUse::contains(base)) continue;
        if (base.endsWith(QLatin1String(".part"))) base.chop(5);
        const std::optional<int> build = buildNumberFromUpdateFilename(base);
        // A file whose name yields no build number is not an archive known here and stays.
        if (!build) continue;
        if (*build <= installedBuildNumber) QFile::remove(entry.filePath());
    }
}

QCoro::Task<void> AppUpdateService::cleanupInstalledDownloads(int installedBuildNumber) {
    if (installedBuildNumber <= 0) co_return;
    const QString folder = appUpdatesDirectory();
    auto work = QtConcurrent::run(
        [folder, installedBuildNumber] { cleanupBlocking(folder, installedBuildNumber); });
    co_await std::move(work);
}

QCoro::Task<bool> AppUpdateService::reverifyArchive(QString archivePath, QString expectedSha256) {
    // Both folders are compared in canonical form, so ".." or a linked folder in the path cannot
    // make another place look like the updates folder.
    const QString folder = QDir(appUpdatesDirectory()).canonicalPath();
    const QFileInfo info(archivePath);
    // Only an archive of our own folder is ever handed over.
    if (info.isSymLink() || !info.isFile() || info.dir().canonicalPath() != folder ||
        !isSafeLocalFileName(info.fileName()))
        co_return false;
    UpdatesFileHold hold(info.fileName());
    // A mismatch deletes the archive, whereas a path refused above is left untouched.
    auto work = QtConcurrent::run([archivePath, expectedSha256] {
        if (verifySha256(archivePath, expectedSha256)) return true;
        QFile::remove(archivePath);
        return false;
    });
    const bool ok = co_await std::move(work);
    co_return ok;
}

QString AppUpdateService::installDir() const {
    return m_installDirOverride.isEmpty() ? QCoreApplication::applicationDirPath()
                                          : m_installDirOverride;
}

QCoro::Task<void> AppUpdateService::launchUpdater(QString archivePath) {
    const QString install = installDir();
    const QString updater = QDir(install).filePath(updater_program::updaterFileName());
    // Checked before the watcher ends: a missing updater leaves it running.
    if (!QFileInfo(updater).isFile())
        throw std::runtime_error(QStringLiteral("%1 not found in %2")
                                     .arg(updater_program::updaterFileName(), install)
                                     .toStdString());
    if (m_watcher) m_watcher->stopForUpdate();

    // Once the watcher is stopped, a failure has to go through this helper, or the client would go
    // on without its watcher.
    const auto failed = [this](const QString& text) {
        if (m_watcher) m_watcher->restartAfterFailedUpdate();
        return std::runtime_error(text.toStdString());
    };
    // The updater works on the install folder, so it is started from a copy and not from its own
    // file there, which Windows would keep locked while it runs.
    const QString copyFolder =
        m_copyFolderOverride.isEmpty() ? uploadTempFolder() : m_copyFolderOverride;
    const QString copy =
        QDir(copyFolder)
            .filePath(updater_program::copyFileName(QDateTime::currentMSecsSinceEpoch()));
    // QFile::copy does not overwrite, so a file left under the same name would make the copy fail.
    QFile::remove(copy);
    if (!QFile::copy(updater, copy))
        throw failed(QStringLiteral("Cannot copy %1 to %2").arg(updater, copy));
    QFile::setPermissions(copy,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QStringList arguments{
        QStringLiteral("--pid"),    QString::number(QCoreApplication::applicationPid()),
        QStringLiteral("--zip"),    archivePath,
        QStringLiteral("--target"), install,
        QStringLiteral("--exe"),    updater_program::clientExecutableName()};
    // Held before the process starts, so no clean-up can remove the archive in between. It sits in
    // a member because it must outlast this coroutine; a failed start releases it again.
    m_handedOff = std::make_unique<UpdatesFileHold>(QFileInfo(archivePath).fileName());
    qint64 pid = 0;
    if (!QProcess::startDetached(copy, arguments, copyFolder, &pid)) {
        m_handedOff.reset();
        QFile::remove(copy);
        throw failed(QStringLiteral("Cannot start the updater %1").arg(copy));
    }
    m_lastUpdaterArguments = arguments;
    // The client is not ended here; the caller goes on after a successful start.
    qCInfo(lcAppUpdate) << "updater started, pid" << pid;
    co_return;
}

const Provider<AppUpdateBackend> appUpdateServiceProvider{[](ProviderContainer& c) {
    ApiClient* api = &c.read(apiProvider);
    // The service may ask for the address after the API client is gone; the weak pointer then
    // gives the default server.
    QPointer<ApiClient> apiRef(api);
    return std::make_unique<AppUpdateService>(
        [apiRef] { return apiRef ? apiRef->serverUrl() : ApiClient::defaultServerUrl(); },
        &c.read(watcherControlProvider));
}};
