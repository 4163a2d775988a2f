#pragma once
// Strokes drawn over a picture on screen: the draw editor's canvas and the
// capture preview's overlay. It covers the whole area; `imageRect` is where
// the picture lies in it, and the strokes' normalised points map into that.

#include "core/capture/drawing_stroke.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

class StrokePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The committed strokes: a QVariant holding a QList<DrawingStroke>, as a
    // screen model hands it out (QML passes it on without looking inside).
    Q_PROPERTY(QVariant strokes READ strokesValue WRITE setStrokesValue NOTIFY changed)
    // The stroke being drawn: normalised points (a QList<QPointF> or a list of points).
    Q_PROPERTY(QVariant inProgress READ inProgressValue WRITE setInProgressValue NOTIFY changed)
    Q_PROPERTY(QColor inProgressColor READ inProgressColor WRITE setInProgressColor NOTIFY changed)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
    Q_PROPERTY(QRectF imageRect READ imageRect WRITE setImageRect NOTIFY changed)

public:
    explicit StrokePainter(QQuickItem* parent = nullptr);

    const QList<DrawingStroke>& strokes() const { return m_strokes; }
    void setStrokes(const QList<DrawingStroke>& strokes);
    QVariant strokesValue() const { return strokesToVariant(m_strokes); }
    void setStrokesValue(const QVariant& value) { setStrokes(strokesFromVariant(value)); }

    const QList<QPointF>& inProgress() const { return m_inProgress; }
    void setInProgress(const QList<QPointF>& points);
    QVariant inProgressValue() const { return QVariant::fromValue(m_inProgress); }
    void setInProgressValue(const QVariant& value) { setInProgress(pointsFromVariant(value)); }

    QColor inProgressColor() const { return QColor::fromRgba(m_inProgressColor); }
    void setInProgressColor(const QColor& color);
    qreal strokeWidth() const { return m_width; }
    void setStrokeWidth(qreal width);
    QRectF imageRect() const { return m_imageRect; }
    void setImageRect(const QRectF& rect);

    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    QList<DrawingStroke> m_strokes;
    QList<QPointF> m_inProgress;
    QRgb m_inProgressColor = kDrawingDefaultColor;
    qreal m_width = kDrawingStrokeWidth;
    QRectF m_imageRect;
};
