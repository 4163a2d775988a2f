#include "widgets/journal/journal_attachment_viewer.h"

#include "core/shell/app_navigator.h"
#include "screens/media/media_gallery_screen.h"
#include "screens/media/pdf_viewer_screen.h"
#include "services/journal/journal_share_copies.h"
#include "services/media/media_file_opener.h"
#include "services/upload/upload_video_prepare.h"
#include "widgets/journal/journal_image_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

Q_LOGGING_CATEGORY(lcJournalViewer, "quillo.journal.viewer")

bool journalAttachmentIsImage(const JournalAttachment& attachment) {
    if (attachment.mimeType.startsWith(QLatin1String("image/"))) return true;
    static const QRegularExpression pattern(QStringLiteral("\\.(jpe?g|png|webp|heic|gif)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(attachment.fileName).hasMatch();
}

bool journalAttachmentIsPdf(const JournalAttachment& attachment) {
    return attachment.mimeType.contains(QLatin1String("pdf")) ||
           attachment.fileName.toLower().endsWith(QLatin1String(".pdf"));
}

JournalAttachmentOpenPlan planJournalAttachmentOpen(const QList<JournalAttachment>& attachments,
                                                    const JournalAttachment& tapped) {
    JournalAttachmentOpenPlan plan;
    if (journalAttachmentIsImage(tapped)) {
        for (const JournalAttachment& a : attachments) {
            if (!journalAttachmentIsImage(a)) continue;
            if (a.localId == tapped.localId) plan.index = int(plan.gallery.size());
            GalleryMediaItem item;
            item.type = QStringLiteral("image");
            item.media.mimeType = a.mimeType;
            item.media.name = a.fileName;
            item.localPath = a.localPath;
            plan.gallery << item;
        }
        if (!plan.gallery.isEmpty()) plan.kind = JournalAttachmentOpenPlan::Kind::gallery;
        return plan;
    }
    plan.path = tapped.localPath;
    plan.fileName = tapped.fileName;
    plan.mimeType = tapped.mimeType;
    if (journalAttachmentIsPdf(tapped)) {
        plan.kind = QFileInfo(tapped.localPath).isFile() ? JournalAttachmentOpenPlan::Kind::pdf
                                                         : JournalAttachmentOpenPlan::Kind::nothing;
        return plan;
    }
    plan.kind = JournalAttachmentOpenPlan::Kind::system;
    return plan;
}

namespace {

// A PNG beside the share copies for a HEIC picture; the original path when it
// is not one or cannot be read (the gallery then shows its broken picture).
QString galleryReadablePath(const QString& path) {
    if (!looksLikeHeif(path)) return path;
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString folder = uploadTempFolder() + QStringLiteral("/journal_heic");
    QDir().mkpath(folder);
    const QString target = folder + QLatin1Char('/') + key + QStringLiteral(".png");
    if (QFileInfo(target).isFile()) return target;
    const QImage image = readJournalImage(path);
    if (image.isNull() || !QImageWriter(target, "png").write(image)) return path;
    return target;
}

}  // namespace

QCoro::Task<void> openJournalAttachmentViewer(ProviderContainer* container,
                                              QList<JournalAttachment> attachments,
                                              JournalAttachment tapped) {
    JournalAttachmentOpenPlan plan = planJournalAttachmentOpen(attachments, tapped);
    AppNavigator& navigator = container->read(appNavigatorProvider);
    switch (plan.kind) {
        case JournalAttachmentOpenPlan::Kind::nothing:
            co_return;
        case JournalAttachmentOpenPlan::Kind::gallery: {
            QStringList paths;
            for (const GalleryMediaItem& item : plan.gallery) paths << *item.localPath;
            auto converting = QtConcurrent::run([paths] {
                QStringList readable;
                for (const QString& p : paths) readable << galleryReadablePath(p);
                return readable;
            });
            const QStringList readable = co_await std::move(converting);
            for (int i = 0; i < plan.gallery.size(); ++i)
                plan.gallery[i].localPath = readable.at(i);
            navigator.push(mediaGalleryPage(plan.gallery, plan.index, QString(), false),
                           std::nullopt, true);
            co_return;
        }
        case JournalAttachmentOpenPlan::Kind::pdf:
            navigator.push(journalPdfViewerPage(plan.path, plan.fileName, plan.mimeType),
                           std::nullopt, true);
            co_return;
        case JournalAttachmentOpenPlan::Kind::system: {
            QString copy;
            try {
                copy = makeJournalShareCopy(plan.path, plan.fileName, plan.mimeType);
            } catch (const std::exception& error) {
                qCInfo(lcJournalViewer) << "no copy to open:" << error.what();
                co_return;
            }
            MediaFileOpener opener(*container);
            auto opening = opener.openLocalWithSystem(QPointer<QObject>(), copy);
            co_await std::move(opening);
            co_return;
        }
    }
}
