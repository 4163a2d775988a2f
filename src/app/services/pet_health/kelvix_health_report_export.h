#pragma once
// A kitten's health report as a PDF file to share: the server's own report
// when the client is online and the server delivers one, else the report
// laid out on the device from the offline cache; and the hand-over of that
// file to the desktop's share function.
//
// The file lies in the client's private temporary folder (uploadTempFolder:
// the user's alone and counted by the storage screen) as
// "quillo-<name>-health-<date>.pdf", owner-only: an administrator's report
// holds identity numbers. It is written whole to a new file and renamed into
// place, so a link planted at its name is replaced, never followed, and a
// reader never sees half a report. A second export of the same kitten on the
// same day replaces the first; nothing deletes it afterwards.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class ProviderContainer;

enum class KelvixHealthReportSource {
    server,      // the file holds the server's PDF exactly
    localCache,  // the file holds the PDF laid out on the device from saved records
};

struct KelvixHealthReportExportResult {
    // Absolute path of the written file.
    QString filePath;
    KelvixHealthReportSource source = KelvixHealthReportSource::server;
    bool operator==(const KelvixHealthReportExportResult&) const = default;
};

// Reads (never watches) the app's localisations (the asked locale and the
// report's language), the offline flag, the signed-in user (only an
// administrator's local report shows identity numbers), the pet-health
// service and cache, the collar pets and the clock.
//
// Offline, or when the server's report fails or comes empty, the local report
// is made without a word. None, and no file written, when no server report
// was had and the kitten was never saved. Failures of the local report, the
// folder or the write are thrown to the caller.
QCoro::Task<std::optional<KelvixHealthReportExportResult>> exportKelvixHealthReport(
    ProviderContainer* container, QString kittenId);

// Hands the file (application/pdf) with the subject to the platform's share
// layer (shareLayerProvider); completes when the desktop has taken it.
// Throws ShareLayerError when the desktop refuses it.
QCoro::Task<void> shareKelvixHealthReportFile(ProviderContainer* container, QString filePath,
                                              QString subject);

// Writes the bytes as `fileName` into `folder` (made the user's alone),
// replacing what is there (a link is replaced, not followed), owner-only and
// flushed to disk. Returns the file's path; throws std::runtime_error naming
// the file when it cannot be written.
QString writeKelvixHealthReportFile(const QString& folder, const QString& fileName,
                                    const QByteArray& bytes);
