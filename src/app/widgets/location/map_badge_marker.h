#pragma once
// The pet pin: a round head with a pointed tip, and the red trace that runs
// round it once a lap while a pet is live, climbing the left side slowly and
// falling down the right fast. Qt measures no path lengths, so the outline
// is flattened into polylines and measured along those.

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QSizeF>

// The closed pin outline for a box: it starts at the tip, runs up the left
// side, over the top and down the right side back to the tip.
QPainterPath buildMapBadgePath(QSizeF size);

// An outline flattened for measuring: its contours as polylines.
class MeasuredOutline {
public:
    explicit MeasuredOutline(const QPainterPath& path);
    double length() const { return m_length; }
    int contourCount() const { return int(m_contours.size()); }
    // The point at a distance along the outline (past the end: the end).
    QPointF pointAt(double distance) const;
    // The stretch from a to b, wrapping round the start of the outline when
    // a is negative or b is past the end.
    QPainterPath stretch(double a, double b) const;

private:
    void appendRange(QPainterPath& out, double a, double b) const;

    QList<QPolygonF> m_contours;
    QList<QList<double>> m_offsets;  // running length at each vertex, per contour
    QList<double> m_lengths;
    double m_length = 0;
};

// For one box size, how far round the outline the trace's head is at a
// point of its lap. One per size for the life of the process.
class GravityPathMapper {
public:
    static const GravityPathMapper& forSize(QSizeF size);
    explicit GravityPathMapper(QSizeF size);
    double arcAtTime(double t) const;
    const QList<double>& times() const { return m_times; }
    const QList<double>& arcs() const { return m_arcs; }

private:
    QList<double> m_times;
    QList<double> m_arcs;
};

// One piece of the trace and how opaque it is drawn.
struct LiveTracePiece {
    QPainterPath path;
    double opacity = 1;
    bool roundCap = false;
};
// The 36 pieces of the trace at a point of the lap (empty ones skipped).
QList<LiveTracePiece> liveTracePieces(QSizeF size, double progress, double traceLength = 45);

// Which part of the pin an item paints.
class MapBadgeShape : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An enumeration")
public:
    enum Part { Whole, LeftHalf, RightHalf };
    Q_ENUM(Part)
};

// The pin body: a soft shadow, then the outline filled with its colour.
class MapBadgePin : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY colorChanged)

public:
    explicit MapBadgePin(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    void setColor(const QColor& color);

signals:
    void colorChanged();

private:
    QColor m_color = Qt::white;
};

// The live trace at `progress` (0 to 1 of its lap), optionally clipped to one
// half of the pin; a QML animation drives the progress.
class MapBadgeLiveTrace : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY progressChanged)
    Q_PROPERTY(MapBadgeShape::Part part MEMBER m_part NOTIFY progressChanged)

public:
    explicit MapBadgeLiveTrace(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    double progress() const { return m_progress; }
    void setProgress(double progress);

signals:
    void progressChanged();

private:
    double m_progress = 0;
    QColor m_color = QColor::fromRgba(0xFFE53935);
    MapBadgeShape::Part m_part = MapBadgeShape::Whole;
};

// The outline of the pin, or one half of it (x from 0 or from w/2, over
// w/2), for clipping.
QPainterPath mapBadgeClipPath(QSizeF size, MapBadgeShape::Part part);
