/*
 * Turns the arguments of a pushed page into a model that obtains a readable PDF, opens it in a
 * document handle and tells the page what to show. The constructor picks the source, a local path
 * before the media record, and each route ends in prepared() or failed(), which set the state and
 * emit stateChanged. Later changes of the handle's status reach the page through the same signal.
 * Save, share and open-elsewhere run as detached coroutines that own copies of their arguments, so
 * they don't read the model's members while they run. The page builders at the end write the
 * arguments that the registered factory reads, so both sides must change together.
 */
#include "screens/media/pdf_viewer_screen.h"

#include "core/base/async.h"
#include "core/base/task_outcome.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "l10n/text_pair.h"
#include "platform/share_layer.h"
#include "services/journal/journal_share_copies.h"
#include "services/media/media_file_opener.h"
#include "services/media/media_saver.h"

#include <QFileInfo>

#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <algorithm>

Q_LOGGING_CATEGORY(lcPdfViewer, "quillo.media.pdfviewer")

namespace {
namespace PdfViewerTexts {
const TextPair close{"Close", "Bezárás"};
const TextPair save{"Save", "Mentés"};
const TextPair share{"Share", "Megosztás"};
const TextPair openWith{"Open with another app", "Megnyitás más alkalmazással"};
const TextPair prepareFailed{"Could not prepare media", "Nem sikerült előkészíteni a médiát"};
const TextPair unreadable{"This PDF cannot be shown. It may be damaged.",
                          "Ez a PDF nem jeleníthető meg. Lehet, hogy sérült."};
}  // namespace PdfViewerTexts

// These keys are written by the page builders and read by the factory. A key missing from the
// arguments gives an empty value there, not an error.
const QString kMediaArg = QStringLiteral("media");
const QString kPathArg = QStringLiteral("path");
const QString kTitleArg = QStringLiteral("title");
const QString kAttachmentArg = QStringLiteral("attachmentName");
const QString kAttachmentMimeArg = QStringLiteral("attachmentMime");

// The screen name here has to match the one the page builders put into AppPage.
const PageRegistration pdfViewerRegistration{
    {QStringLiteral("PdfViewerScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/media/PdfViewerScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         MediaInfo media;
         const QVariantMap map = page.args.value(kMediaArg).toMap();
         if (!map.isEmpty()) {
             // A map that fromJson rejects leaves media as default-constructed, so the page still
             // opens and the model goes on with the path argument, if there is one.
             try {
                 media = MediaInfo::fromJson(QJsonObject::fromVariantMap(map));
             } catch (const std::exception& e) {
                 qCWarning(lcPdfViewer).noquote() << "unreadable media argument:" << e.what();
             }
         }
         const QString title = page.args.value(kTitleArg).toString();
         // The record's own name wins over the title argument. A page made from a bare file has no
         // record, so the title becomes the name that title() returns first.
         if (!title.isEmpty() && !media.name) media.name = title;
         auto* model =
             new PdfViewerScreenModel(c, std::move(media), page.args.value(kPathArg).toString());
         model->setAttachment(page.args.value(kAttachmentArg).toString(),
                              page.args.value(kAttachmentMimeArg).toString());
         return model;
     }}};

// The record is taken by value because the coroutine outlives the call that starts it; a reference
// could dangle after the first suspension. The opener lives in the coroutine frame until the copy
// is done.
QCoro::Task<QString> prepareCopy(ProviderContainer* container, MediaInfo media) {
    MediaFileOpener opener(*container);
    auto copying = opener.readableCopy(std::move(media), QStringLiteral("document.pdf"));
    QString path = co_await std::move(copying);
    co_return path;
}

// The QPointer turns null if the page's model is destroyed while the save is still running.
QCoro::Task<void> saveDocument(ProviderContainer* container, QPointer<QObject> view,
                               MediaInfo media) {
    MediaSaver saver(*container);
    auto saving =
        saver.saveMediaToDevice(std::move(view), std::move(media), QStringLiteral("file"));
    co_await std::move(saving);
}

QCoro::Task<void> openDocumentWithSystem(ProviderContainer* container, QPointer<QObject> view,
                                         MediaInfo media) {
    MediaFileOpener opener(*container);
    auto opening = opener.openWithSystem(std::move(view), std::move(media));
    co_await std::move(opening);
}

QCoro::Task<void> openLocalWithSystem(ProviderContainer* container, QPointer<QObject> view,
                                      QString path) {
    MediaFileOpener opener(*container);
    auto opening = opener.openLocalWithSystem(std::move(view), std::move(path));
    co_await std::move(opening);
}

// The system gets a copy named as the attachment; failures are not reported.
QCoro::Task<void> openAttachmentWithSystem(ProviderContainer* container, QString path, QString name,
                                           QString mime) {
    QString copy;
    try {
        copy = makeJournalShareCopy(path, name, mime);
    } catch (const std::exception& error) {
        qCInfo(lcPdfViewer) << "no copy to open:" << error.what();
        co_return;
    }
    MediaFileOpener opener(*container);
    auto opening = opener.openLocalWithSystem(QPointer<QObject>(), copy);
    co_await std::move(opening);
}

QCoro::Task<void> shareAttachment(ProviderContainer* container, QString path, QString name,
                                  QString mime) {
    // An exception from the copy isn't caught here, unlike in openAttachmentWithSystem: it ends
    // the coroutine and is carried by its task.
    const QString copy = makeJournalShareCopy(path, name, mime);
    ShareRequest request;
    request.filePaths = {copy};
    request.mimeType = mime;
    request.text = name;
    auto sharing = container->read(shareLayerProvider).share(request);
    co_await std::move(sharing);
}

}  // namespace

