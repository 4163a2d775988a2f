/*
 * Builds the layer specs, zone polygons and camera targets a pet map is drawn from; downloading
 * and painting are left to whoever takes them. The host and bounds settings are read while a spec
 * is built, and KittenMapLayerCache then holds that spec, so a changed setting does not reach a
 * layer already cached. The framing functions share one notion of home, the first enabled safe
 * zone with at least three corners. They return a target and leave the camera they are given
 * untouched.
 */
#include "core/location/map_tiles.h"

#include "core/base/prefs.h"
#include "core/location/kitten_zones.h"

#include <cmath>

namespace {

QString hostSetting(const char* key, const char* fallback) {
    QString host =
        Prefs::instance().string(QString::fromLatin1(key), QString::fromLatin1(fallback));
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return host;
}

const QString kStreetPath = QStringLiteral("/rastertiles/voyager/{z}/{x}/{y}{r}.png");
// The row stands before the column here, unlike in the other two patterns. tileUrl fills the
// placeholders by name, so the order is free.
const QString kImageryPath =
    QStringLiteral("/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}");
const QString kGardenPath = QStringLiteral("/garden_tiles/{z}/{x}/{y}.png");

// List order decides between several safe zones. Fewer than three corners enclose no area, so such
// a zone cannot serve as home.
std::optional<GeofenceZone> firstHomeZone(const QList<GeofenceZone>& zones) {
    for (const GeofenceZone& z : zones)
        if (z.enabled && z.type == QLatin1String("safe") && z.polygon.size() >= 3) return z;
    return std::nullopt;
}

}  // namespace

// The stored text is taken whole or not at all: a wrong count, an unreadable number or an
// impossible box gives the built-in bounds.
GeoBounds kittenGardenTileBounds() {
    const auto stored = Prefs::instance().string(QString::fromLatin1(kKittenGardenTileBoundsKey));
    if (stored) {
        const QStringList parts = stored->split(QLatin1Char(','));
        if (parts.size() == 4) {
            double v[4];
            bool ok = true;
            // The loop stops at the first unreadable number and leaves the rest of v unset; the
            // test of ok below comes first so that those are not read.
            for (int i = 0; i < 4 && ok; ++i) v[i] = parts[i].trimmed().toDouble(&ok);
            // South must be below north and west before east, so a box without area or one across
            // the 180th meridian is refused. NaN fails these comparisons as well.
            if (ok && v[0] < v[2] && v[1] < v[3] && std::abs(v[0]) <= 90 && std::abs(v[2]) <= 90 &&
                std::abs(v[1]) <= 180 && std::abs(v[3]) <= 180)
                return GeoBounds{{v[0], v[1]}, {v[2], v[3]}};
        }
    }
    return kKittenGardenTileBounds;
}

QString kittenStreetTileHost() {
    return hostSetting(kKittenStreetTileHostKey, kKittenStreetTileHostDefault);
}

QString kittenImageryTileHost() {
    return hostSetting(kKittenImageryTileHostKey, kKittenImageryTileHostDefault);
}

// The pattern is an argument, so the same filling serves urlTemplate and fallbackTemplate. z must
// suit the shift below, and y is used as given because rows do not wrap.
QString RasterTileLayerSpec::tileUrl(const QString& pattern, int z, int x, int y) const {
    const int count = 1 << z;
    // C++ keeps the sign of the dividend in %, hence the second step: at zoom 2, column -1 gives
    // -1, then 3, and column 5 gives 1.
    const int column = ((x % count) + count) % count;
    QString url = pattern;
    url.replace(QLatin1String("{z}"), QString::number(z));
    url.replace(QLatin1String("{x}"), QString::number(column));
    url.replace(QLatin1String("{y}"), QString::number(y));
    url.replace(QLatin1String("{r}"), retina ? QStringLiteral("@2x") : QString());
    // The subdomain follows from the folded column and the row, so a tile and its copies round the
    // world share one address. With four subdomains, column 3 and row 6 give 9 % 4 = 1, the second
    // one.
    if (url.contains(QLatin1String("{s}"))) {
        const QString sub =
            subdomains.isEmpty() ? QString() : subdomains[std::abs(column + y) % subdomains.size()];
        url.replace(QLatin1String("{s}"), sub);
    }
    return url;
}

