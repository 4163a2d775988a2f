/*
 * Paints the map's polygons, then lines, then circles, so later kinds cover earlier ones. Shapes
 * are read afresh from the map item on each paint and projected through its current camera, so no
 * geometry is kept here. Nothing is drawn until the camera is ready.
 */
#include "widgets/location/tile_map_overlay.h"

#include "widgets/location/tile_map_item.h"

#include <QPainter>
#include <QPainterPath>

TileMapVectorOverlay::TileMapVectorOverlay(TileMapItem* map) : QQuickPaintedItem(map), m_map(map) {
    setAntialiasing(true);
    // Presses go through to the map below, which does the panning and tapping.
    setAcceptedMouseButtons(Qt::NoButton);
}

void TileMapVectorOverlay::paint(QPainter* painter) {
    const MapCamera& camera = m_map->camera();
    if (!camera.ready()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    for (const MapPolygon& polygon : m_map->polygonList()) {
        if (polygon.points.size() < 3) continue;
        QPolygonF shape;
        for (const GeoPoint& p : polygon.points) shape.append(camera.pointAt(p));
        QPen pen(polygon.border, polygon.borderWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(polygon.borderWidth > 0 ? pen : QPen(Qt::NoPen));
        painter->setBrush(polygon.fill);
        painter->drawPolygon(shape);
    }
    painter->setBrush(Qt::NoBrush);
    for (const MapPolyline& line : m_map->polylineList()) {
        if (line.points.size() < 2) continue;
        QPolygonF shape;
        for (const GeoPoint& p : line.points) shape.append(camera.pointAt(p));
        if (line.borderWidth > 0) {
            // The border is a wider stroke laid under the line, so it shows on both sides: width 3
            // with border 1 gives a 5 pixel stroke.
            painter->setPen(QPen(line.borderColor, line.width + 2 * line.borderWidth, Qt::SolidLine,
                                 Qt::RoundCap, Qt::RoundJoin));
            painter->drawPolyline(shape);
        }
        painter->setPen(QPen(line.color, line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(shape);
    }
    for (const MapCircle& circle : m_map->circleList()) {
        // Metres become pixels at the circle's own latitude: 100 m at 0.5 m per pixel is a radius
        // of 200.
        const double radius =
            circle.radiusMeters / TileMapItem::metersPerPixel(circle.center.lat, camera.zoom);
        // Written as a negation so that a NaN radius is skipped too.
        if (!(radius > 0)) continue;
        painter->setPen(circle.borderWidth > 0 ? QPen(circle.border, circle.borderWidth)
                                               : QPen(Qt::NoPen));
        painter->setBrush(circle.fill);
        painter->drawEllipse(camera.pointAt(circle.center), radius, radius);
    }
}
