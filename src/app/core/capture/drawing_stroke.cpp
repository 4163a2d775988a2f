/*
 * Draws normalised strokes in two ways and carries them through QVariant. On screen, paintStrokes
 * sends each stroke through drawOneStroke, either straight to the painter or, once an eraser is
 * among them, to a transparent layer. burnStrokes uses a layer of the picture's own size and lays
 * it over a converted copy. In both, list order matters, because an eraser clears only what was
 * drawn before it.
 */
#include "core/capture/drawing_stroke.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QVariant>

#include <algorithm>
#include <cmath>

const QList<QRgb>& drawingPalette() {
    static const QList<QRgb> palette{0xFFFFFFFF, 0xFF000000, 0xFFE53935, 0xFFFF9800,
                                     0xFFFFEB3B, 0xFF4CAF50, 0xFF2196F3, 0xFF9C27B0};
    return palette;
}

namespace {

void drawOneStroke(QPainter& p, const QList<QPointF>& points, QRgb color, DrawingTool tool,
                   double width, const QRectF& r) {
    // A single point has no segment, so a mere tap leaves no mark.
    if (points.size() < 2) return;
    QPainterPath path;
    auto mapped = [&r](QPointF n) {
        return QPointF(r.left() + n.x() * r.width(), r.top() + n.y() * r.height());
    };
    path.moveTo(mapped(points.first()));
    for (qsizetype i = 1; i < points.size(); ++i) path.lineTo(mapped(points[i]));
    const bool erase = tool == DrawingTool::eraser;
    QPen pen(erase ? QColor(Qt::white) : QColor::fromRgba(color), width, Qt::SolidLine,
             Qt::RoundCap, Qt::MiterJoin);
    // Set for every stroke, since the painter would otherwise keep the mode of the stroke before.
    // Clear ignores the pen's colour, so the eraser's white never shows.
    p.setCompositionMode(erase ? QPainter::CompositionMode_Clear
                               : QPainter::CompositionMode_SourceOver);
    p.setPen(pen);
    // Without this, a brush left on the painter would fill the area enclosed by the open path.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

}  // namespace

void paintStrokes(QPainter& painter, QSizeF canvas, const QList<DrawingStroke>& strokes,
                  const QList<QPointF>& inProgress, QRgb inProgressColor, double width,
                  const QRectF& imageRect) {
    if (strokes.isEmpty() && inProgress.size() < 2) return;
    // Only finished strokes can erase, as the one in progress is drawn as a pen. Without erasers
    // the canvas-sized layer is not needed.
    const bool erases = std::any_of(strokes.begin(), strokes.end(), [](const DrawingStroke& s) {
        return s.tool == DrawingTool::eraser;
    });
    if (!erases) {
        // Pen strokes alone land the same on a layer or straight on the canvas.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        for (const DrawingStroke& s : strokes)
            drawOneStroke(painter, s.points, s.color, s.tool, width, imageRect);
        drawOneStroke(painter, inProgress, inProgressColor, DrawingTool::pen, width, imageRect);
        painter.restore();
        return;
    }
    // The layer: strokes are drawn on their own transparent sheet, so that an
    // eraser's clear reaches stroke paint and never the picture underneath.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels and rounded up so that a fraction of a pixel at the edge is still
    // covered: 411.4 wide at ratio 2.625 is 1079.925, giving 1080.
    QImage layer(QSize(int(std::ceil(canvas.width() * dpr)), int(std::ceil(canvas.height() * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    // An empty canvas or a failed allocation gives a null image; nothing is drawn then.
    if (layer.isNull()) return;
    // Must be set before a painter opens on the layer, so that the strokes' logical coordinates
    // scale to its pixels. The fill is needed because a new QImage holds uninitialised memory.
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn onto the canvas.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        for (const DrawingStroke& s : strokes)
            drawOneStroke(p, s.points, s.color, s.tool, width, imageRect);
        drawOneStroke(p, inProgress, inProgressColor, DrawingTool::pen, width, imageRect);
    }
    painter.drawImage(QPointF(0, 0), layer);
}

QImage burnStrokes(const QImage& picture, const QList<DrawingStroke>& strokes) {
    // With nothing to burn in, the picture comes back in its own format, unconverted.
    if (picture.isNull() || strokes.isEmpty()) return picture;
    const int w = picture.width(), h = picture.height();
    QImage layer(picture.size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const DrawingStroke& s : strokes) {
            if (s.points.size() < 2) continue;
            const bool erase = s.tool == DrawingTool::eraser;
            p.setCompositionMode(erase ? QPainter::CompositionMode_Clear
                                       : QPainter::CompositionMode_Source);
            // Opaque: the picture has no transparency to keep a stroke's alpha.
            p.setPen(QPen(QColor(qRed(s.color), qGreen(s.color), qBlue(s.color)), 4, Qt::SolidLine,
                          Qt::RoundCap, Qt::RoundJoin));
            for (qsizetype j = 1; j < s.points.size(); ++j) {
                // Scaled to whole pixels of the picture: x 0.25 of a width of 4000 is column 1000.
                const QPoint a(int(std::lround(s.points[j - 1].x() * w)),
                               int(std::lround(s.points[j - 1].y() * h)));
                const QPoint b(int(std::lround(s.points[j].x() * w)),
                               int(std::lround(s.points[j].y() * h)));
                p.drawLine(a, b);
            }
        }
    }
    // Painting needs a format QPainter can draw on, which indexed ones are not; an alpha channel
    // is kept where there is one. The caller's picture stays unchanged.
    QImage out = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    QPainter p(&out);
    p.drawImage(0, 0, layer);
    // The painter has to let go of the image before it is returned.
    p.end();
    return out;
}

QVariant strokesToVariant(const QList<DrawingStroke>& strokes) {
    return QVariant::fromValue(strokes);
}

QList<DrawingStroke> strokesFromVariant(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QList<DrawingStroke>>())
        return value.value<QList<DrawingStroke>>();
    // QML may hand the list on as a list of single strokes.
    QList<DrawingStroke> strokes;
    if (value.metaType() != QMetaType::fromType<QVariantList>() &&
        !value.canConvert<QVariantList>())
        return strokes;
    // Items of another type are skipped, so the result can be shorter than the list.
    for (const QVariant& item : value.toList())
        if (item.metaType() == QMetaType::fromType<DrawingStroke>())
            strokes.append(item.value<DrawingStroke>());
    return strokes;
}

QList<QPointF> pointsFromVariant(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QList<QPointF>>())
        return value.value<QList<QPointF>>();
    QList<QPointF> points;
    const QVariantList list = value.toList();
    points.reserve(list.size());
    // An item that does not convert becomes (0, 0) rather than being skipped, so the count is
    // kept.
    for (const QVariant& v : list) points.append(v.toPointF());
    return points;
}
