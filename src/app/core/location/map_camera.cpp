/*
 * Converts between coordinates and view pixels for a rotatable Web Mercator map, moves the camera,
 * and picks tiles and a fitting zoom. The conversions go through world pixels, the flat map scaled
 * by the zoom. pointAt and coordinateAt undo each other around the view's middle; zooming and
 * rotating use both to measure how far the held spot moved, then end in panBy, which clamps the
 * camera.
 */
#include "core/location/map_camera.h"

#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
double worldScale(double zoom) {
    return MapCamera::kTileSize * std::pow(2.0, zoom);
}
}  // namespace

QPointF MapCamera::worldPoint(GeoPoint coordinate, double zoom) {
    const double scale = worldScale(zoom);
    // At a pole the logarithm would be infinite. Longitude is not wrapped, so 190 lands beyond the
    // map's right edge.
    const double lat = std::clamp(coordinate.lat, -kMaxLatitude, kMaxLatitude);
    const double sinLat = std::sin(qDegreesToRadians(lat));
    const double x = (coordinate.lng + 180.0) / 360.0 * scale;
    const double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * M_PI)) * scale;
    return {x, y};
}

GeoPoint MapCamera::worldCoordinate(QPointF world, double zoom) {
    const double scale = worldScale(zoom);
    const double lng = world.x() / scale * 360.0 - 180.0;
    const double n = M_PI - 2 * M_PI * world.y() / scale;
    return {qRadiansToDegrees(std::atan(std::sinh(n))), lng};
}

QPointF MapCamera::pointAt(GeoPoint coordinate) const {
    const QPointF offset = worldPoint(coordinate, zoom) - worldPoint(center, zoom);
    QTransform turn;
    // The sign must stay opposite to the one in coordinateAt.
    turn.rotate(-rotation);
    return turn.map(offset) + QPointF(size.width() / 2, size.height() / 2);
}

GeoPoint MapCamera::coordinateAt(QPointF point) const {
    QTransform turn;
    turn.rotate(rotation);
    const QPointF offset = turn.map(point - QPointF(size.width() / 2, size.height() / 2));
    return worldCoordinate(worldPoint(center, zoom) + offset, zoom);
}

void MapCamera::panBy(QPointF delta) {
    const QPointF middle(size.width() / 2, size.height() / 2);
    // The content follows delta: on a move 10 pixels right, the spot 10 pixels left of the middle
    // becomes the centre.
    center = coordinateAt(middle - delta);
    clamp();
}

void MapCamera::zoomAround(QPointF anchor, double newZoom) {
    // Read before zoom changes, as afterwards the anchor lies over another coordinate.
    const GeoPoint held = coordinateAt(anchor);
    zoom = std::clamp(newZoom, minZoom, maxZoom);
    // Put the held coordinate back under the anchor.
    const QPointF drift = pointAt(held) - anchor;
    panBy(-drift);
}

void MapCamera::rotateAround(QPointF anchor, double newRotation) {
    const GeoPoint held = coordinateAt(anchor);
    rotation = std::fmod(newRotation, 360.0);
    // fmod keeps the sign, so -30 stays -30 and becomes 330 here.
    if (rotation < 0) rotation += 360.0;
    const QPointF drift = pointAt(held) - anchor;
    panBy(-drift);
}

void MapCamera::clamp() {
    zoom = std::clamp(zoom, minZoom, maxZoom);
    center.lat = std::clamp(center.lat, -kMaxLatitude, kMaxLatitude);
    // Wraps into -180 to 180: 190 becomes -170.
    center.lng = std::remainder(center.lng, 360.0);
}

QRect MapCamera::tileRange(int z, int buffer) const {
    // The view's corners in world pixels at the tile zoom.
    const double factor = std::pow(2.0, z - zoom);
    const QPointF c = worldPoint(center, z);
    QTransform turn;
    turn.rotate(rotation);
    const double hw = size.width() / 2, hh = size.height() / 2;
    double minX = c.x(), maxX = c.x(), minY = c.y(), maxY = c.y();
    for (const QPointF corner :
         {QPointF(-hw, -hh), QPointF(hw, -hh), QPointF(hw, hh), QPointF(-hw, hh)}) {
        // factor turns view pixels into pixels at z: with zoom 15 and z 14, a view 800 wide covers
        // 400.
        const QPointF w = c + turn.map(corner) * factor;
        minX = std::min(minX, w.x());
        maxX = std::max(maxX, w.x());
        minY = std::min(minY, w.y());
        maxY = std::max(maxY, w.y());
    }
    const int count = 1 << z;
    // Columns are not cut to the map and can be negative or exceed count - 1 where the view
    // crosses its side edges; rows are cut. Both corners of the result are inclusive.
    const int x0 = int(std::floor(minX / kTileSize)) - buffer;
    const int x1 = int(std::floor(maxX / kTileSize)) + buffer;
    const int y0 = std::max(0, int(std::floor(minY / kTileSize)) - buffer);
    const int y1 = std::min(count - 1, int(std::floor(maxY / kTileSize)) + buffer);
    if (y1 < y0) return {};
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

std::optional<MapCameraFit> fitCameraToBounds(const MapCamera& camera,
                                              const QList<GeoPoint>& points, double padding,
                                              double maxZoom) {
    if (points.isEmpty()) return std::nullopt;
    // The box's extent at zoom 0, seen through the camera's rotation.
    QTransform turn;
    turn.rotate(-camera.rotation);
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double wMinX = 0, wMaxX = 0, wMinY = 0, wMaxY = 0;
    const QPointF first = MapCamera::worldPoint(points.first(), 0);
    for (int i = 0; i < points.size(); ++i) {
        const QPointF w = MapCamera::worldPoint(points[i], 0);
        // Only the extent matters for the zoom, so r is relative to the first point; w stays
        // unrotated for the centre.
        const QPointF r = turn.map(w - first);
        if (i == 0) {
            minX = maxX = r.x();
            minY = maxY = r.y();
            wMinX = wMaxX = w.x();
            wMinY = wMaxY = w.y();
            continue;
        }
        minX = std::min(minX, r.x());
        maxX = std::max(maxX, r.x());
        minY = std::min(minY, r.y());
        maxY = std::max(maxY, r.y());
        wMinX = std::min(wMinX, w.x());
        wMaxX = std::max(wMaxX, w.x());
        wMinY = std::min(wMinY, w.y());
        wMaxY = std::max(wMaxY, w.y());
    }
    const QPointF middle((wMinX + wMaxX) / 2, (wMinY + wMaxY) / 2);
    const GeoPoint center = MapCamera::worldCoordinate(middle, 0);

    // Padding that leaves no room is dropped on that axis.
    const auto room = [padding](double side) {
        const double padded = side - 2 * padding;
        // A side of 300 with padding 160 would leave -20, so 300 is used. The minimum of 1 keeps
        // log2 finite.
        return padded >= 1 ? padded : std::max(side, 1.0);
    };
    const double width = room(camera.size.width());
    const double height = room(camera.size.height());
    double zoom = maxZoom;
    const double dx = maxX - minX, dy = maxY - minY;
    // Each zoom step doubles the extent: 2 pixels at zoom 0 fill 512 at zoom 8. A single point has
    // no extent and gets maxZoom.
    if (dx > 0) zoom = std::min(zoom, std::log2(width / dx));
    if (dy > 0) zoom = std::min(zoom, std::log2(height / dy));
    return MapCameraFit{center, zoom};
}
