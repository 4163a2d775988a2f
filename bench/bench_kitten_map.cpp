// The pet map as a hand moves it: a full-window map (1280 x 800) over tiles
// it already holds, with four cats' live traces running, panned and zoomed
// one step per frame; then the tile memory after a long pan across many
// tiles. Then four live cats moving at every 3 s refresh (their pins and
// trails redrawn each time), and the memory of four trails at their cap. Tiles come from a local
// file (every tile the same picture), so the network costs nothing and the frames are the map's
// own.

#include "bench_support.h"
#include "core/location/kitten_live_tracking.h"
#include "widgets/location/tile_map_item.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

const QByteArray kScene = R"(
import QtQuick
import Quillo

TileMapItem {
    id: tileMap
    Repeater {
        model: 4
        delegate: TileMapMarker {
            required property int index
            map: tileMap
            lat: 47.5149 + 0.0004 * (index % 2)
            lng: 19.0779 + 0.0005 * Math.floor(index / 2)
            anchorY: 78 / 92
            width: 76
            height: 92
            KittenMapMarker {
                pet: ({ id: "p" + index, name: "Cat", initial: "C", photo: "", live: true,
                        badge: "", emoji: "" })
            }
        }
    }
}
)";

// Four live cats whose pins follow `cats` ({lat, lng} each).
const QByteArray kLiveCatsScene = R"(
import QtQuick
import Quillo

TileMapItem {
    id: tileMap
    property var cats: []
    Repeater {
        model: 4
        delegate: TileMapMarker {
            required property int index
            readonly property var cat: tileMap.cats[index]
            map: tileMap
            lat: cat ? cat.lat : 0
            lng: cat ? cat.lng : 0
            anchorY: 78 / 92
            width: 76
            height: 92
            KittenMapMarker {
                pet: ({ id: "p" + index, name: "Cat", initial: "C", photo: "", live: true,
                        badge: "", emoji: "" })
            }
        }
    }
}
)";

struct Scene {
    QTemporaryDir dir;
    QQmlEngine engine;
    std::unique_ptr<QQuickView> view;
    TileMapItem* map = nullptr;
    int frames = 0;

    bool open(const QByteArray& qml = kScene) {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(QColor(0xf2, 0xef, 0xe6));
        QPainter(&tile).drawRect(0, 0, 255, 255);
        if (!tile.save(dir.filePath("tile.png"))) return false;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        view = std::make_unique<QQuickView>(&engine, nullptr);
        view->resize(1280, 800);
        QQmlComponent component(&engine);
        component.setData(qml, QUrl("qrc:/bench/KittenMap.qml"));
        map = qobject_cast<TileMapItem*>(component.create());
        if (!map) return false;
        map->setParentItem(view->contentItem());
        map->setSize(QSizeF(1280, 800));
        RasterTileLayerSpec spec;
        spec.key = QStringLiteral("bench");
        // Every tile is the same file; the fragment keeps the addresses apart.
        spec.urlTemplate = QUrl::fromLocalFile(dir.filePath("tile.png")).toString() +
                           QStringLiteral("#{z}/{x}/{y}");
        spec.debounceMs = 0;
        map->setRasterLayers({spec});
        map->moveTo(47.5149, 19.0779, 17);
        QObject::connect(view.get(), &QQuickWindow::frameSwapped, view.get(), [this] { ++frames; });
        view->show();
        return waitUntil([&] { return map->heldTiles("bench") >= 20 && map->drawnTiles() >= 20; });
    }
    // One step of the camera and the frame that shows it, in milliseconds.
    double frame(const std::function<void()>& step) {
        QElapsedTimer clock;
        clock.start();
        frames = 0;
        step();
        if (!waitUntil([&] { return frames > 0; }, 10000, 0)) return -1;
        return clock.nsecsElapsed() / 1e6;
    }
};