PdfViewerScreenModel::PdfViewerScreenModel(ProviderContainer& container, MediaInfo media,
                                           QString localPath, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_media(std::move(media))
    , m_localPath(std::move(localPath))
    , m_document(new PdfDocumentHandle(this)) {
    // error() is translated as well as texts(), so a language switch has to announce both.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit stateChanged();
    });
    connect(m_document, &PdfDocumentHandle::statusChanged, this,
            &PdfViewerScreenModel::stateChanged);
    if (!m_localPath.isEmpty()) {
        // Opened once the page has been made, like a download would be.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Existence is tested when the queued call runs, not at construction. A missing
                // file ends in the "could not prepare" text, while a damaged one passes here and
                // is reported later through the handle's status.
                if (QFileInfo::exists(m_localPath))
                    prepared(m_localPath);
                else
                    failed();
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_media.url.isEmpty()) {
        // Queued so that the failure is announced after the constructor has returned and listeners
        // can be connected.
        QMetaObject::invokeMethod(
            this, [this] { failed(); }, Qt::QueuedConnection);
        return;
    }
    // The coroutine gets a copy of the record; m_media stays intact for save() and
    // openWithOtherApp().
    auto preparing = captureOutcome(prepareCopy(&container, m_media));
    // With this as the context, the callback isn't run once the model has been destroyed.
    QCoro::connect(std::move(preparing), this, [this](const TaskOutcome<QString>& outcome) {
        if (outcome.ok() && outcome.value) {
            prepared(*outcome.value);
        } else {
            qCInfo(lcPdfViewer).noquote() << "not prepared:" << errorTextOf(outcome.error);
            failed();
        }
    });
}

void PdfViewerScreenModel::prepared(const QString& path) {
    m_document->open(path);
    // Loading covers only getting hold of the file, and ends after open() so that the page then
    // reads the handle's new status.
    m_loading = false;
    emit stateChanged();
}

void PdfViewerScreenModel::failed() {
    m_prepareFailed = true;
    m_loading = false;
    emit stateChanged();
}

// A name of blanks counts as missing, but a usable name is returned untrimmed.
QString PdfViewerScreenModel::title() const {
    if (m_media.name && !m_media.name->trimmed().isEmpty()) return *m_media.name;
    if (!m_localPath.isEmpty()) return QFileInfo(m_localPath).fileName();
    return QStringLiteral("PDF");
}

