#pragma once
// The strokes of the shared board over its frame, and the pointer on it. The
// committed strokes are kept in a raster redrawn only when they or the size
// change; others' live strokes and the local stroke in progress are drawn on
// top of a copy of it on every paint, so a live stroke every 30 ms does not
// repaint thousands of committed ones. Positions are reported in logical
// pixels from the frame's top-left corner.

#include "widgets/whiteboard/board_painter.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>

class BoardCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BoardCanvas(QQuickItem* parent = nullptr);

    void setStrokes(const QList<BoardStroke>& strokes);
    void setLiveStrokes(const BoardLiveStrokes& live);
    void setCurrent(const BoardCurrentStroke& current);

    void paint(QPainter* painter) override;

    // How often the committed raster was rebuilt (tests and benchmarks).
    int rasterBuilds() const { return m_rasterBuilds; }
    // The stroke layer as the last paint made it, at `pixelRatio`.
    QImage renderStrokes(double pixelRatio);

signals:
    void strokeStarted(QPointF position);
    void strokeMoved(QPointF position);
    void strokeEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void geometryChange(const QRectF& next, const QRectF& previous) override;

private:
    void ensureRaster(double pixelRatio);

    QList<BoardStroke> m_strokes;
    BoardLiveStrokes m_live;
    BoardCurrentStroke m_current;
    QImage m_raster;
    bool m_rasterStale = true;
    bool m_pressed = false;
    int m_rasterBuilds = 0;
};
