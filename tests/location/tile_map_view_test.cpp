// The tile map against the dev server's tile origins: gestures move the
// camera (drag, wheel, a synthesised two-finger pinch and turn, double
// click, per-gesture switches, a tap's coordinate); tiles are asked only once
// the camera rests, past their native zoom they are scaled up, a failed
// tile is asked once more from the fallback, a tile that is no picture stays
// empty, the garden is asked only inside its bounds and from its lowest
// zoom, a rebuild asks for no tile it holds, and no request carries a token
// or a cookie. Runs offscreen and again in a real X window.
#include "core/location/map_tiles.h"
#include "widgets/location/tile_map_item.h"

#include "dev_server_view_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointingDevice>
#include <QSet>
#include <QSignalSpy>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kWaitMs = 20000;
const GeoPoint kGarden{47.5149, 19.0779};

class TileMapViewTest : public DevServerViewTest {
protected:
    // A request still on its way when the map goes would reach the server
    // after the next test's reset: counted among that test's requests, or
    // taking a fault that test set for itself. The test ends once every
    // request of its map has its answer.
    void TearDown() override {
        if (map) EXPECT_TRUE(QTest::qWaitFor([&] { return !map->tilesPending(); }, kWaitMs));
        DevServerViewTest::TearDown();
    }
    TileMapItem* showMap(double zoom = 17, GeoPoint at = kGarden) {
        showText(
            QByteArrayLiteral("import QtQuick\nimport Quillo\n"
                              "TileMapItem { objectName: \"map\" }"));
        map = qobject_cast<TileMapItem*>(root);
        if (!map) return nullptr;
        view->resize(512, 384);
        map->setSize(QSizeF(512, 384));
        map->moveTo(at.lat, at.lng, zoom);
        checks = std::make_unique<QSignalSpy>(map, &TileMapItem::tilesChecked);
        return map;
    }
    QString origin2() const { return server->origin2Url().toString(); }
    RasterTileLayerSpec street(int debounceMs = 150) const {
        RasterTileLayerSpec spec;
        spec.key = QStringLiteral("street");
        spec.urlTemplate = origin2() + "/rastertiles/voyager/{z}/{x}/{y}{r}.png";
        spec.maxNativeZoom = 20;
        spec.panBuffer = 0;
        spec.keepBuffer = 0;
        spec.debounceMs = debounceMs;
        return spec;
    }
    RasterTileLayerSpec imagery() const {
        RasterTileLayerSpec spec;
        spec.key = QStringLiteral("imagery");
        spec.urlTemplate =
            origin2() + "/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}";
        spec.fallbackTemplate = spec.urlTemplate;
        spec.maxNativeZoom = 18;
        spec.panBuffer = 0;
        return spec;
    }
    QStringList origin2Paths() {
        QStringList out;
        for (const QJsonValue& r : server->origin2Requests())
            out.append(r.toObject().value("path").toString());
        return out;
    }
    // Every wanted tile of the layer has come (loaded or given up).
    bool tilesSettled(const QString& key) {
        return QTest::qWaitFor(
            [&] {
                const QStringList wanted = map->wantedUrls(key);
                if (wanted.isEmpty()) return false;
                for (const QString& url : wanted)
                    if (!map->requestedUrls().contains(url)) return false;
                return map->heldTiles(key) > 0;
            },
            kWaitMs);
    }
    bool waitForRequests(int count) {
        return QTest::qWaitFor([&] { return origin2Paths().size() >= count; }, kWaitMs);
    }
    // How often the layer's debounce ran out and it asked for what it lacked.
    int checksOf(const QString& key) const {
        int n = 0;
        for (const auto& args : *checks) n += args[0].toString() == key;
        return n;
    }
    bool checkedMoreThan(const QString& key, int count) {
        return QTest::qWaitFor([&] { return checksOf(key) > count; }, kWaitMs);
    }
    void wheel(QPointF at, int angle) {
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
    }
    void drag(QPoint from, QPoint to, int steps = 8) {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(view.get(), from + (to - from) * i / steps);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, to);
    }

    TileMapItem* map = nullptr;
    std::unique_ptr<QSignalSpy> checks;
};

}  // namespace