// Only the street layer looks at highDensity; the imagery path has no "{r}" to fill.
RasterTileLayerSpec kittenTileLayer(bool highDensity, KittenMapStyle style) {
    RasterTileLayerSpec spec;
    spec.panBuffer = 2;
    spec.debounceMs = 150;
    if (style == KittenMapStyle::satellite) {
        spec.key = QStringLiteral("kitten-map-satellite");
        spec.urlTemplate = kittenImageryTileHost() + kImageryPath;
        // The fallback is the same address, so a failed imagery tile is asked for again where it
        // was.
        spec.fallbackTemplate = spec.urlTemplate;
        spec.maxNativeZoom = 18;
        return spec;
    }
    spec.key = QStringLiteral("kitten-map-standard");
    spec.urlTemplate = kittenStreetTileHost() + kStreetPath;
    spec.subdomains = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("d")};
    spec.retina = highDensity;
    spec.maxNativeZoom = 20;
    return spec;
}

RasterTileLayerSpec kittenGardenTileLayer(const QString& serverBaseUrl) {
    RasterTileLayerSpec spec;
    spec.key = QStringLiteral("kitten-garden-drone");
    QString base = serverBaseUrl;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    spec.urlTemplate = base + kGardenPath;
    spec.minZoom = 15;
    spec.minNativeZoom = 15;
    spec.maxNativeZoom = 22;
    spec.bounds = kittenGardenTileBounds();
    // Both buffers override the struct's defaults of 2 and 1, and the debounce is twice the base
    // layers' 150 ms.
    spec.keepBuffer = 0;
    spec.panBuffer = 0;
    spec.debounceMs = 300;
    spec.fadeIn = false;
    return spec;
}

// The reference points into the cache: a later call with another style overwrites the spec behind
// it, so a caller that needs the old one must copy it.
const RasterTileLayerSpec& KittenMapLayerCache::base(bool highDensity, KittenMapStyle style) {
    if (!m_base || m_baseStyle != style) {
        m_base = kittenTileLayer(highDensity, style);
        m_baseStyle = style;
        ++m_baseBuilds;
    }
    return *m_base;
}

// Built on the first call and then kept, so the server address and the bounds setting of that
// moment hold for the cache's life.
const RasterTileLayerSpec& KittenMapLayerCache::garden(const QString& serverBaseUrl) {
    if (!m_garden) m_garden = kittenGardenTileLayer(serverBaseUrl);
    return *m_garden;
}

QColor geofenceZoneColor(const QString& type, const std::optional<QString>& colorText) {
    if (colorText && !colorText->isEmpty()) {
        QString hex = *colorText;
        const int hash = hex.indexOf(QLatin1Char('#'));
        if (hash >= 0) hex.remove(hash, 1);
        bool ok = false;
        // The "FF" in front makes six digits opaque: "#81C784" is read as FF81C784. With eight
        // digits the mask drops it again, so "8081C784" keeps its own alpha of 80. Text that is
        // not hexadecimal falls through to the colour of the type.
        const qulonglong value = (QStringLiteral("FF") + hex).toULongLong(&ok, 16);
        // A lone "#" leaves hex empty, yet "FF" by itself still parses, so ok alone would not
        // catch it.
        if (ok && !hex.isEmpty()) return QColor::fromRgba(QRgb(value & 0xFFFFFFFFull));
    }
    if (type == QLatin1String("danger")) return QColor::fromRgba(0xFFE57373);
    if (type == QLatin1String("safe")) return QColor::fromRgba(0xFF81C784);
    if (type == QLatin1String("label")) return QColor::fromRgba(0xFFFFC107);
    return QColor::fromRgba(0xFF90CAF9);
}

