// The pet map's camera and building blocks: the projection round trip under
// zoom and rotation, the tiles a view needs, framing (also a view smaller
// than its padding), zone colours and layers, the layer cache and the
// smoothing of recorded tracks.
#include "core/location/map_tiles.h"
#include "core/base/prefs.h"
#include "core/location/kitten_zones.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives the tests a 400 by 300 view unless told otherwise, so its middle is pixel (200, 150) and a
// padding of 36 leaves 328 by 228 for content. Rotation and the zoom limits stay at the defaults
// of MapCamera.
MapCamera camera(double w = 400, double h = 300) {
    MapCamera c;
    c.center = {47.5149, 19.0779};
    c.zoom = 17;
    c.size = QSizeF(w, h);
    return c;
}

// The type doubles as the id, so two zones of one type share an id. The colour is left unset,
// which makes the type's own default colour apply until a test assigns one.
GeofenceZone zone(const char* type, QList<GeoPoint> polygon, bool enabled = true) {
    GeofenceZone z;
    z.id = type;
    z.type = type;
    z.polygon = std::move(polygon);
    z.enabled = enabled;
    return z;
}

// Corners run round the outline, south-west first, so the first two alone are just the southern
// edge. At zoom 17 the zone is about 186 pixels wide and 248 high.
const QList<GeoPoint> kHome{
    {47.5140, 19.0770}, {47.5140, 19.0790}, {47.5158, 19.0790}, {47.5158, 19.0770}};

}  // namespace

TEST(MapCameraTest, APointAndItsCoordinateRoundTripAtAnyZoomAndRotation) {
    struct Case {
        double zoom, rotation;
        QPointF point;
    };
    const Case cases[] = {{17, 0, {0, 0}},      {17, 0, {399, 299}},  {3.5, 0, {10, 250}},
                          {21.3, 45, {50, 80}}, {12, 270, {380, 20}}, {1, 180, {200, 150}}};
    for (const auto& c : cases) {
        MapCamera cam = camera();
        cam.zoom = c.zoom;
        cam.rotation = c.rotation;
        // An error shared by both directions would cancel out here, which is why the checks after
        // the loop also pin where the centre and north end up.
        const QPointF back = cam.pointAt(cam.coordinateAt(c.point));
        EXPECT_NEAR(back.x(), c.point.x(), 1e-6) << c.zoom << " " << c.rotation;
        EXPECT_NEAR(back.y(), c.point.y(), 1e-6) << c.zoom << " " << c.rotation;
    }
    // The centre sits in the middle; north is up without rotation and to the
    // left when the map is turned a quarter clockwise.
    MapCamera cam = camera();
    EXPECT_EQ(cam.pointAt(cam.center), QPointF(200, 150));
    // With 256-pixel tiles, 0.001 degrees of latitude here is about 138 pixels at zoom 17. North
    // therefore lands near y = 12 unrotated and near x = 62 after the quarter turn, inside the
    // view both times.
    const GeoPoint north{cam.center.lat + 0.001, cam.center.lng};
    EXPECT_LT(cam.pointAt(north).y(), 150);
    cam.rotation = 90;
    EXPECT_LT(cam.pointAt(north).x(), 200);
    EXPECT_NEAR(cam.pointAt(north).y(), 150, 1e-6);
}

TEST(MapCameraTest, ZoomAndRotationKeepTheAnchorAndLimitsHold) {
    MapCamera cam = camera();
    const QPointF anchor(300, 60);
    // The coordinate has to be taken before the camera changes: it is the reference that must
    // still lie under the anchor after zooming and turning.
    const GeoPoint held = cam.coordinateAt(anchor);
    cam.zoomAround(anchor, 18.7);
    EXPECT_DOUBLE_EQ(cam.zoom, 18.7);
    EXPECT_NEAR(cam.pointAt(held).x(), anchor.x(), 1e-6);
    EXPECT_NEAR(cam.pointAt(held).y(), anchor.y(), 1e-6);
    // Starting from zero, minus 30 is stored as its positive equivalent, 330.
    cam.rotateAround(anchor, -30);
    EXPECT_DOUBLE_EQ(cam.rotation, 330);
    EXPECT_NEAR(cam.pointAt(held).x(), anchor.x(), 1e-6);
    // Limits are applied when zoomAround runs, so they are set before the call: 25 is cut to 20
    // and, further down, 0 is raised to 3.
    cam.maxZoom = 20;
    cam.zoomAround(anchor, 25);
    EXPECT_DOUBLE_EQ(cam.zoom, 20);
    cam.minZoom = 3;
    cam.zoomAround(anchor, 0);
    EXPECT_DOUBLE_EQ(cam.zoom, 3);
    // Dragging by a vector moves the content with it.
    MapCamera pan = camera();
    // The coordinate under (100, 100) should follow the drag to (140, 75), so the centre itself
    // has to move the opposite way.
    const GeoPoint under = pan.coordinateAt({100, 100});
    pan.panBy({40, -25});
    EXPECT_NEAR(pan.pointAt(under).x(), 140, 1e-6);
    EXPECT_NEAR(pan.pointAt(under).y(), 75, 1e-6);
}

