/*
 * Holds the strokes and settings a picture overlay is drawn from: a setter given an equal value
 * does nothing, otherwise it stores the value, emits changed and asks for a repaint, in which
 * paint hands the whole state to paintStrokes.
 */
#include "widgets/capture/stroke_painter.h"

#include <QPainter>

StrokePainter::StrokePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void StrokePainter::setStrokes(const QList<DrawingStroke>& strokes) {
    if (m_strokes == strokes) return;
    m_strokes = strokes;
    emit changed();
    update();
}

void StrokePainter::setInProgress(const QList<QPointF>& points) {
    if (m_inProgress == points) return;
    m_inProgress = points;
    emit changed();
    update();
}

void StrokePainter::setInProgressColor(const QColor& color) {
    // Compared as 8-bit ARGB, the form it is stored in, so colours that differ only in finer
    // precision count as equal.
    if (m_inProgressColor == color.rgba()) return;
    m_inProgressColor = color.rgba();
    emit changed();
    update();
}

void StrokePainter::setStrokeWidth(qreal width) {
    if (qFuzzyCompare(m_width, width)) return;
    m_width = width;
    emit changed();
    update();
}

void StrokePainter::setImageRect(const QRectF& rect) {
    if (m_imageRect == rect) return;
    m_imageRect = rect;
    emit changed();
    update();
}

void StrokePainter::paint(QPainter* painter) {
    paintStrokes(*painter, size(), m_strokes, m_inProgress, m_inProgressColor, m_width,
                 m_imageRect);
}
