#pragma once
// The crop editor's rules without a screen: the crop frame (normalised to
// the working picture), picking and dragging its corners, and the image work
// of a quarter turn, a mirror and the final crop.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

namespace crop_edit {

// Edges normalised to the picture: 0 is its left or top, 1 its right or bottom.
struct CropRect {
    double left = 0, top = 0, right = 1, bottom = 1;
    bool operator==(const CropRect&) const = default;
};

// The corners, in the order they are tried when a drag starts.
enum class CropDrag { topLeft, topRight, bottomLeft, bottomRight };

inline constexpr double kMinCropSpan = 0.05;
inline constexpr double kHandleReach = 44.0;
inline constexpr int kTransformJpegQuality = 92;
inline constexpr int kCropJpegQuality = 90;

// The first corner, in CropDrag order, less than kHandleReach from `point`;
// none when no corner is that close. `imageRect` is where the picture lies.
std::optional<CropDrag> pickHandle(QPointF point, const QRectF& imageRect, const CropRect& crop);

// The frame after dragging a corner by `delta` on screen: the corner's two
// edges move by the delta relative to the picture's size, each clamped to
// the picture and to kMinCropSpan from its opposite edge.
CropRect dragged(const CropRect& crop, CropDrag handle, QPointF delta, const QRectF& imageRect);

// The frame in pixels of a w × h picture: rounded, clamped to the picture,
// never smaller than 1 × 1.
QRect pixelRect(const CropRect& crop, int width, int height);

enum class Transform { rotateLeft, mirrorHorizontal, mirrorVertical };
QImage transformed(const QImage& picture, Transform transform);

// What a worker run of the image work gives back: the file written and the
// new picture's size, or why nothing was written.
struct EditOutcome {
    QString path;
    QSize size;
    QString error;
    bool unreadable = false;
};

// Reads `path` upright, applies the transform and writes the result as a
// JPEG of quality kTransformJpegQuality to `output`.
EditOutcome transformFile(const QString& path, Transform transform, const QString& output);
// Reads `path` upright, copies the frame and writes it as a JPEG of quality
// kCropJpegQuality to `output`.
EditOutcome cropFile(const QString& path, const CropRect& crop, const QString& output);

}  // namespace crop_edit
