#pragma once
// PDF pages as pictures. Opening and rendering block, so callers run them in
// the thread pool; the renderer serialises its own calls, so a document may
// be drawn from several pool threads, one page at a time.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class QPdfDocument;

// The document at `path`, or null when it cannot be opened. Call from any
// thread; the document is handed to the UI thread.
std::shared_ptr<QPdfDocument> openPdfDocument(const QString& path);

// Page `index` (from 0) drawn to fit `box`, keeping its shape; a null image
// when the page does not exist or cannot be drawn.
QImage renderPdfPage(const std::shared_ptr<QPdfDocument>& document, int index, QSize box);

// Page 1 as PNG bytes at `size` (the card's thumbnail); empty on any failure.
// Opens and closes the document itself.
QByteArray renderPdfFirstPagePng(const QString& path, QSize size);

// The card's thumbnails, one per document URL: at most 32, the one stored
// first leaves first; reading one does not move it.
class PdfThumbCache {
public:
    static PdfThumbCache& instance();
    static QString keyFor(const QString& url);
    static constexpr int kCapacity = 32;

    std::optional<QByteArray> find(const QString& key) const;
    void remember(const QString& key, QByteArray png);
    int size() const;
    void clear();

private:
    QList<std::pair<QString, QByteArray>> m_entries;
};
