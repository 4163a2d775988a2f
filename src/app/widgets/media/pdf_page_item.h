#pragma once
// Drawing PDF pages in QML. `PdfDocumentHandle` opens a document in the
// thread pool and holds it while views draw it; `PdfPageItem` draws one page
// of it, rendered in the pool at the size shown (so a long document costs
// only the pages in view); `PdfFirstPageItem` is the chat card's page 1,
// fetched through the media cache and kept among the last 32 thumbnails.

#include <QtQml/qqmlregistration.h>
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickPaintedItem>

#include <memory>

class QPdfDocument;

class PdfDocumentHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the PDF viewer's model")
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY statusChanged)
public:
    enum class Status { Idle, Loading, Ready, Failed };
    Q_ENUM(Status)

    using QObject::QObject;
    ~PdfDocumentHandle() override;

    void open(const QString& path);
    Status status() const { return m_status; }
    int pageCount() const;
    // Width ÷ height of a page; A4 portrait while unknown.
    Q_INVOKABLE double pageAspect(int index) const;
    std::shared_ptr<QPdfDocument> document() const { return m_document; }

signals:
    void statusChanged();

private:
    Status m_status = Status::Idle;
    std::shared_ptr<QPdfDocument> m_document;
    QFutureWatcher<std::shared_ptr<QPdfDocument>>* m_opening = nullptr;
};

class PdfPageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PdfDocumentHandle* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool rendered READ rendered NOTIFY renderedChanged)
public:
    explicit PdfPageItem(QQuickItem* parent = nullptr);

    PdfDocumentHandle* document() const { return m_document; }
    void setDocument(PdfDocumentHandle* document);
    int page() const { return m_page; }
    void setPage(int page);
    bool rendered() const { return !m_image.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void documentChanged();
    void pageChanged();
    void renderedChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void scheduleRender();
    void render();

    QPointer<PdfDocumentHandle> m_document;
    int m_page = 0;
    QImage m_image;
    QSize m_wanted;
    int m_generation = 0;
    bool m_scheduled = false;
};

class PdfFirstPageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The media reference of the document (its URL on the server).
    Q_PROPERTY(QString reference READ reference WRITE setReference NOTIFY referenceChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY stateChanged)
public:
    // Twice the card's 148 × 209.31 (A4 portrait).
    static constexpr int kRenderWidth = 296;
    static constexpr int kRenderHeight = 419;

    explicit PdfFirstPageItem(QQuickItem* parent = nullptr);

    QString reference() const { return m_reference; }
    void setReference(const QString& reference);
    bool loading() const { return m_loading; }
    bool hasPage() const { return !m_image.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void referenceChanged();
    void stateChanged();

protected:
    void componentComplete() override;

private:
    void load();
    void finish(const QByteArray& png);

    QString m_reference;
    QImage m_image;
    bool m_loading = true;
    bool m_started = false;
};
