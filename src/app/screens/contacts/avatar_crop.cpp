/*
 * Does the geometry and drawing for framing a picture as an avatar. readPicture decodes the
 * picture, coverRect lays it over the content square, and the pan and zoom functions return a new
 * framing rather than keeping any state. A framing goes through clamped before it is used, so
 * callers may pass out-of-range or non-finite values. render draws through paint, so both give the
 * same picture.
 */
#include "screens/contacts/avatar_crop.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace avatar_crop {

namespace {

// The offset range of one axis: the content spans side × scale, so the gap
// between it and the square is side × (1 − scale), on whichever side it lies.
double clampAxis(double offset, double scale) {
    // At scale 2 the gap is −300 and the offset may run from −300 to 0; at 0.6 it is 120 and the
    // range is 0 to 120.
    const double gap = kSide * (1.0 - scale);
    return std::clamp(offset, std::min(gap, 0.0), std::max(gap, 0.0));
}

}  // namespace

AvatarFraming clamped(AvatarFraming framing) {
    // The scale comes first because the offset range depends on it. A NaN would slip through
    // std::clamp, so non-finite values fall back to no zoom and no offset.
    const double scale =
        std::isfinite(framing.scale) ? std::clamp(framing.scale, kMinScale, kMaxScale) : 1.0;
    const double x = std::isfinite(framing.offset.x()) ? framing.offset.x() : 0.0;
    const double y = std::isfinite(framing.offset.y()) ? framing.offset.y() : 0.0;
    return {scale, QPointF(clampAxis(x, scale), clampAxis(y, scale))};
}

AvatarFraming zoomedAbout(AvatarFraming framing, QPointF focal, double factor) {
    if (!std::isfinite(factor) || factor <= 0) return clamped(framing);
    const AvatarFraming from = clamped(framing);
    const double scale = std::clamp(from.scale * factor, kMinScale, kMaxScale);
    // The content point under the focal, found with the old scale; the new offset puts it back
    // there. Doubling from scale 1 about (150, 150) gives 150 − 300 = −150 on each axis. Near an
    // edge the final clamp may still shift it.
    const QPointF content = (focal - from.offset) / from.scale;
    return clamped({scale, focal - content * scale});
}

AvatarFraming pannedBy(AvatarFraming framing, QPointF delta) {
    const AvatarFraming from = clamped(framing);
    return clamped({from.scale, from.offset + delta});
}

QRectF coverRect(QSizeF picture) {
    if (picture.width() <= 0 || picture.height() <= 0) return {};
    // The larger ratio fills both axes: 600 × 400 gives 0.75, so 450 × 300 with its left edge at
    // −75.
    const double cover = std::max(kSide / picture.width(), kSide / picture.height());
    const QSizeF size = picture * cover;
    return {(kSide - size.width()) / 2, (kSide - size.height()) / 2, size.width(), size.height()};
}

QRectF visibleSourceRect(QSizeF picture, AvatarFraming framing) {
    const QRectF cover = coverRect(picture);
    if (cover.isEmpty()) return {};
    const AvatarFraming f = clamped(framing);
    const QRectF viewInContent((QPointF(0, 0) - f.offset) / f.scale,
                               QSizeF(kSide, kSide) / f.scale);
    // Below a scale of 1 the viewport reaches past the content, so only the overlap counts.
    const QRectF shown = viewInContent & QRectF(0, 0, kSide, kSide);
    const double toPicture = picture.width() / cover.width();
    return {(shown.left() - cover.left()) * toPicture, (shown.top() - cover.top()) * toPicture,
            shown.width() * toPicture, shown.height() * toPicture};
}

void paint(QPainter& painter, const QImage& picture, AvatarFraming framing) {
    if (picture.isNull()) return;
    const AvatarFraming f = clamped(framing);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, kSide, kSide));
    // Set before the translate and scale, so the circle stays put while the content moves under
    // it.
    painter.setClipPath(circle);
    painter.translate(f.offset);
    painter.scale(f.scale, f.scale);
    // The content square cuts off the part of the picture the cover fit leaves out.
    painter.setClipRect(QRectF(0, 0, kSide, kSide), Qt::IntersectClip);
    painter.drawImage(coverRect(picture.size()), picture);
    painter.restore();
}

QImage render(const QImage& picture, AvatarFraming framing) {
    const int side = static_cast<int>(kSide);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    paint(painter, picture, framing);
    painter.end();
    return out;
}

QImage readPicture(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The stored size: a quarter turn swaps its sides, which leaves the short one alone.
    const QSize size = reader.size();
    const double limit = kSide * kMaxScale;
    // The limit is 1500, so a 4000 × 3000 picture is decoded at 2000 × 1500. When the reader can't
    // tell the size, the picture is decoded in full.
    if (size.isValid() && std::min(size.width(), size.height()) > limit) {
        const double k = limit / std::min(size.width(), size.height());
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * k))),
                                   std::max(1, int(std::lround(size.height() * k)))));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace avatar_crop
