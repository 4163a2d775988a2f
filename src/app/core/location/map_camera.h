#pragma once
// The camera of a Web-Mercator map: a centre, a fractional zoom, a rotation
// (the bearing, degrees clockwise) and the view's size in logical pixels,
// with 256-pixel tiles. Pure value arithmetic shared by the map item, the
// framing rules and the tests.

#include "models/kitten_records.h"

#include <QPointF>
#include <QRect>
#include <QSizeF>

#include <optional>

struct MapCamera {
    static constexpr double kTileSize = 256;
    // Web-Mercator stops short of the poles.
    static constexpr double kMaxLatitude = 85.05112878;

    GeoPoint center{};
    double zoom = 17;
    // Degrees clockwise; the view turns so that north points this far left.
    double rotation = 0;
    double minZoom = 1;
    double maxZoom = 22;
    QSizeF size{};

    bool ready() const { return size.width() > 0 && size.height() > 0; }

    // The world pixel of a coordinate at a zoom (x east, y south).
    static QPointF worldPoint(GeoPoint coordinate, double zoom);
    static GeoPoint worldCoordinate(QPointF world, double zoom);

    QPointF pointAt(GeoPoint coordinate) const;
    GeoPoint coordinateAt(QPointF point) const;

    // Moves the map with the pointer: the content follows by `delta`.
    void panBy(QPointF delta);
    // A new zoom with the coordinate under `anchor` kept there.
    void zoomAround(QPointF anchor, double newZoom);
    // A new rotation with the coordinate under `anchor` kept there.
    void rotateAround(QPointF anchor, double newRotation);
    // Keeps zoom within the limits and the centre on the world.
    void clamp();

    // The tiles at integer zoom `z` that cover the (rotated) view, grown by
    // `buffer` tiles on every side, clipped to the world's rows; columns may
    // run past the world's edge (they wrap).
    QRect tileRange(int z, int buffer = 0) const;
};

// Where a fit sends the camera.
struct MapCameraFit {
    GeoPoint center{};
    double zoom = 0;
    bool operator==(const MapCameraFit&) const = default;
};

// The camera that shows the bounding box of `points` with `padding` logical
// pixels on every side, at most `maxZoom`. A view too small for its padding
// fits the points into the whole view on that axis. None without points.
std::optional<MapCameraFit> fitCameraToBounds(const MapCamera& camera,
                                              const QList<GeoPoint>& points, double padding,
                                              double maxZoom);
