#pragma once
// The building blocks every pet map is made of: the street and satellite
// base layers, the garden overlay served by the household's own server, the
// zone polygons with their colours, the three framing moves and the
// smoothing of recorded tracks.
//
// Tile hosts are settings (a test points them at the dev server):
//   "kitten_map_street_tile_host"   the street-map CDN, "{s}" picks a subdomain
//   "kitten_map_imagery_tile_host"  the world-imagery service
//   "kitten_garden_tile_bounds"     "<south>,<west>,<north>,<east>"
// The garden tiles come from the server base URL. No token or cookie goes
// to any of them.

#include "core/location/map_camera.h"
#include "models/kitten_records.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

inline constexpr char kKittenStreetTileHostKey[] = "kitten_map_street_tile_host";
inline constexpr char kKittenImageryTileHostKey[] = "kitten_map_imagery_tile_host";
inline constexpr char kKittenGardenTileBoundsKey[] = "kitten_garden_tile_bounds";
inline constexpr char kKittenStreetTileHostDefault[] = "https://{s}.basemaps.cartocdn.com";
inline constexpr char kKittenImageryTileHostDefault[] = "https://server.arcgisonline.com";

// South-west and north-east corners of the household's garden.
struct GeoBounds {
    GeoPoint southWest{};
    GeoPoint northEast{};
    bool contains(GeoPoint p) const {
        return p.lat >= southWest.lat && p.lat <= northEast.lat && p.lng >= southWest.lng &&
               p.lng <= northEast.lng;
    }
    bool operator==(const GeoBounds&) const = default;
};
// By default a small square round the default centre.
inline constexpr GeoBounds kKittenGardenTileBounds{{47.5139, 19.0764}, {47.5159, 19.0794}};
GeoBounds kittenGardenTileBounds();

// What a raster layer asks of the map: which tiles, from where, and how it
// loads and keeps them. The key identifies the layer across rebuilds.
struct RasterTileLayerSpec {
    QString key;
    // "{z}", "{x}", "{y}", "{s}" (a subdomain) and "{r}" ("@2x" in retina
    // mode) are filled per tile.
    QString urlTemplate;
    QStringList subdomains;
    // Asked once more when a tile fails; empty for none.
    QString fallbackTemplate;
    bool retina = false;
    int minZoom = 0;
    int minNativeZoom = 0;
    int maxNativeZoom = 19;
    std::optional<GeoBounds> bounds;
    int keepBuffer = 2;
    int panBuffer = 1;
    int debounceMs = 150;
    bool fadeIn = true;

    // The address of one tile; a wrapped column is folded onto the world.
    QString tileUrl(const QString& urlTemplate, int z, int x, int y) const;
    bool operator==(const RasterTileLayerSpec&) const = default;
};

QString kittenStreetTileHost();
QString kittenImageryTileHost();

RasterTileLayerSpec kittenTileLayer(bool highDensity, KittenMapStyle style);
// `serverBaseUrl`: the household server, without a trailing slash.
RasterTileLayerSpec kittenGardenTileLayer(const QString& serverBaseUrl);

// Per map screen: the base layer with the style it was built for, and the
// garden overlay for the life of the cache.
class KittenMapLayerCache {
public:
    const RasterTileLayerSpec& base(bool highDensity, KittenMapStyle style);
    const RasterTileLayerSpec& garden(const QString& serverBaseUrl);
    int baseBuilds() const { return m_baseBuilds; }

private:
    std::optional<RasterTileLayerSpec> m_base;
    std::optional<KittenMapStyle> m_baseStyle;
    std::optional<RasterTileLayerSpec> m_garden;
    int m_baseBuilds = 0;
};

QColor geofenceZoneColor(const QString& type, const std::optional<QString>& colorText);

// One filled polygon of a polygon layer.
struct MapPolygon {
    QList<GeoPoint> points;
    QColor fill;
    QColor border;
    double borderWidth = 2;
};
QList<MapPolygon> kittenGeofencePolygonLayer(const QList<GeofenceZone>& zones,
                                             bool labelsOnly = false);

// Framing. Each gives where the camera goes, or none to leave it.
std::optional<MapCameraFit> fitMapToPoints(const MapCamera& camera, const QList<GeoPoint>& points,
                                           double padding, double minZoom = 18,
                                           double singlePointZoom = 18);
MapCameraFit zoomMapToKittenHome(const MapCamera& camera, const QList<GeofenceZone>& zones = {});
std::optional<MapCameraFit> fitMapToTrackingView(const MapCamera& camera,
                                                 const QList<GeofenceZone>& zones,
                                                 const QList<GeoPoint>& points);

QList<GeoPoint> smoothGpsPath(const QList<GeoPoint>& points);
