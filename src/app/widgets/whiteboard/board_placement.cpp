/*
 * Turns a pinch scale and a drag offset into an image's place on the board. previewFrame sizes the
 * preview, displayRect places the image in its pixels, and placementFor divides by the frame to
 * get fractions. Scales are used as given; clampScale is a separate step.
 */
#include "widgets/whiteboard/board_placement.h"

#include <QRectF>

#include <algorithm>

namespace BoardPlacement {

double clampScale(double scale) {
    return std::clamp(scale, kMinScale, kMaxScale);
}

QSizeF previewFrame(QSizeF room, double aspect) {
    if (aspect <= 0) return {};
    double width = std::max(0.0, room.width() - 32);
    double height = width / aspect;
    const double maxHeight = std::max(0.0, room.height() - 16);
    if (height > maxHeight) {
        height = maxHeight;
        width = aspect * height;
    }
    return {width, height};
}

QRectF displayRect(QSizeF frame, QSizeF image, double scale, QPointF offset) {
    if (image.isEmpty() || frame.isEmpty()) return {};
    // An 800×400 image in a 400×300 frame fits at 0.5; scale 2 then gives 800×400 with its corner
    // at (-200, -50).
    const double fit = std::min(frame.width() / image.width(), frame.height() / image.height());
    const QSizeF display = image * fit * scale;
    const QPointF topLeft = QPointF(frame.width() / 2, frame.height() / 2) -
                            QPointF(display.width() / 2, display.height() / 2) + offset;
    return {topLeft, display};
}

std::optional<BoardImagePlacement> placementFor(QSizeF frame, QSizeF image, double scale,
                                                QPointF offset) {
    const QRectF r = displayRect(frame, image, scale, offset);
    // An empty frame also ends here, so the divisions below are by positive sizes.
    if (r.isEmpty()) return std::nullopt;
    return BoardImagePlacement{r.x() / frame.width(), r.y() / frame.height(),
                               r.width() / frame.width(), r.height() / frame.height()};
}

}  // namespace BoardPlacement
