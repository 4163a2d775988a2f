/*
 * Shows the board's strokes and turns left-button presses, moves and releases into stroke signals.
 * The setters store new data and ask for a repaint; paint then brings the committed raster up to
 * date and adds the live and current strokes. The item does not build strokes from the pointer
 * itself: it only emits positions, and what it draws comes in through the setters.
 */
#include "widgets/whiteboard/board_canvas.h"

#include <QPainter>
#include <QQuickWindow>

BoardCanvas::BoardCanvas(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
}

void BoardCanvas::setStrokes(const QList<BoardStroke>& strokes) {
    if (strokes == m_strokes) return;
    m_strokes = strokes;
    m_rasterStale = true;
    update();
}

void BoardCanvas::setLiveStrokes(const BoardLiveStrokes& live) {
    if (live == m_live) return;
    m_live = live;
    update();
}

void BoardCanvas::setCurrent(const BoardCurrentStroke& current) {
    m_current = current;
    update();
}

void BoardCanvas::geometryChange(const QRectF& next, const QRectF& previous) {
    QQuickPaintedItem::geometryChange(next, previous);
    // Points are fractions of the frame, so a new size moves every stroke, while a mere change of
    // position leaves the raster valid.
    if (next.size() != previous.size()) m_rasterStale = true;
}

void BoardCanvas::ensureRaster(double pixelRatio) {
    const QSizeF frame = size();
    const QSize pixels(qMax(1, qCeil(frame.width() * pixelRatio)),
                       qMax(1, qCeil(frame.height() * pixelRatio)));
    // A new pixel ratio is noticed through the pixel size: a width of 300 needs 450 pixels at 1.5
    // and 600 at 2.
    if (!m_rasterStale && m_raster.size() == pixels) return;
    m_raster = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_raster.setDevicePixelRatio(pixelRatio);
    m_raster.fill(Qt::transparent);
    QPainter painter(&m_raster);
    BoardPainter::drawCommitted(painter, m_strokes, frame);
    m_rasterStale = false;
    ++m_rasterBuilds;
}

QImage BoardCanvas::renderStrokes(double pixelRatio) {
    ensureRaster(pixelRatio);
    // Live erasing must not reach m_raster, which later paints reuse.
    QImage layer = m_raster.copy();
    layer.setDevicePixelRatio(pixelRatio);
    QPainter painter(&layer);
    BoardPainter::drawLiveAndCurrent(painter, m_live, m_current, size());
    return layer;
}

void BoardCanvas::paint(QPainter* painter) {
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The committed list is left out because its erasers have already taken effect in the raster.
    const bool erasing = BoardPainter::hasEraserStroke({}, m_live, m_current);
    if (erasing) {
        // A live eraser has to clear committed pixels, so it works on a copy.
        painter->drawImage(QPointF(0, 0), renderStrokes(ratio));
        return;
    }
    ensureRaster(ratio);
    painter->drawImage(QPointF(0, 0), m_raster);
    BoardPainter::drawLiveAndCurrent(*painter, m_live, m_current, size());
}

void BoardCanvas::mousePressEvent(QMouseEvent* event) {
    m_pressed = true;
    event->accept();
    emit strokeStarted(event->position());
}

void BoardCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    event->accept();
    emit strokeMoved(event->position());
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_pressed) return;
    // Cleared before the signal, so an ungrab that follows the release does not end the stroke
    // twice.
    m_pressed = false;
    event->accept();
    emit strokeEnded();
}

void BoardCanvas::mouseUngrabEvent() {
    if (!m_pressed) return;
    m_pressed = false;
    emit strokeEnded();
}
