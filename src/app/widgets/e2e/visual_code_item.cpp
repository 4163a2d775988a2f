/*
 * Turns a blob into an on-screen picture in three stages. A new blob, or the end of QML setup,
 * asks for a raster; a future later hands PNG bytes back to this item; paint() draws the decoded
 * image as a centred square. m_generation and m_rasterBlob tie each result to its request, so
 * results that finish out of order cannot replace a newer one.
 */
#include "widgets/e2e/visual_code_item.h"

#include "e2e/visual_code/visual_code_raster.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

VisualCodeImage::VisualCodeImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
    setSmooth(false);
}

int VisualCodeImage::rasterSideFor(double size, double ratio) {
    // A 200 px view at ratio 2 gives 1000; 100 px at ratio 1 gives 250, raised to 640; 400 px at
    // ratio 2 gives 2000, cut to 1600.
    return std::clamp(int(std::lround(ratio * size * 2.5)), 640, 1600);
}

void VisualCodeImage::setBlob(const QByteArray& blob) {
    if (blob == m_blob) return;
    m_blob = blob;
    emit blobChanged();
    // While QML is still setting properties the width may not be there yet, so the first request
    // waits for componentComplete().
    if (isComponentComplete()) ensureRaster(true);
}

void VisualCodeImage::componentComplete() {
    QQuickPaintedItem::componentComplete();
    ensureRaster(false);
}

void VisualCodeImage::ensureRaster(bool force) {
    if (m_blob.isEmpty()) return;
    if (!force && m_rasterBlob == m_blob && !m_image.isNull()) return;
    m_rasterBlob = m_blob;
    const int generation = ++m_generation;
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int side = rasterSideFor(std::max(width(), 1.0), ratio);
    auto* watcher = new QFutureWatcher<QByteArray>(this);
    const QByteArray requested = m_blob;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, requested] {
        watcher->deleteLater();
        // A later request or another code makes this result stale.
        if (generation != m_generation || requested != m_rasterBlob) return;
        QByteArray png;
        try {
            png = watcher->result();
        } catch (const std::exception&) {
            return;  // keeps the previous picture or the progress indicator
        }
        const bool wasReady = ready();
        m_image = QImage::fromData(png, "PNG");
        if (!wasReady || ready()) emit readyChanged();
        update();
    });
    // The future is set after the handler is connected, so one that finishes at once is still
    // noticed.
    watcher->setFuture(rasterVisualCodePng(m_blob, side));
}

void VisualCodeImage::paint(QPainter* painter) {
    if (m_image.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double side = std::min(width(), height());
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    painter->drawImage(target, m_image);
}
