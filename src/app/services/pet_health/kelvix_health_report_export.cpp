/*
 * Produces a kitten's health report as a PDF file on the device and hands such a file to the share
 * sheet. The export asks the server first and falls back to a report built from the offline cache
 * when the device is offline or the server gives nothing usable; the result records which of the
 * two it was. Either way the bytes then take one path: a file name from the saved kitten's name
 * and the local time, and a write into the upload temp folder on a worker thread. Sharing is a
 * separate step that takes the finished path.
 */
#include "services/pet_health/kelvix_health_report_export.h"

#include "core/base/clock.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "core/pet_health/kelvix_service.h"
#include "core/session/offline.h"
#include "core/session/session.h"
#include "core/shell/localizations.h"
#include "models/record_parse_error.h"
#include "platform/private_files.h"
#include "platform/share_layer.h"
#include "services/pet_health/kelvix_health_report_build.h"
#include "services/pet_health/kelvix_health_report_pdf.h"
#include "services/upload/upload_video_prepare.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcHealthReportExport, "quillo.pet_health.report")

namespace {

const QString kReportMimeType = QStringLiteral("application/pdf");

// An empty answer and a thrown std::exception both come back as none, so a server failure leads to
// the local report instead of ending the export.
QCoro::Task<std::optional<QByteArray>> serverReportBytes(ProviderContainer* container,
                                                         QString kittenId, QString languageCode) {
    try {
        KelvixService& service = container->read(kelvixServiceProvider);
        auto downloading = service.downloadHealthReportPdf(kittenId, languageCode);
        std::optional<QByteArray> bytes = co_await std::move(downloading);
        if (bytes && !bytes->isEmpty()) co_return bytes;
        qCInfo(lcHealthReportExport) << "The server's health report came empty";
    } catch (const std::exception& e) {
        // The saved records stand in; the caller learns it from the source.
        qCInfo(lcHealthReportExport) << "The server's health report failed:" << e.what();
    }
    std::optional<QByteArray> none;
    co_return none;
}

// The fallback name stays when the kitten is not cached or its row is damaged. Other errors of the
// read pass through to the export.
QCoro::Task<QString> savedKittenName(KelvixHealthCache cache, QString kittenId) {
    QString name = QStringLiteral("kitten");
    try {
        auto reading = cache.readKitten(kittenId);
        const std::optional<KelvixKitten> kitten = co_await std::move(reading);
        if (kitten) name = kitten->name;
    } catch (const RecordParseError& e) {
        // A damaged row must not cost the user a report already in hand.
        qCWarning(lcHealthReportExport) << "The saved kitten does not read:" << e.what();
    }
    co_return name;
}

}  // namespace

// Returns the full path; each step checked here throws std::runtime_error on failure. An ordinary
// file of the same name is replaced only once the new one is completely written.
QString writeKelvixHealthReportFile(const QString& folder, const QString& fileName,
                                    const QByteArray& bytes) {
    if (!makePrivateFolder(folder))
        throw std::runtime_error(
            QStringLiteral("Cannot prepare the folder for %1").arg(fileName).toStdString());
    const QString path = QDir(folder).filePath(fileName);
    // The new file is renamed over whatever holds the name; a link there is
    // removed first, as the saving would otherwise write through it.
    const QFileInfo existing(path);
    // The link test comes first because exists() follows links and is false for one whose target
    // is gone.
    if (existing.isSymLink() || (existing.exists() && !existing.isFile())) {
        // QFile::remove deals with links and files; a folder holding the name makes it fail and is
        // then removed with its contents.
        if (!QFile::remove(path) && !QDir(path).removeRecursively())
            throw std::runtime_error(
                QStringLiteral("Cannot replace %1").arg(fileName).toStdString());
    }
    QSaveFile file(path);
    // Without a temporary file beside the target, opening fails rather than writing over the
    // target directly.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
    // Set before the first byte is written, so the contents are not readable by others while the
    // file is still temporary.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write skips the commit, and QSaveFile then discards the temporary file.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
    makePrivateFile(path);
    return path;
}

// None means that the local report was needed and the kitten is not cached. Errors while building,
// generating or writing are not caught here.
QCoro::Task<std::optional<KelvixHealthReportExportResult>> exportKelvixHealthReport(
    ProviderContainer* container, QString kittenId) {
    // Language and offline state are taken before the first suspension, so a change during the
    // download does not affect this export.
    const LocalizationsPtr l10n = container->read(appLocalizationsProvider).state();
    const QString languageCode = l10n->localeName();
    const bool offline = container->read(isOfflineProvider).state();
    KelvixHealthCache cache = container->read(kelvixHealthCacheProvider);
    Clock& clock = container->read(clockProvider).clock();

    std::optional<QByteArray> content;
    KelvixHealthReportSource source = KelvixHealthReportSource::server;
    if (!offline) {
        auto asking = serverReportBytes(container, kittenId, languageCode);
        content = co_await std::move(asking);
    }
    if (!content) {
        source = KelvixHealthReportSource::localCache;
        // A copy of the list, since the tracking state may change while the payload is being
        // built.
        const QList<TractivePet> pets = container->read(kittenTrackingProvider).state().pets;
        auto building = buildKelvixHealthReportPayloadFromCache(cache, kittenId, l10n, pets, clock);
        std::optional<KelvixHealthReportPayload> payload = co_await std::move(building);
        if (!payload) {
            std::optional<KelvixHealthReportExportResult> none;
            co_return none;
        }
        const std::optional<AppUser>& me = container->read(sessionProvider).state().me;
        // Worked out before the next suspension, while the reference to the session's user is
        // still fresh. Signed out counts as not allowed.
        const bool canViewSensitive = me && me->isAdmin();
        auto generating = generateKelvixHealthReportPdfBytes(std::move(*payload), canViewSensitive);
        content = co_await std::move(generating);
    }

    // Read for a server report too, because the file name needs it.
    auto naming = savedKittenName(cache, kittenId);
    const QString name = co_await std::move(naming);
    const QString fileName = kelvixHealthReportFilename(name, clock.now().toLocalTime());
    const QString folder = uploadTempFolder();
    const QByteArray bytes = *content;
    // The lambda owns copies of the folder, name and bytes, so the worker does not depend on this
    // coroutine's variables.
    auto writing = QtConcurrent::run(
        [folder, fileName, bytes] { return writeKelvixHealthReportFile(folder, fileName, bytes); });
    const QString path = co_await std::move(writing);
    std::optional<KelvixHealthReportExportResult> result =
        KelvixHealthReportExportResult{path, source};
    co_return result;
}

// Expects the path of a PDF that already exists, as the type is fixed. It completes when the share
// layer's task does and leaves the file in place.
QCoro::Task<void> shareKelvixHealthReportFile(ProviderContainer* container, QString filePath,
                                              QString subject) {
    ShareLayer& layer = container->read(shareLayerProvider);
    ShareRequest request;
    request.filePaths = {filePath};
    request.mimeType = kReportMimeType;
    request.subject = std::move(subject);
    auto sharing = layer.share(std::move(request));
    co_await std::move(sharing);
}
