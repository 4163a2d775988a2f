#pragma once
// Framing a picture for an avatar: the picture covers a 300 × 300 square
// (aspect kept, the excess cut off), the user pans and zooms that square's
// content, and what the circle inside it shows is what gets saved.
//
// A framing maps the picture's square ("content", 0…300 on both axes) into
// the viewport: viewport = scale × content + offset.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QPainter;

struct AvatarFraming {
    double scale = 1.0;
    QPointF offset;
};

namespace avatar_crop {

inline constexpr double kSide = 300.0;
inline constexpr double kMinScale = 0.6;
inline constexpr double kMaxScale = 5.0;

// The framing with its scale in kMinScale…kMaxScale and its offset kept so
// that no empty margin shows beside the content: from a scale of 1 up the
// content always covers the whole square; below 1 it stays inside it.
AvatarFraming clamped(AvatarFraming framing);

// Zooms by `factor` about a viewport point, which keeps the content under it.
AvatarFraming zoomedAbout(AvatarFraming framing, QPointF focal, double factor);

AvatarFraming pannedBy(AvatarFraming framing, QPointF delta);

// Where a picture of this size lies in the content square (cover fit, centred).
QRectF coverRect(QSizeF picture);

// The part of the picture, in its own pixels, that the viewport shows.
QRectF visibleSourceRect(QSizeF picture, AvatarFraming framing);

// Draws the framed picture into a kSide square at the painter's origin,
// clipped to the circle; the rest stays as it was.
void paint(QPainter& painter, const QImage& picture, AvatarFraming framing);

// The circle as saved: kSide × kSide pixels, transparent outside the circle.
QImage render(const QImage& picture, AvatarFraming framing);

// Reads a picture for framing, decoded no larger than the most zoomed view
// needs (its short side at most kSide × kMaxScale). Null when unreadable.
QImage readPicture(const QString& path);

}  // namespace avatar_crop