void BM_KittenMapPanAndZoomFrames(benchmark::State& state) {
    Scene scene;
    if (!scene.open()) {
        state.SkipWithError("the map never showed its tiles");
        return;
    }
    std::vector<double> pan, zoom;
    for (auto _ : state) {
        pan.clear();
        zoom.clear();
        for (int i = 0; i < 120; ++i) {
            // Back and forth within the held tiles.
            const double dx = (i / 30) % 2 == 0 ? 4 : -4;
            pan.push_back(scene.frame([&] {
                MapCamera camera = scene.map->camera();
                camera.panBy({dx, 2 * (dx > 0 ? 1 : -1)});
                scene.map->setCamera(camera);
            }));
        }
        for (int i = 0; i < 120; ++i) {
            const double dz = (i / 30) % 2 == 0 ? 0.01 : -0.01;
            zoom.push_back(scene.frame([&] { scene.map->setZoom(scene.map->zoom() + dz); }));
        }
    }
    state.counters["pan_frame_median_ms"] = percentile(pan, 0.5);
    state.counters["pan_frame_p95_ms"] = percentile(pan, 0.95);
    state.counters["zoom_frame_median_ms"] = percentile(zoom, 0.5);
    state.counters["zoom_frame_p95_ms"] = percentile(zoom, 0.95);
    state.counters["tiles_drawn"] = scene.map->drawnTiles();
}
BENCHMARK(BM_KittenMapPanAndZoomFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// A long pan eastwards across 400 tile columns, resting after every screen
// so that tiles load: the map keeps only what its view and buffers need.
void BM_KittenMapTileMemoryAfterLongPan(benchmark::State& state) {
    Scene scene;
    if (!scene.open()) {
        state.SkipWithError("the map never showed its tiles");
        return;
    }
    const double startMb = residentMb();
    int held = 0, maxHeld = 0;
    for (auto _ : state) {
        for (int screen = 0; screen < 80; ++screen) {
            MapCamera camera = scene.map->camera();
            camera.panBy({-1280, 0});
            scene.map->setCamera(camera);
            waitUntil([&] {
                const QStringList wanted = scene.map->wantedUrls("bench");
                for (const QString& url : wanted)
                    if (!scene.map->requestedUrls().contains(url)) return false;
                return true;
            });
            held = scene.map->heldTiles("bench");
            maxHeld = std::max(maxHeld, held);
        }
    }
    state.counters["tiles_requested"] = scene.map->requestedUrls().size();
    state.counters["tiles_held_at_end"] = held;
    state.counters["tiles_held_max"] = maxHeld;
    state.counters["rss_start_mb"] = startMb;
    state.counters["rss_after_pan_mb"] = residentMb();
}
BENCHMARK(BM_KittenMapTileMemoryAfterLongPan)->Iterations(1)->Unit(benchmark::kMillisecond);

// Where cat `cat` is after `tick` refreshes: each walks its own slow circle,
// a few metres per 3 s, so every refresh adds a trail point.
GeoPoint benchCatAt(int cat, int tick) {
    const double angle = tick * 0.05 + cat * 1.5;
    const double radius = 0.0006 + 0.0002 * cat;
    return {47.5149 + radius * std::sin(angle), 19.0779 + 1.4 * radius * std::cos(angle)};
}

// Moves the pins and draws the trails as the live map does after a refresh.
void benchShowCats(TileMapItem* map, const QList<QList<GeoPoint>>& trails, int tick) {
    QVariantList cats;
    QList<MapPolyline> lines;
    for (int cat = 0; cat < 4; ++cat) {
        const GeoPoint at = benchCatAt(cat, tick);
        cats.append(QVariantMap{{QStringLiteral("lat"), at.lat}, {QStringLiteral("lng"), at.lng}});
        lines.append(MapPolyline{trails[cat], QColor(0xFF7C4DFF), 4, QColor(0xFFFFFFFF), 1.5});
    }
    map->setProperty("cats", cats);
    map->setPolylines(lines);
}

// Four live cats, each moving at every 3 s refresh: the frame that shows a
// refresh (pins moved, trails one point longer), over ten minutes of them.
void BM_KittenMapFourLiveCatsEvery3s(benchmark::State& state) {
    Scene scene;
    if (!scene.open(kLiveCatsScene)) {
        state.SkipWithError("the map never showed its tiles");
        return;
    }
    scene.map->setZoom(16);
    QList<QList<GeoPoint>> trails(4);
    std::vector<double> ticks;
    const int refreshes = 10 * 60 * 1000 / KittenLiveTracking::kLiveRefreshMs;
    for (auto _ : state) {
        ticks.clear();
        for (int tick = 0; tick < refreshes; ++tick) {
            for (int cat = 0; cat < 4; ++cat)
                KittenLiveTracking::appendTrailPoint(trails[cat], benchCatAt(cat, tick));
            ticks.push_back(scene.frame([&] { benchShowCats(scene.map, trails, tick); }));
        }
    }
    state.counters["refresh_frame_median_ms"] = percentile(ticks, 0.5);
    state.counters["refresh_frame_p95_ms"] = percentile(ticks, 0.95);
    state.counters["refresh_frame_max_ms"] = *std::max_element(ticks.begin(), ticks.end());
    state.counters["trail_points_per_cat"] = trails[0].size();
}
BENCHMARK(BM_KittenMapFourLiveCatsEvery3s)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every trail at its cap: the memory the four trails and their drawn lines
// take, and a refresh and a pan step with all of them on the map.
void BM_KittenMapTrailsAtTheirCap(benchmark::State& state) {
    Scene scene;
    if (!scene.open(kLiveCatsScene)) {
        state.SkipWithError("the map never showed its tiles");
        return;
    }
    scene.map->setZoom(16);
    benchShowCats(scene.map, QList<QList<GeoPoint>>(4), 0);
    scene.frame([] {});
    const double startMb = residentMb();
    QList<QList<GeoPoint>> trails(4);
    int tick = 0;
    // Past the cap, so the oldest points are dropped as the live map does.
    while (tick < KittenLiveTracking::kTrailCap + 100) {
        for (int cat = 0; cat < 4; ++cat)
            KittenLiveTracking::appendTrailPoint(trails[cat], benchCatAt(cat, tick));
        ++tick;
    }
    std::vector<double> refresh, pan;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i, ++tick) {
            for (int cat = 0; cat < 4; ++cat)
                KittenLiveTracking::appendTrailPoint(trails[cat], benchCatAt(cat, tick));
            refresh.push_back(scene.frame([&] { benchShowCats(scene.map, trails, tick); }));
        }
        for (int i = 0; i < 60; ++i) {
            const double dx = (i / 15) % 2 == 0 ? 4 : -4;
            pan.push_back(scene.frame([&] {
                MapCamera camera = scene.map->camera();
                camera.panBy({dx, 0});
                scene.map->setCamera(camera);
            }));
        }
    }
    int points = 0;
    for (const auto& trail : trails) points += trail.size();
    state.counters["trail_points_total"] = points;
    state.counters["rss_before_trails_mb"] = startMb;
    state.counters["rss_with_trails_mb"] = residentMb();
    state.counters["refresh_frame_median_ms"] = percentile(refresh, 0.5);
    state.counters["refresh_frame_p95_ms"] = percentile(refresh, 0.95);
    state.counters["pan_frame_median_ms"] = percentile(pan, 0.5);
    state.counters["pan_frame_p95_ms"] = percentile(pan, 0.95);
}
BENCHMARK(BM_KittenMapTrailsAtTheirCap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
