#pragma once
// The in-app PDF viewer (PdfViewerScreen.qml): a dark screen with the
// document's name and "page / pages" in its bar, Save and "Open with another
// app", and the pages one per view, snapping as they scroll. A message's
// document comes through the media cache as a readable copy; the journal
// opens a local file the same way (the "path" argument).

#include "core/base/providers.h"
#include "core/shell/app_routes.h"
#include "models/message_parts.h"
#include "widgets/media/pdf_page_item.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

#include <QCoro/QCoroTask>

class PdfViewerScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(PdfDocumentHandle* document READ document CONSTANT)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY stateChanged)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY stateChanged)
    // "3 / 12" once the document has loaded, else "".
    Q_PROPERTY(QString pageLabel READ pageLabel NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave CONSTANT)
    // A journal attachment: shared and opened elsewhere as a copy named as
    // the attachment, since its own file has no extension.
    Q_PROPERTY(bool canShare READ canShare CONSTANT)
    Q_PROPERTY(QVariant texts READ textsValue NOTIFY textsChanged)
public:
    // `media` for a message's document; else `localPath` names a file.
    PdfViewerScreenModel(ProviderContainer& container, MediaInfo media, QString localPath = {},
                         QObject* parent = nullptr);

    QString title() const;
    bool loading() const { return m_loading; }
    QString error() const;
    PdfDocumentHandle* document() const { return m_document; }
    int pageCount() const { return m_document->pageCount(); }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    QString pageLabel() const;
    bool canSave() const { return !m_media.url.isEmpty(); }
    bool canShare() const { return !m_attachmentName.isEmpty() && !m_localPath.isEmpty(); }
    void setAttachment(const QString& fileName, const QString& mimeType) {
        m_attachmentName = fileName;
        m_attachmentMime = mimeType;
    }
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }

    Q_INVOKABLE void save();
    Q_INVOKABLE void share();
    Q_INVOKABLE void openWithOtherApp();
    Q_INVOKABLE void close();

signals:
    void stateChanged();
    void textsChanged();

private:
    void prepared(const QString& path);
    void failed();

    ProviderContainer& m_container;
    MediaInfo m_media;
    QString m_localPath;
    QString m_attachmentName;
    QString m_attachmentMime;
    PdfDocumentHandle* m_document;
    bool m_loading = true;
    bool m_prepareFailed = false;
    int m_currentPage = 1;
};

// The viewer's page, for a message's document or a local file.
AppPage pdfViewerPage(const MediaInfo& media);
AppPage pdfViewerPageForFile(const QString& path, const QString& title = {});
// A journal attachment's local file, shown under its name.
AppPage journalPdfViewerPage(const QString& path, const QString& fileName, const QString& mimeType);