TEST(MapCameraTest, TileRangeCoversTheViewAndItsBuffer) {
    MapCamera cam = camera(512, 512);
    // World pixels at zoom 3 span 8 tiles of 256. A centre at 1152 with a 512 view covers 896 to
    // 1408, that is tiles 3.5 to 5.5, hence 3 to 5 with both ends included.
    cam.center = MapCamera::worldCoordinate({1024 + 128, 1024 + 128}, 3);
    cam.zoom = 3;
    EXPECT_EQ(cam.tileRange(3), QRect(QPoint(3, 3), QPoint(5, 5)));
    // The buffer widens the range on every side: 3 to 5 becomes 1 to 7, still within the rows 0 to
    // 7 of this zoom.
    EXPECT_EQ(cam.tileRange(3, 2), QRect(QPoint(1, 1), QPoint(7, 7)));
    // Rows stop at the world's edge; columns may wrap.
    cam.center = MapCamera::worldCoordinate({10, 10}, 3);
    // The view starts at 10 - 256 = -246, in column -1, and the buffer takes it to -2. The rows
    // would begin there too but are cut to 0.
    const QRect edge = cam.tileRange(3, 1);
    EXPECT_EQ(edge.top(), 0);
    EXPECT_LT(edge.left(), 0);
    // A turned view needs more tiles than a straight one.
    cam.center = MapCamera::worldCoordinate({1024, 1024}, 3);
    const int straight = cam.tileRange(3).width() * cam.tileRange(3).height();
    // Turned by 45 degrees, the corners reach 362 pixels from the centre instead of 256 along each
    // axis, so the range grows to tiles 2 to 5, which is 16 tiles.
    cam.rotation = 45;
    EXPECT_GT(cam.tileRange(3).width() * cam.tileRange(3).height(), straight);
}

TEST(MapTilesTest, FittingPoints) {
    const MapCamera cam = camera();
    EXPECT_FALSE(fitMapToPoints(cam, {}, 36));
    const auto one = fitMapToPoints(cam, {{47.5, 19.1}}, 36);
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, (MapCameraFit{{47.5, 19.1}, 18}));
    // A single point has no extent to fit, so the last argument sets its zoom, even below the
    // lower limit of 18 given before it.
    EXPECT_EQ(fitMapToPoints(cam, {{47.5, 19.1}}, 36, 18, 15)->zoom, 15);

    // Two points 5 km apart with a lower limit of 17: zoom 17, between them.
    const GeoPoint a{47.50, 19.00}, b{47.50, 19.0664};
    // At zoom 17 the points are about 6190 pixels apart while the padding leaves 328, so a true
    // fit would be near zoom 12.8. The limit wins and both points fall outside the view.
    const auto far = fitMapToPoints(cam, {a, b}, 36, 17);
    ASSERT_TRUE(far);
    EXPECT_DOUBLE_EQ(far->zoom, 17);
    EXPECT_NEAR(far->center.lng, 19.0332, 1e-9);
    // Without the limit the two land inside the padding.
    const auto both = fitMapToPoints(cam, {a, b}, 36, 1);
    MapCamera fitted = cam;
    fitted.center = both->center;
    fitted.zoom = both->zoom;
    EXPECT_NEAR(fitted.pointAt(a).x(), 36, 1e-6);
    EXPECT_NEAR(fitted.pointAt(b).x(), 400 - 36, 1e-6);
    // Points on one spot: the highest zoom, 22.
    EXPECT_DOUBLE_EQ(fitMapToPoints(cam, {a, a}, 36, 1)->zoom, 22);
}

// Twice the padding of 36 is 72, so these views have no room left on at least one axis: 60 - 72 =
// -12, 72 - 72 = 0. Zoom is logarithmic in the available room, so using such a value directly
// would give no finite number. The points must then stay inside the view itself, though not inside
// the padding.
TEST(MapTilesTest, AViewSmallerThanItsPaddingStillFitsThePoints) {
    const GeoPoint a{47.50, 19.00}, b{47.51, 19.01};
    struct Case {
        double w, h;
    };
    for (const Case c : {Case{60, 60}, Case{72, 500}, Case{500, 40}, Case{1, 1}}) {
        const MapCamera cam = camera(c.w, c.h);
        const auto fit = fitMapToPoints(cam, {a, b}, 36, 1);
        ASSERT_TRUE(fit);
        ASSERT_TRUE(std::isfinite(fit->zoom)) << c.w << "x" << c.h;
        MapCamera fitted = cam;
        fitted.center = fit->center;
        fitted.zoom = fit->zoom;
        for (const GeoPoint p : {a, b}) {
            const QPointF at = fitted.pointAt(p);
            EXPECT_GE(at.x(), -1e-6) << c.w << "x" << c.h;
            EXPECT_LE(at.x(), c.w + 1e-6) << c.w << "x" << c.h;
            EXPECT_GE(at.y(), -1e-6) << c.w << "x" << c.h;
            EXPECT_LE(at.y(), c.h + 1e-6) << c.w << "x" << c.h;
        }
    }
}

