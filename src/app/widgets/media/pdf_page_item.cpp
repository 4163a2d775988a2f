/*
 * Opens PDFs and renders their pages in the thread pool, then paints the finished images on the
 * item. A page item waits for its document to be ready, gathers changes of page, size or document
 * into one render per event-loop turn, and keeps a result only if no newer render has begun. Until
 * an image is there it paints a white sheet of the page's shape. The first-page item takes another
 * path: a PNG from the thumbnail cache, or else a download and render that fills that cache, and
 * it loads once.
 */
#include "widgets/media/pdf_page_item.h"

#include "core/base/async.h"
#include "core/media/media_cache.h"
#include "services/media/pdf_render.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPdfDocument>
#include <QQuickWindow>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cmath>
#include <functional>

Q_LOGGING_CATEGORY(lcPdfPage, "quillo.media.pdf")

namespace {

// A4 portrait, width ÷ height.
constexpr double kA4Aspect = 210.0 / 297.0;

// The largest rectangle of the content's shape that fits in the box, centred: 50 × 100 in a 300 ×
// 200 box at 0, 0 becomes 100 × 200 at x = 100. An empty content or box gives an empty rectangle.
QRectF containRect(const QSizeF& content, const QRectF& box) {
    if (content.isEmpty() || box.isEmpty()) return {};
    const QSizeF fitted = content.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.x() + (box.width() - fitted.width()) / 2,
                  box.y() + (box.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

QCoro::Task<void> loadFirstPage(QPointer<PdfFirstPageItem> item, QString reference,
                                std::function<void(PdfFirstPageItem*, const QByteArray&)> done) {
    QByteArray png;
    try {
        MediaCache& cache = MediaCache::instance();
        auto fetching = cache.getFile(cache.apiClient(), reference);
        const QString path = co_await std::move(fetching);
        auto rendering = QtConcurrent::run(
            &renderPdfFirstPagePng, path,
            QSize(PdfFirstPageItem::kRenderWidth, PdfFirstPageItem::kRenderHeight));
        QByteArray bytes = co_await std::move(rendering);
        png = std::move(bytes);
    } catch (const std::exception& e) {
        qCInfo(lcPdfPage).noquote() << "no first page:" << e.what();
    }
    // Remembered before the item is checked, so the work is kept even when the card is already
    // gone. A failure is not remembered, and a later card tries again.
    if (!png.isEmpty()) PdfThumbCache::instance().remember(PdfThumbCache::keyFor(reference), png);
    if (item) done(item, png);
}

}  // namespace

PdfDocumentHandle::~PdfDocumentHandle() {
    // The watcher is a child, deleted only after this object's own members; cut off here, it
    // cannot call the lambda that uses them.
    if (m_opening) m_opening->disconnect(this);
}

void PdfDocumentHandle::open(const QString& path) {
    m_status = Status::Loading;
    emit statusChanged();
    m_opening = new QFutureWatcher<std::shared_ptr<QPdfDocument>>(this);
    connect(m_opening, &QFutureWatcherBase::finished, this, [this] {
        m_document = m_opening->result();
        m_opening->deleteLater();
        m_opening = nullptr;
        m_status = m_document ? Status::Ready : Status::Failed;
        emit statusChanged();
    });
    // Set after the connection, so that a finish cannot come before anyone listens.
    m_opening->setFuture(QtConcurrent::run(&openPdfDocument, path));
}

int PdfDocumentHandle::pageCount() const {
    return m_document ? m_document->pageCount() : 0;
}

double PdfDocumentHandle::pageAspect(int index) const {
    if (!m_document || index < 0 || index >= m_document->pageCount()) return kA4Aspect;
    const QSizeF size = m_document->pagePointSize(index);
    return size.isEmpty() ? kA4Aspect : size.width() / size.height();
}

PdfPageItem::PdfPageItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void PdfPageItem::setDocument(PdfDocumentHandle* document) {
    if (m_document == document) return;
    if (m_document) m_document->disconnect(this);
    m_document = document;
    if (m_document)
        connect(m_document, &PdfDocumentHandle::statusChanged, this, &PdfPageItem::scheduleRender);
    emit documentChanged();
    scheduleRender();
}

void PdfPageItem::setPage(int page) {
    if (m_page == page) return;
    m_page = page;
    // With the old image kept, render() would see the same size and return without drawing the new
    // page.
    m_image = {};
    emit pageChanged();
    emit renderedChanged();
    scheduleRender();
}

void PdfPageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) scheduleRender();
}

void PdfPageItem::scheduleRender() {
    // A resize drag or a fast fling asks once per event-loop turn.
    if (m_scheduled) return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        render();
    });
}

void PdfPageItem::render() {
    if (!m_document || m_document->status() != PdfDocumentHandle::Status::Ready) return;
    const double dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // In device pixels, rounded up: 148.3 wide at a ratio of 1.5 is 222.45, so 223.
    const QSize wanted(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    // Nothing to draw for an empty item, and no second render for a size already shown.
    if (wanted.isEmpty() || (wanted == m_wanted && !m_image.isNull())) return;
    m_wanted = wanted;
    const int generation = ++m_generation;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation) return;
        m_image = watcher->result();
        emit renderedChanged();
        update();
    });
    // The pool's call holds its own shared pointer, so the document outlives the handle if need
    // be.
    watcher->setFuture(QtConcurrent::run(&renderPdfPage, m_document->document(), m_page, wanted));
}

void PdfPageItem::paint(QPainter* painter) {
    const double aspect = m_document ? m_document->pageAspect(m_page) : kA4Aspect;
    // Only the ratio counts; 1000 is an arbitrary height.
    const QRectF page = containRect(QSizeF(aspect * 1000, 1000), boundingRect());
    painter->fillRect(page, Qt::white);
    if (m_image.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(containRect(m_image.size(), page), m_image);
}

PdfFirstPageItem::PdfFirstPageItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void PdfFirstPageItem::setReference(const QString& reference) {
    if (m_reference == reference) return;
    m_reference = reference;
    emit referenceChanged();
    // The card shows the document it was made for; it does not load again.
    if (isComponentComplete() && !m_started) load();
}

void PdfFirstPageItem::componentComplete() {
    QQuickPaintedItem::componentComplete();
    // A reference set while QML was still building the item waited for this; one set later loads
    // from the setter.
    if (!m_reference.isEmpty()) load();
}

void PdfFirstPageItem::load() {
    m_started = true;
    const QString key = PdfThumbCache::keyFor(m_reference);
    if (const auto png = PdfThumbCache::instance().find(key)) {
        finish(*png);
        return;
    }
    fireAndForget(
        loadFirstPage(QPointer<PdfFirstPageItem>(this), m_reference,
                      [](PdfFirstPageItem* item, const QByteArray& png) { item->finish(png); }),
        QStringLiteral("PDF first page"));
}

void PdfFirstPageItem::finish(const QByteArray& png) {
    // Empty bytes mean failure: loading ends all the same, with hasPage still false.
    if (!png.isEmpty()) m_image.loadFromData(png, "PNG");
    m_loading = false;
    emit stateChanged();
    update();
}

void PdfFirstPageItem::paint(QPainter* painter) {
    if (m_image.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(containRect(m_image.size(), boundingRect()), m_image);
}