TEST_F(TileMapViewTest, TilesAreAskedOnlyOnceTheCameraRests) {
    ASSERT_TRUE(showMap());
    map->setRasterLayers({street(1500)});
    ASSERT_TRUE(tilesSettled("street"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->drawnTiles() > 0; }, kWaitMs));
    const int before = map->requestedUrls().size();

    // A drag across two tiles: nothing is asked while the map moves.
    const GeoPoint under = map->camera().coordinateAt({100, 100});
    drag({100, 100}, {400, 300});
    EXPECT_EQ(map->requestedUrls().size(), before);
    EXPECT_NEAR(map->camera().pointAt(under).x(), 400, 1.5);
    EXPECT_NEAR(map->camera().pointAt(under).y(), 300, 1.5);
    // Once it rests the new tiles come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->requestedUrls().size() > before; }, kWaitMs));
    ASSERT_TRUE(tilesSettled("street"));
    // Each tile was asked once.
    const QStringList asked = map->requestedUrls();
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()).size(), asked.size());
}

TEST_F(TileMapViewTest, WheelPinchTurnAndDoubleClickMoveTheCamera) {
    ASSERT_TRUE(showMap(16));
    // The wheel: half a level per notch, around the pointer.
    const QPointF at(120, 90);
    const GeoPoint under = map->camera().coordinateAt(at);
    wheel(at, 240);
    EXPECT_NEAR(map->zoom(), 17, 1e-9);
    EXPECT_NEAR(map->camera().pointAt(under).x(), at.x(), 1e-6);
    wheel(at, -120);
    EXPECT_NEAR(map->zoom(), 16.5, 1e-9);

    // A double click zooms in a level.
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(256, 192));
    EXPECT_NEAR(map->zoom(), 17.5, 1e-9);

    // Two fingers spread to twice their distance and turn a quarter.
    QPointingDevice* touch = QTest::createTouchDevice();
    const double zoom = map->zoom();
    QTest::touchEvent(view.get(), touch).press(0, {206, 192}).press(1, {306, 192});
    QTest::touchEvent(view.get(), touch).move(0, {206, 142}).move(1, {306, 242});
    QTest::touchEvent(view.get(), touch).move(0, {256, 92}).move(1, {256, 292});
    QTest::touchEvent(view.get(), touch).release(0, {256, 92}).release(1, {256, 292});
    EXPECT_NEAR(map->zoom(), zoom + 1, 1e-6);
    EXPECT_NEAR(map->bearing(), 270, 1e-6);
}

TEST_F(TileMapViewTest, SwitchedOffGesturesLeaveTheCameraAndATapGivesItsCoordinate) {
    ASSERT_TRUE(showMap());
    map->setProperty("panEnabled", false);
    map->setProperty("wheelEnabled", false);
    map->setProperty("doubleTapEnabled", false);
    const GeoPoint centre = map->camera().center;
    drag({100, 100}, {300, 200});
    wheel({100, 100}, 240);
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, QPoint(256, 192));
    EXPECT_EQ(map->camera().center, centre);
    EXPECT_EQ(map->zoom(), 17);

    QSignalSpy taps(map, &TileMapItem::tapped);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(50, 60));
    ASSERT_GE(taps.size(), 1);
    const GeoPoint expected = map->camera().coordinateAt({50, 60});
    EXPECT_NEAR(taps.last()[0].toDouble(), expected.lat, 1e-9);
    EXPECT_NEAR(taps.last()[1].toDouble(), expected.lng, 1e-9);
}

TEST_F(TileMapViewTest, PastItsNativeZoomALayerScalesUpItsHighestTiles) {
    ASSERT_TRUE(showMap(19.6));
    auto spec = imagery();
    map->setRasterLayers({spec});
    ASSERT_TRUE(tilesSettled("imagery"));
    for (const QString& url : map->requestedUrls())
        EXPECT_TRUE(url.contains("/tile/18/")) << url.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->drawnTiles() > 0; }, kWaitMs));
    // At 19.6 a tile of zoom 18 is about three times its size: few cover the view.
    EXPECT_LE(map->drawnTiles(), 4);
}

TEST_F(TileMapViewTest, AFailedTileIsAskedOnceMoreFromTheFallbackAndNoPictureStaysEmpty) {
    ASSERT_TRUE(showMap(18));
    auto spec = imagery();
    MapCamera cam = map->camera();
    // The tile under the centre fails once, the next one twice, a third is no picture.
    const QPointF w = MapCamera::worldPoint(cam.center, 18) / 256;
    const int x = int(w.x()), y = int(w.y());
    const auto path = [&](int dx) {
        return QStringLiteral("/ArcGIS/rest/services/World_Imagery/MapServer/tile/18/%1/%2")
            .arg(y)
            .arg(x + dx);
    };
    server->control("tile-faults", {{"fail", QJsonArray{path(0)}}, {"count", 1}});
    server->control("tile-faults", {{"fail", QJsonArray{path(1)}}, {"count", 2}});
    server->control("tile-faults", {{"garbage", QJsonArray{path(-1)}}});
    map->setRasterLayers({spec});
    ASSERT_TRUE(tilesSettled("imagery"));
    const int wanted = map->wantedUrls("imagery").size();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return origin2Paths().size() == wanted + 2 && map->heldTiles("imagery") == wanted - 2;
        },
        kWaitMs))
        << origin2Paths().join(' ').toStdString();
    const QStringList paths = origin2Paths();
    EXPECT_EQ(paths.count(path(0)), 2);
    EXPECT_EQ(paths.count(path(1)), 2);
    EXPECT_EQ(paths.count(path(-1)), 1);
}