TEST(MapTilesTest, TrackingViewFramesTheHomeZoneOrTheCats) {
    const MapCamera cam = camera();
    const QList<GeofenceZone> zones{zone("safe", kHome)};
    const GeoPoint inA{47.5145, 19.0775}, inB{47.5150, 19.0780}, out{47.5300, 19.0900};
    const auto home = fitMapToPoints(cam, kHome, 36, 17, 18);
    // Both cats are inside the zone, so the zone is framed. One cat outside, as in the next call,
    // switches the frame to the cats alone.
    EXPECT_EQ(fitMapToTrackingView(cam, zones, {inA, inB}), home);
    EXPECT_EQ(fitMapToTrackingView(cam, zones, {inA, out}),
              fitMapToPoints(cam, {inA, out}, 36, 17));
    // No cats: the zone; no zone either: the default centre at 17.
    EXPECT_EQ(fitMapToTrackingView(cam, zones, {}), fitMapToPoints(cam, kHome, 36, 17));
    EXPECT_EQ(fitMapToTrackingView(cam, {}, {}), (MapCameraFit{kittenMapDefaultCenter(), 17}));
    // A disabled zone, or one of two points, is no home zone.
    EXPECT_EQ(zoomMapToKittenHome(cam, {zone("safe", kHome, false)}).zoom, 17);
    EXPECT_EQ(zoomMapToKittenHome(cam, {zone("safe", kHome, false)}).center,
              kittenMapDefaultCenter());
    EXPECT_EQ(zoomMapToKittenHome(cam, {zone("safe", kHome.mid(0, 2))}).center,
              kittenMapDefaultCenter());
    EXPECT_EQ(zoomMapToKittenHome(cam, zones), *fitMapToPoints(cam, kHome, 36, 17, 17));
}

TEST(MapTilesTest, ZoneColours) {
    struct Case {
        const char* type;
        std::optional<QString> text;
        QRgb expected;
    };
    // Six digits get full opacity, while eight carry alpha first, so 80FF0000 is half-transparent
    // red. Text that yields no colour falls back to the type's default, and an unknown type shares
    // the default of neutral.
    const Case cases[] = {
        {"safe", QStringLiteral("#4CAF50"), 0xFF4CAF50},
        {"safe", QStringLiteral("80FF0000"), 0x80FF0000},
        {"danger", QStringLiteral(""), 0xFFE57373},
        {"danger", QStringLiteral("zz"), 0xFFE57373},
        {"danger", std::nullopt, 0xFFE57373},
        {"safe", std::nullopt, 0xFF81C784},
        {"label", QStringLiteral("#"), 0xFFFFC107},
        {"neutral", std::nullopt, 0xFF90CAF9},
        {"something", QStringLiteral("#12345678901234567890"), 0xFF90CAF9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geofenceZoneColor(c.type, c.text).rgba(), c.expected)
            << c.type << " " << c.text.value_or("none").toStdString();
}

// The second argument picks one group or the other, never both: label zones when true, the rest
// when left out. The disabled danger zone would otherwise make the first list two long.
TEST(MapTilesTest, PolygonLayersSplitLabelZonesAndSkipDisabledOnes) {
    auto label = zone("label", kHome);
    label.color = QStringLiteral("#FF0000");
    const QList<GeofenceZone> zones{zone("safe", kHome), zone("danger", kHome, false), label};
    const auto plain = kittenGeofencePolygonLayer(zones);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].border.rgba(), 0xFF81C784);
    EXPECT_NEAR(plain[0].fill.alphaF(), 0.2, 0.01);
    EXPECT_EQ(plain[0].borderWidth, 2.0);
    const auto labels = kittenGeofencePolygonLayer(zones, true);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].border.rgba(), 0xFFFF0000);
    EXPECT_NEAR(labels[0].fill.alphaF(), 0.24, 0.01);
    EXPECT_EQ(labels[0].borderWidth, 2.5);
}

