#pragma once
// Where an image goes on the board, worked out on a preview of the frame:
// fitted whole into the preview, scaled by the user's pinch (0.15 to 8 times
// the fitted size) and moved by their drag. The result is in fractions of
// the frame, with no bound: what lies outside is cut off on the board.

#include <QPointF>
#include <QSizeF>

#include <optional>

struct BoardImagePlacement {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const BoardImagePlacement&) const = default;
};

namespace BoardPlacement {
inline constexpr double kMinScale = 0.15;
inline constexpr double kMaxScale = 8.0;

double clampScale(double scale);
// The preview frame for the room and the reference's aspect, 32 pixels
// narrower and 16 lower than the room at most.
QSizeF previewFrame(QSizeF room, double referenceAspect);
// The image's rectangle in the preview.
QRectF displayRect(QSizeF frame, QSizeF image, double scale, QPointF offset);
std::optional<BoardImagePlacement> placementFor(QSizeF frame, QSizeF image, double scale,
                                                QPointF offset);
}  // namespace BoardPlacement
