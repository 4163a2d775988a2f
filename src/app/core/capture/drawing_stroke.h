#pragma once
// Freehand strokes over a picture, kept with their points normalised to the
// picture (0 at its left or top edge, 1 at its right or bottom edge), and
// the two ways they are drawn: over the picture on screen, and burnt into
// the picture's own pixels.

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QVariant>

class QImage;
class QPainter;

enum class DrawingTool { pen, eraser };

struct DrawingStroke {
    QList<QPointF> points;
    QRgb color = 0xFFE53935;
    // In logical pixels of the canvas it is drawn on, not in image pixels.
    double width = 4;
    DrawingTool tool = DrawingTool::pen;

    bool operator==(const DrawingStroke&) const = default;
};
Q_DECLARE_METATYPE(DrawingStroke)

inline constexpr double kDrawingStrokeWidth = 4;
inline constexpr QRgb kDrawingDefaultColor = 0xFFE53935;

// The draw editor's eight colours, in the order shown.
const QList<QRgb>& drawingPalette();

// Draws the strokes and then the in-progress points (a pen stroke in
// `inProgressColor`, when there are at least two) over `imageRect` of a
// canvas, anti-aliased with round caps, on a layer of the canvas's size laid
// over what the painter already holds: an eraser clears stroke paint only,
// never the picture beneath.
void paintStrokes(QPainter& painter, QSizeF canvas, const QList<DrawingStroke>& strokes,
                  const QList<QPointF>& inProgress, QRgb inProgressColor, double width,
                  const QRectF& imageRect);

// The picture with the strokes burnt in: each pen stroke as straight lines
// 4 pixels thick, without anti-aliasing, in its colour without transparency,
// between the points scaled to the picture's pixels and rounded; erasers
// clear earlier stroke paint, never the picture. The picture given should be
// upright (its EXIF turn applied): that is the picture the points refer to.
QImage burnStrokes(const QImage& picture, const QList<DrawingStroke>& strokes);

// Strokes through a QVariant: what QML passes on between a model and a
// painter without looking inside. Anything else reads as no strokes.
QVariant strokesToVariant(const QList<DrawingStroke>& strokes);
QList<DrawingStroke> strokesFromVariant(const QVariant& value);
// Points as QML hands them over (a list of points), or as C++ stored them.
QList<QPointF> pointsFromVariant(const QVariant& value);
