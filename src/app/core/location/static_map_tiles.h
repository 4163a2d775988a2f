#pragma once
// Where the raster tiles of a small still map around one point go: the point
// projected with spherical Web-Mercator sits at the view's centre; tiles are
// 256 px, columns wrap round the world for the request but are placed where
// they fall (so the tile right of the antimeridian stands to the right), and
// rows outside the world are left out. Also the pin's box and the tile
// address on the configured host.

#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>

inline constexpr char kStaticMapTileHostKey[] = "static_map_tile_host";
inline constexpr char kStaticMapTileHostDefault[] = "https://tile.openstreetmap.org";
inline constexpr char kStaticMapUserAgent[] = "brontel.quillo";
inline constexpr int kStaticMapTileSize = 256;

struct StaticMapTile {
    int z = 0;
    int x = 0;  // wrapped into 0 … 2^z − 1
    int y = 0;
    QRectF rect;  // in view pixels
    bool operator==(const StaticMapTile&) const = default;
};

// The point in world pixels at `zoom`.
QPointF staticMapWorldPixel(double lat, double lng, int zoom);
QList<StaticMapTile> staticMapTiles(double lat, double lng, double width, double height, int zoom);
// The pin: width × 0.22 clamped to 24 … 40, its tip on the centre.
QRectF staticMapPinRect(double width, double height);
// The tile's address: "<host>/{z}/{x}/{y}.png" on the "static_map_tile_host"
// setting (an http or https origin), else the standard tile service.
QUrl staticMapTileUrl(int z, int x, int y);
