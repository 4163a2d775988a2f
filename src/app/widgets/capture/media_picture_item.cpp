/*
 * Keeps an image and a target rectangle and stretches the one into the other on each paint, so the
 * rectangle has to carry the picture's proportions.
 */
#include "widgets/capture/media_picture_item.h"

#include <QPainter>

MediaPictureItem::MediaPictureItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void MediaPictureItem::setPicture(const QImage& picture) {
    // Compares identity, not pixels: copies sharing the same data count as equal.
    if (m_picture.cacheKey() == picture.cacheKey()) return;
    m_picture = picture;
    emit changed();
    update();
}

void MediaPictureItem::setImageRect(const QRectF& rect) {
    if (m_rect == rect) return;
    m_rect = rect;
    emit changed();
    update();
}

void MediaPictureItem::paint(QPainter* painter) {
    if (m_picture.isNull() || m_rect.isEmpty()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(m_rect, m_picture);
}