TEST(MapTilesTest, SmoothingPassesThroughEveryPoint) {
    EXPECT_TRUE(smoothGpsPath({}).isEmpty());
    const QList<GeoPoint> two{{1, 2}, {3, 4}};
    // One or two points come back unchanged, as there is no bend to smooth.
    EXPECT_EQ(smoothGpsPath(two.mid(0, 1)), two.mid(0, 1));
    EXPECT_EQ(smoothGpsPath(two), two);
    const QList<GeoPoint> three{{0, 0}, {1, 2}, {3, 1}};
    const auto smooth = smoothGpsPath(three);
    // Each segment contributes 6 steps and the last point closes the list: 2 * 6 + 1 = 13, which
    // puts the originals at 0, 6 and 12. Index 3 is the middle of the first segment, where a
    // Catmull-Rom curve gives latitude (-0 + 9 * 0 + 9 * 1 - 3) / 16 = 0.375.
    ASSERT_EQ(smooth.size(), 13);
    EXPECT_EQ(smooth[0], three[0]);
    EXPECT_EQ(smooth[6], three[1]);
    EXPECT_EQ(smooth[12], three[2]);
    // Halfway along the first segment, with the first point doubled as P0.
    EXPECT_NEAR(smooth[3].lat, 0.375, 1e-12);
    // Repeated points are not merged: 4 segments * 6 + 1 = 25.
    EXPECT_EQ(smoothGpsPath(QList<GeoPoint>(5, {1, 1})).size(), 25);
}

TEST(MapTilesTest, LayersFollowTheirSettingsAndTheCacheKeepsThem) {
    // Prefs is shared by the whole process and read when a layer is built, so the values go in
    // before the calls and are removed again before the default host is tested.
    Prefs::instance().setString(kKittenStreetTileHostKey, "http://127.0.0.1:9/");
    Prefs::instance().setString(kKittenGardenTileBoundsKey, "47.1,19.1,47.2,19.2");
    const auto street = kittenTileLayer(true, KittenMapStyle::standard);
    EXPECT_EQ(street.key, "kitten-map-standard");
    // Zoom 3 has 8 columns, so column 9 wraps to 1. The host's trailing slash must not become a
    // double one.
    EXPECT_EQ(street.tileUrl(street.urlTemplate, 3, 9, 2),
              "http://127.0.0.1:9/rastertiles/voyager/3/1/2@2x.png");
    const auto satellite = kittenTileLayer(false, KittenMapStyle::satellite);
    // This service puts the row before the column, so x 5 and y 6 end up as 6/5.
    EXPECT_TRUE(satellite.tileUrl(satellite.urlTemplate, 4, 5, 6)
                    .endsWith("/World_Imagery/MapServer/tile/4/6/5"));
    EXPECT_EQ(satellite.fallbackTemplate, satellite.urlTemplate);
    EXPECT_EQ(satellite.maxNativeZoom, 18);
    const auto garden = kittenGardenTileLayer("http://h:1/");
    EXPECT_EQ(garden.tileUrl(garden.urlTemplate, 15, 1, 2), "http://h:1/garden_tiles/15/1/2.png");
    EXPECT_EQ(garden.bounds, (GeoBounds{{47.1, 19.1}, {47.2, 19.2}}));
    EXPECT_EQ(garden.minZoom, 15);
    // A bounds text that is no rectangle gives the built-in one.
    Prefs::instance().setString(kKittenGardenTileBoundsKey, "47.2,19.1,47.1,19.2");
    // The southern latitude 47.2 lies above the northern 47.1, so the text is rejected as a whole.
    EXPECT_EQ(kittenGardenTileBounds(), kKittenGardenTileBounds);
    Prefs::instance().remove(kKittenGardenTileBoundsKey);
    Prefs::instance().remove(kKittenStreetTileHostKey);
    // The default street host fills its subdomains in turn.
    const auto cdn = kittenTileLayer(false, KittenMapStyle::standard);
    EXPECT_EQ(cdn.tileUrl(cdn.urlTemplate, 2, 1, 0),
              "https://b.basemaps.cartocdn.com/rastertiles/voyager/2/1/0.png");

    KittenMapLayerCache cache;
    // The key is copied out, so it keeps the first style's value after the cache moves on to
    // satellite.
    const QString key = cache.base(false, KittenMapStyle::standard).key;
    cache.base(false, KittenMapStyle::standard);
    EXPECT_EQ(cache.baseBuilds(), 1);
    EXPECT_EQ(cache.base(false, KittenMapStyle::satellite).key, "kitten-map-satellite");
    EXPECT_EQ(cache.baseBuilds(), 2);
    EXPECT_NE(key, "kitten-map-satellite");
    const auto* gardenLayer = &cache.garden("http://a");
    // The same object comes back although the host differs, so a new host does not replace a
    // garden layer already held.
    EXPECT_EQ(&cache.garden("http://b"), gardenLayer);
}