// One call yields either the label zones or all the others, never both, so a map showing both
// needs two calls. The order of the zones is kept.
QList<MapPolygon> kittenGeofencePolygonLayer(const QList<GeofenceZone>& zones, bool labelsOnly) {
    QList<MapPolygon> out;
    for (const GeofenceZone& zone : zones) {
        if (!zone.enabled) continue;
        const bool label = zone.type == QLatin1String("label");
        if (label != labelsOnly) continue;
        const QColor colour = geofenceZoneColor(zone.type, zone.color);
        MapPolygon polygon;
        polygon.points = zone.polygon;
        polygon.fill = colour;
        // The alpha is set on fill and border alike, so one that came with the zone's own colour
        // has no effect here.
        polygon.fill.setAlphaF(label ? 0.24f : 0.2f);
        polygon.border = colour;
        polygon.border.setAlpha(255);
        polygon.borderWidth = label ? 2.5 : 2.0;
        out.append(polygon);
    }
    return out;
}

std::optional<MapCameraFit> fitMapToPoints(const MapCamera& camera, const QList<GeoPoint>& points,
                                           double padding, double minZoom, double singlePointZoom) {
    if (points.isEmpty()) return std::nullopt;
    // One point has no extent to fit, so it gets singlePointZoom as it is, without a check against
    // minZoom.
    if (points.size() == 1) return MapCameraFit{points.first(), singlePointZoom};
    auto fit = fitCameraToBounds(camera, points, padding, 22);
    // Raising the zoom keeps the centre, so points spread far apart may end up outside the view: a
    // fit of 14.2 with a minimum of 17 becomes 17.
    if (fit && fit->zoom < minZoom) fit->zoom = minZoom;
    return fit;
}

MapCameraFit zoomMapToKittenHome(const MapCamera& camera, const QList<GeofenceZone>& zones) {
    if (const auto home = firstHomeZone(zones)) {
        if (auto fit = fitMapToPoints(camera, home->polygon, 36, 17, 17)) return *fit;
    }
    return MapCameraFit{kittenMapDefaultCenter(), 17};
}

// With every point inside home the whole zone is framed, so the view does not follow small moves
// there. One point outside is enough to frame the points instead. Without points it shows home, or
// the default centre when there is none.
std::optional<MapCameraFit> fitMapToTrackingView(const MapCamera& camera,
                                                 const QList<GeofenceZone>& zones,
                                                 const QList<GeoPoint>& points) {
    const auto home = firstHomeZone(zones);
    if (home && !points.isEmpty()) {
        bool allHome = true;
        for (const GeoPoint& p : points) allHome = allHome && pointInPolygon(p, home->polygon);
        if (allHome) return fitMapToPoints(camera, home->polygon, 36, 17, 18);
    }
    if (points.isEmpty()) {
        if (!home) return zoomMapToKittenHome(camera, {});
        return fitMapToPoints(camera, home->polygon, 36, 17);
    }
    // A lone point away from home takes the default singlePointZoom of 18, while several are
    // framed at 17 or closer.
    return fitMapToPoints(camera, points, 36, 17);
}

// Draws a uniform Catmull-Rom curve, which passes through every recorded point, with six samples
// per segment. Four points give 6 * 3 + 1 = 19. Fewer than three come back unchanged.
QList<GeoPoint> smoothGpsPath(const QList<GeoPoint>& points) {
    const qsizetype n = points.size();
    if (n < 3) return points;
    QList<GeoPoint> out;
    out.reserve(6 * (n - 1) + 1);
    const auto spline = [](double p0, double p1, double p2, double p3, double t) {
        const double t2 = t * t, t3 = t2 * t;
        return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                      (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
    };
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // The first and last segments lack an outer neighbour, so the end point stands in for it.
        const GeoPoint& p0 = points[i == 0 ? 0 : i - 1];
        const GeoPoint& p1 = points[i];
        const GeoPoint& p2 = points[i + 1];
        const GeoPoint& p3 = points[i + 2 < n ? i + 2 : i + 1];
        for (int k = 0; k < 6; ++k) {
            const double t = k / 6.0;
            out.append({spline(p0.lat, p1.lat, p2.lat, p3.lat, t),
                        spline(p0.lng, p1.lng, p2.lng, p3.lng, t)});
        }
    }
    // t runs from 0 to 5/6 and each segment leaves its end to the next one, so the last point has
    // to be added by hand.
    out.append(points.last());
    return out;
}
