/*
 * Builds a readable file name for an attachment and copies its file under that name into a folder
 * derived from the source path. The copy is first written under a ".part" name and then renamed,
 * so the final name does not stand for a half-written file.
 */
#include "services/journal/journal_share_copies.h"

#include "services/media/media_file_opener.h"
#include "services/upload/upload_video_prepare.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <stdexcept>

QString journalShareFileName(const QString& fileName, const QString& mimeType) {
    QString name = readableFileName(fileName, QString());
    name.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")));
    name = name.trimmed();
    // Leading dots would hide the file, and "." or ".." name folders.
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    if (name.isEmpty()) name = QStringLiteral("attachment");
    // "scan" with "application/pdf" becomes "scan.pdf"; "photo.jpg" keeps its name whatever the
    // MIME type says. An unknown type adds nothing.
    if (QFileInfo(name).suffix().isEmpty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
        const QString suffix = type.isValid() ? type.preferredSuffix() : QString();
        if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
    }
    return name;
}

QString makeJournalShareCopy(const QString& localPath, const QString& fileName,
                             const QString& mimeType) {
    if (!QFileInfo(localPath).isFile())
        throw std::runtime_error("The attachment's file is missing");
    // One folder per source file, so two attachments of one name never
    // overwrite each other's copy.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(QFileInfo(localPath).absoluteFilePath().toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(16));
    const QString folder = uploadTempFolder() + QStringLiteral("/journal_share/") + key;
    if (!QDir().mkpath(folder)) throw std::runtime_error("Could not make the share folder");
    const QString target = folder + QLatin1Char('/') + journalShareFileName(fileName, mimeType);
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy refuses an existing target, so a partial left by an interrupted copy has to go
    // first.
    QFile::remove(partial);
    if (!QFile::copy(localPath, partial))
        throw std::runtime_error("Could not copy the attachment for sharing");
    // QFile::rename does not overwrite either. The old copy is removed only once the new one is
    // complete.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw std::runtime_error("Could not name the attachment's copy");
    }
    return target;
}

QString makeJournalShareCopy(const JournalAttachment& attachment) {
    return makeJournalShareCopy(attachment.localPath, attachment.fileName, attachment.mimeType);
}
