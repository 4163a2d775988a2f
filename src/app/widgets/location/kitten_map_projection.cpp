/*
 * Projects coordinates onto a square world map in pixels, whose side doubles with each zoom level,
 * and back. Both directions put the map's centre at the middle of the item, so pointAt and
 * coordinateAt undo each other for latitudes inside the limit.
 */
#include "widgets/location/kitten_map_projection.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTileSize = 256;
// Web-Mercator stops short of the poles.
constexpr double kMaxLatitude = 85.05112878;
}  // namespace

QVariantMap KittenMapProjection::toCoordinate(QPointF point) const {
    const GeoPoint c = coordinateAt(point);
    return QVariantMap{{QStringLiteral("lat"), c.lat}, {QStringLiteral("lng"), c.lng}};
}

QPointF WebMercatorProjection::world(GeoPoint coordinate) const {
    const double scale = kTileSize * std::pow(2.0, m_zoom);
    // At 90° the sine is 1 and the logarithm below would divide by zero.
    const double lat = std::clamp(coordinate.lat, -kMaxLatitude, kMaxLatitude);
    const double sinLat = std::sin(qDegreesToRadians(lat));
    const double x = (coordinate.lng + 180.0) / 360.0 * scale;
    // y grows southwards: the equator gives log(1) = 0 and so half of scale.
    const double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * M_PI)) * scale;
    return {x, y};
}

QPointF WebMercatorProjection::pointAt(GeoPoint coordinate) const {
    const QPointF centre = world({m_centerLat, m_centerLng});
    return world(coordinate) - centre + QPointF(m_width / 2, m_height / 2);
}

GeoPoint WebMercatorProjection::coordinateAt(QPointF point) const {
    const double scale = kTileSize * std::pow(2.0, m_zoom);
    const QPointF w =
        point - QPointF(m_width / 2, m_height / 2) + world({m_centerLat, m_centerLng});
    const double lng = w.x() / scale * 360.0 - 180.0;
    const double n = M_PI - 2 * M_PI * w.y() / scale;
    const double lat = qRadiansToDegrees(std::atan(std::sinh(n)));
    return {lat, lng};
}
