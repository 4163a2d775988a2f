/*
 * Loads PDF files and turns their pages into images or PNG bytes, and keeps finished thumbnails in
 * memory. A document from openPdfDocument is shared and drawn page by page with renderPdfPage,
 * while renderPdfFirstPagePng works on a document of its own. PdfThumbCache is filled and read by
 * callers; the render functions do not consult it.
 */
#include "services/media/pdf_render.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPdfDocument>
#include <QThread>

#include <optional>

std::shared_ptr<QPdfDocument> openPdfDocument(const QString& path) {
    auto* document = new QPdfDocument;
    // A document that loads but has no pages counts as not opened.
    if (document->load(path) != QPdfDocument::Error::None || document->pageCount() < 1) {
        delete document;
        return {};
    }
    // Made in a pool thread, owned by the UI thread's views from here on.
    if (QCoreApplication::instance() &&
        document->thread() != QCoreApplication::instance()->thread())
        document->moveToThread(QCoreApplication::instance()->thread());
    // The last reference may be dropped in a pool thread, but a QObject must be deleted in the
    // thread it lives in. In that case deleteLater leaves it to that thread's event loop.
    return std::shared_ptr<QPdfDocument>(document, [](QPdfDocument* d) {
        if (d->thread() == QThread::currentThread())
            delete d;
        else
            d->deleteLater();
    });
}

QImage renderPdfPage(const std::shared_ptr<QPdfDocument>& document, int index, QSize box) {
    if (!document || index < 0 || index >= document->pageCount() || box.isEmpty()) return {};
    const QSizeF points = document->pagePointSize(index);
    if (points.isEmpty()) return {};
    // A 595 x 842 point page in a 300 x 300 box becomes 212 x 300.
    const QSize size = points.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize();
    // A very narrow page can round to a side of 0.
    if (size.isEmpty()) return {};
    QImage image = document->render(index, size);
    if (image.isNull()) return {};
    // The page is paper: transparent parts show white.
    QImage page(image.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.drawImage(0, 0, image);
    }
    return page;
}

QByteArray renderPdfFirstPagePng(const QString& path, QSize size) {
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1) return {};
    const QSizeF points = document.pagePointSize(0);
    // A page without a usable size is drawn at the full requested size, where renderPdfPage would
    // give up.
    const QSize fitted =
        points.isEmpty() ? size : points.scaled(QSizeF(size), Qt::KeepAspectRatio).toSize();
    QImage image = fitted.isEmpty() ? QImage() : document.render(0, fitted);
    document.close();
    if (image.isNull()) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return png;
}

PdfThumbCache& PdfThumbCache::instance() {
    static PdfThumbCache cache;
    return cache;
}

QString PdfThumbCache::keyFor(const QString& url) {
    return url + QStringLiteral("|a4-portrait");
}

std::optional<QByteArray> PdfThumbCache::find(const QString& key) const {
    for (const auto& [k, png] : m_entries)
        if (k == key) return png;
    return std::nullopt;
}

void PdfThumbCache::remember(const QString& key, QByteArray png) {
    // A known key gets its new picture in its old place, so it pushes nothing out and grows no
    // younger.
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(png);
            return;
        }
    }
    // The 33rd different key drops the entry at the front, the oldest.
    if (m_entries.size() >= kCapacity) m_entries.removeFirst();
    m_entries.append({key, std::move(png)});
}

int PdfThumbCache::size() const {
    return int(m_entries.size());
}

void PdfThumbCache::clear() {
    m_entries.clear();
}
