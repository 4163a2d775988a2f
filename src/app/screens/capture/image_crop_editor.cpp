/*
 * Turns corner drags on screen into a normalised crop frame, and that frame into pixels of a
 * picture file. Dragging works in fractions, so the same frame fits both a reduced picture on
 * screen and the full-size file. The two file functions share one path: read upright, edit in
 * memory, write a JPEG, and report the result or the reason for failure in an EditOutcome. They
 * keep no state between calls.
 */
#include "screens/capture/image_crop_editor.h"

#include "core/capture/media_image_layout.h"

#include <QFile>
#include <QImageWriter>
#include <QLineF>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>

namespace crop_edit {

std::optional<CropDrag> pickHandle(QPointF point, const QRectF& r, const CropRect& c) {
    // Maps fractions to screen positions: with the picture at x 100 and 400 wide, a left edge of
    // 0.25 lies at 200.
    const double left = r.left() + c.left * r.width(), right = r.left() + c.right * r.width();
    const double top = r.top() + c.top * r.height(), bottom = r.top() + c.bottom * r.height();
    const std::array<std::pair<CropDrag, QPointF>, 4> corners{{
        {CropDrag::topLeft, {left, top}},
        {CropDrag::topRight, {right, top}},
        {CropDrag::bottomLeft, {left, bottom}},
        {CropDrag::bottomRight, {right, bottom}},
    }};
    for (const auto& [handle, corner] : corners)
        if (QLineF(point, corner).length() < kHandleReach) return handle;
    return std::nullopt;
}

CropRect dragged(const CropRect& c, CropDrag handle, QPointF delta, const QRectF& r) {
    // Without a laid-out picture the divisions below would have a zero divisor.
    if (r.width() <= 0 || r.height() <= 0) return c;
    const double dx = delta.x() / r.width(), dy = delta.y() / r.height();
    CropRect out = c;
    const bool movesLeft = handle == CropDrag::topLeft || handle == CropDrag::bottomLeft;
    const bool movesTop = handle == CropDrag::topLeft || handle == CropDrag::topRight;
    // With left 0.2, right 0.5 and dx 0.4, the left edge stops at 0.45. The incoming frame must
    // already span kMinCropSpan, or the bounds given to std::clamp could be reversed.
    if (movesLeft)
        out.left = std::clamp(c.left + dx, 0.0, c.right - kMinCropSpan);
    else
        out.right = std::clamp(c.right + dx, c.left + kMinCropSpan, 1.0);
    if (movesTop)
        out.top = std::clamp(c.top + dy, 0.0, c.bottom - kMinCropSpan);
    else
        out.bottom = std::clamp(c.bottom + dy, c.top + kMinCropSpan, 1.0);
    return out;
}

QRect pixelRect(const CropRect& c, int w, int h) {
    // std::lround rounds halves away from zero.
    const int x0 = std::clamp(int(std::lround(c.left * w)), 0, std::max(0, w - 1));
    const int y0 = std::clamp(int(std::lround(c.top * h)), 0, std::max(0, h - 1));
    // The end is at least one pixel past the start: for a width of 4, edges 0.2 and 0.25 both
    // round to 1, and x1 becomes 2. The inner std::max keeps the clamp bounds in order even for a
    // width of 0.
    const int x1 = std::clamp(int(std::lround(c.right * w)), x0 + 1, std::max(x0 + 1, w));
    const int y1 = std::clamp(int(std::lround(c.bottom * h)), y0 + 1, std::max(y0 + 1, h));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QImage transformed(const QImage& picture, Transform transform) {
    switch (transform) {
        case Transform::rotateLeft:
            // Qt's y axis points down, so a negative angle turns anticlockwise; a 400 × 300
            // picture becomes 300 × 400.
            return picture.transformed(QTransform().rotate(-90));
        case Transform::mirrorHorizontal:
            return picture.mirrored(true, false);
        case Transform::mirrorVertical:
            return picture.mirrored(false, true);
    }
    return picture;
}

namespace {

EditOutcome writeJpeg(const QImage& image, const QString& output, int quality) {
    QImageWriter writer(output, "jpeg");
    writer.setQuality(quality);
    // A null image means the edit before it produced nothing, so the writer is not called and has
    // no error text to give.
    if (image.isNull() || !writer.write(image)) {
        const QString reason =
            image.isNull() ? QStringLiteral("out of memory") : writer.errorString();
        // Removes what a failed write may have left, so no partial JPEG stays at the output path.
        QFile::remove(output);
        return {{}, {}, reason};
    }
    return {output, image.size(), {}};
}

}  // namespace

EditOutcome transformFile(const QString& path, Transform transform, const QString& output) {
    const QImage picture = readUprightPicture(path);
    // The last field marks an unreadable source, as distinct from a failed write; nothing has been
    // written at this point.
    if (picture.isNull()) return {{}, {}, QStringLiteral("not a picture"), true};
    return writeJpeg(transformed(picture, transform), output, kTransformJpegQuality);
}

EditOutcome cropFile(const QString& path, const CropRect& crop, const QString& output) {
    const QImage picture = readUprightPicture(path);
    if (picture.isNull()) return {{}, {}, QStringLiteral("not a picture"), true};
    // The frame is scaled by the size of the picture just read from the file, not by the size
    // shown on screen.
    return writeJpeg(picture.copy(pixelRect(crop, picture.width(), picture.height())), output,
                     kCropJpegQuality);
}

}  // namespace crop_edit
