#pragma once
// Fitting the shared board into the room a window gives it, and painting its
// strokes. The frame keeps the reference viewport's aspect ratio, so a unit
// point means the same place on every screen.

#include "models/whiteboard_models.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

struct BoardLayout {
    QRectF frame;
    bool screenExceedsReference = false;
    BoardViewport referenceViewport;

    static BoardLayout compute(QSizeF availableSize, QSizeF screenSize,
                               const BoardViewport& referenceViewport);
    // None outside the frame; the right and bottom edges give 1.
    static std::optional<BoardPoint> normalizeFrameTouch(QPointF position, QSizeF frameSize);
    // "390×844 view" for the default viewport.
    static QString referenceLabel(const BoardViewport& viewport);
};

// The stroke in progress of the local user, drawn on top.
struct BoardCurrentStroke {
    QVector<BoardPoint> points;
    QColor color;
    double width = 4;
    BoardTool tool = BoardTool::pen;
};

class BoardPainter {
public:
    // Live strokes of others are drawn at this opacity.
    static constexpr double kLiveOpacity = 0.55;

    static bool hasEraserStroke(const QList<BoardStroke>& strokes, const BoardLiveStrokes& live,
                                const BoardCurrentStroke& current);
    // One stroke on `painter`, mapped to `frame` pixels; fewer than 2 points
    // draw nothing; the eraser empties the pixels it covers.
    static void drawStroke(QPainter& painter, const QVector<BoardPoint>& points,
                           const QColor& color, double width, BoardTool tool, QSizeF frame);
    static void drawCommitted(QPainter& painter, const QList<BoardStroke>& strokes, QSizeF frame);
    static void drawLiveAndCurrent(QPainter& painter, const BoardLiveStrokes& live,
                                   const BoardCurrentStroke& current, QSizeF frame);

    // Every stroke on a transparent layer of `pixelSize` (frame size x ratio).
    static QImage strokeLayer(const QList<BoardStroke>& strokes, const BoardLiveStrokes& live,
                              const BoardCurrentStroke& current, QSizeF frame, double pixelRatio);

    // An image layer as it is placed in the frame: its pixels, or none while
    // it loads or when it failed (a pale box stands for it).
    struct Layer {
        BoardImageLayer layer;
        QImage image;
    };
    // The whole frame as exported: white, the image layers, the strokes.
    static QImage paintFrame(QSizeF frame, const QList<Layer>& layers,
                             const QList<BoardStroke>& strokes, const BoardLiveStrokes& live,
                             const BoardCurrentStroke& current);
};