TEST_F(TileMapViewTest, TheGardenIsAskedFromItsLowestZoomAndOnlyInsideItsBounds) {
    ASSERT_TRUE(showMap(14.6));
    const auto garden = kittenGardenTileLayer(server->baseUrl().toString());
    map->setRasterLayers({street(), garden});
    ASSERT_TRUE(tilesSettled("street"));
    const auto gardenPaths = [&] {
        QStringList out;
        for (const QJsonValue& r :
             server->control("garden-tile-requests").value("requests").toArray())
            out.append(r.toObject().value("path").toString());
        return out;
    };
    ASSERT_TRUE(checkedMoreThan(garden.key, 0));
    EXPECT_TRUE(map->wantedUrls(garden.key).isEmpty());
    EXPECT_TRUE(gardenPaths().isEmpty()) << gardenPaths().join(' ').toStdString();
    map->moveTo(kGarden.lat, kGarden.lng, 18);
    ASSERT_TRUE(tilesSettled(garden.key));
    // Every tile the layer wants reaches the server (the map has asked for
    // them; the requests may still be on their way).
    QStringList wantedPaths;
    for (const QString& url : map->wantedUrls(garden.key)) wantedPaths << QUrl(url).path();
    ASSERT_FALSE(wantedPaths.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList now = gardenPaths();
            return std::all_of(wantedPaths.begin(), wantedPaths.end(),
                               [&](const QString& p) { return now.contains(p); });
        },
        kWaitMs))
        << wantedPaths.join(' ').toStdString();
    const QStringList asked = gardenPaths();
    for (const QString& p : asked) {
        const QStringList parts = p.split('/');
        ASSERT_EQ(parts.size(), 5) << p.toStdString();
        const int z = parts[2].toInt(), x = parts[3].toInt(), y = parts[4].chopped(4).toInt();
        EXPECT_GE(z, 15);
        const GeoPoint nw = MapCamera::worldCoordinate({x * 256.0, y * 256.0}, z);
        const GeoPoint se = MapCamera::worldCoordinate({(x + 1) * 256.0, (y + 1) * 256.0}, z);
        const GeoBounds b = *garden.bounds;
        EXPECT_TRUE(nw.lat > b.southWest.lat && se.lat < b.northEast.lat &&
                    se.lng > b.southWest.lng && nw.lng < b.northEast.lng)
            << p.toStdString();
    }
}

TEST_F(TileMapViewTest, ARebuildAsksForNoTileItHoldsAndNoRequestCarriesATokenOrCookie) {
    ASSERT_TRUE(showMap(18));
    const auto garden = kittenGardenTileLayer(server->baseUrl().toString());
    map->setRasterLayers({street(), garden});
    ASSERT_TRUE(tilesSettled("street"));
    ASSERT_TRUE(tilesSettled(garden.key));
    // Every answer in: a slow tile that fails still turns to its fallback
    // address before the count is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !map->tilesPending(); }, kWaitMs));
    const int asked = map->requestedUrls().size();
    const int held = map->heldTiles("street");
    const int streetChecks = checksOf("street"), gardenChecks = checksOf(garden.key);

    // The screen rebuilds its layers (new values, the same keys) and the
    // camera settles again where it was.
    map->setRasterLayers({street(), kittenGardenTileLayer(server->baseUrl().toString())});
    map->moveTo(map->centerLat(), map->centerLng(), 18.0001);
    ASSERT_TRUE(checkedMoreThan("street", streetChecks));
    ASSERT_TRUE(checkedMoreThan(garden.key, gardenChecks));
    EXPECT_EQ(map->requestedUrls().size(), asked);
    EXPECT_EQ(map->heldTiles("street"), held);

    for (const QJsonValue& r : server->origin2Requests()) {
        EXPECT_TRUE(r.toObject().value("authorization").isNull());
        EXPECT_TRUE(r.toObject().value("cookie").isNull());
    }
    for (const QJsonValue& r :
         server->control("garden-tile-requests").value("requests").toArray()) {
        EXPECT_TRUE(r.toObject().value("authorization").isNull());
        EXPECT_TRUE(r.toObject().value("cookie").isNull());
    }
}