QString PdfViewerScreenModel::error() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    // Checked first, since after a failed preparation no file was opened and the handle's status
    // says nothing about the cause.
    if (m_prepareFailed) return l10n.text(PdfViewerTexts::prepareFailed);
    if (m_document->status() == PdfDocumentHandle::Status::Failed)
        return l10n.text(PdfViewerTexts::unreadable);
    return {};
}

void PdfViewerScreenModel::setCurrentPage(int page) {
    // Pages count from 1. An unchanged page emits nothing, so a view that writes back the value it
    // has just read causes no signal loop.
    if (page == m_currentPage || page < 1) return;
    m_currentPage = page;
    emit stateChanged();
}

QString PdfViewerScreenModel::pageLabel() const {
    const int count = pageCount();
    if (count < 1) return {};
    // setCurrentPage() has no upper limit, so the label clamps: page 15 of 12 reads "12 / 12".
    return QStringLiteral("%1 / %2").arg(std::min(m_currentPage, count)).arg(count);
}

QVariantMap PdfViewerScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{QStringLiteral("close"), l10n.text(PdfViewerTexts::close)},
            {QStringLiteral("save"), l10n.text(PdfViewerTexts::save)},
            {QStringLiteral("share"), l10n.text(PdfViewerTexts::share)},
            {QStringLiteral("openWith"), l10n.text(PdfViewerTexts::openWith)}};
}

void PdfViewerScreenModel::save() {
    if (!canSave()) return;
    fireAndForget(saveDocument(&m_container, QPointer<QObject>(this), m_media),
                  QStringLiteral("save the PDF"));
}

void PdfViewerScreenModel::share() {
    if (!canShare()) return;
    fireAndForget(shareAttachment(&m_container, m_localPath, m_attachmentName, m_attachmentMime),
                  QStringLiteral("share the PDF"));
}

void PdfViewerScreenModel::openWithOtherApp() {
    // Tested before the plain local path because an attachment has one too, and the second branch
    // would hand over the file under its stored name.
    if (canShare()) {
        fireAndForget(
            openAttachmentWithSystem(&m_container, m_localPath, m_attachmentName, m_attachmentMime),
            QStringLiteral("open the PDF elsewhere"));
        return;
    }
    if (!m_localPath.isEmpty()) {
        fireAndForget(openLocalWithSystem(&m_container, QPointer<QObject>(this), m_localPath),
                      QStringLiteral("open the PDF elsewhere"));
        return;
    }
    fireAndForget(openDocumentWithSystem(&m_container, QPointer<QObject>(this), m_media),
                  QStringLiteral("open the PDF elsewhere"));
}

void PdfViewerScreenModel::close() {
    m_container.read(appNavigatorProvider).pop();
}

AppPage pdfViewerPage(const MediaInfo& media) {
    // The record travels as a plain map and is rebuilt by fromJson, so only what toJson writes
    // reaches the model.
    return AppPage{QStringLiteral("PdfViewerScreen"), {{kMediaArg, media.toJson().toVariantMap()}}};
}

AppPage pdfViewerPageForFile(const QString& path, const QString& title) {
    QVariantMap args{{kPathArg, path}};
    if (!title.isEmpty()) args.insert(kTitleArg, title);
    return AppPage{QStringLiteral("PdfViewerScreen"), args};
}

AppPage journalPdfViewerPage(const QString& path, const QString& fileName,
                             const QString& mimeType) {
    AppPage page = pdfViewerPageForFile(path, fileName);
    // The fallback applies to the attachment name alone. With path "/j/9f2c" and no file name, the
    // copy is named "document.pdf" while title() gives "9f2c".
    page.args.insert(kAttachmentArg,
                     fileName.isEmpty() ? QStringLiteral("document.pdf") : fileName);
    page.args.insert(kAttachmentMimeArg, mimeType);
    return page;
}
