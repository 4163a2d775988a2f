/*
 * Shows a map that can be panned, zoomed and turned, with raster tile layers drawn as scene-graph
 * nodes and shapes left to an overlay item. Setters, commands and gestures change one camera and
 * then call cameraMoved(), which repaints and restarts each layer's debounce timer. When a timer
 * fires, requestTiles() enters the missing tiles in the layer, and the loader's answer later fills
 * those entries and asks for a repaint. updatePaintNode() draws the loaded tiles, or parts of
 * coarser ones, reusing nodes and textures. The variant functions carry layers and shapes to and
 * from QML.
 */
#include "widgets/location/tile_map_item.h"

#include "services/location/map_tile_loader.h"
#include "widgets/location/tile_map_overlay.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNativeGestureEvent>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QSGTransformNode>
#include <QScreen>
#include <QStyleHints>
#include <QtMath>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcTileMap, "quillo.location.map")

namespace {

// The scene-graph side of a map: the turned frame, the tile nodes it
// reuses from frame to frame and the textures of the tiles it shows.
class TileMapNode : public QSGTransformNode {
public:
    // The image nodes are children and go with the tree, but they do not own their textures, so
    // those are deleted here.
    ~TileMapNode() override { qDeleteAll(textures); }
    // Keyed by QImage::cacheKey(), so one picture drawn in several places has one texture.
    QHash<qint64, QSGTexture*> textures;
    QList<QSGImageNode*> images;
};

// Brings a column from a repeated copy of the world back to the real one. The remainder of a
// negative number is negative in C++, hence the second step: at zoom 2, column -1 gives -1, then
// 3, and column 5 gives 1.
int wrapColumn(int x, int z) {
    const int count = 1 << z;
    return ((x % count) + count) % count;
}

// Takes a map with lat and lng, or a list of two numbers with the latitude first. Anything else
// gives a default point rather than an error.
GeoPoint pointFromVariant(const QVariant& value) {
    const QVariantMap m = value.toMap();
    if (!m.isEmpty())
        return {m.value(QStringLiteral("lat")).toDouble(),
                m.value(QStringLiteral("lng")).toDouble()};
    const QVariantList pair = value.toList();
    if (pair.size() == 2) return {pair[0].toDouble(), pair[1].toDouble()};
    return {};
}

QList<GeoPoint> pointsFromVariant(const QVariant& value) {
    QList<GeoPoint> out;
    for (const QVariant& v : value.toList()) out.append(pointFromVariant(v));
    return out;
}

QVariantList pointsToVariant(const QList<GeoPoint>& points) {
    QVariantList out;
    for (const GeoPoint& p : points)
        out.append(QVariantMap{{QStringLiteral("lat"), p.lat}, {QStringLiteral("lng"), p.lng}});
    return out;
}

QColor colorFromVariant(const QVariant& value) {
    // A real QColor is passed on as it is, which keeps its alpha; other values are read as colour
    // text, and text that names no colour gives an invalid QColor.
    if (value.metaType().id() == QMetaType::QColor) return value.value<QColor>();
    return QColor(value.toString());
}

// Enough tiles for any window; a range beyond it means a broken camera.
constexpr int kMaxTilesPerLayer = 1200;

}  // namespace

// Holds no camera of its own: each answer is worked out from the map's camera at the time of the
// call.
TileMapProjection::TileMapProjection(TileMapItem* map) : KittenMapProjection(map), m_map(map) {}

bool TileMapProjection::ready() const {
    return m_map->camera().ready();
}

QPointF TileMapProjection::pointAt(GeoPoint coordinate) const {
    return m_map->camera().pointAt(coordinate);
}

GeoPoint TileMapProjection::coordinateAt(QPointF point) const {
    return m_map->camera().coordinateAt(point);
}

TileMapItem::TileMapItem(QQuickItem* parent)
    : QQuickItem(parent), m_projection(new TileMapProjection(this)) {
    // Without this flag the scene graph never calls updatePaintNode().
    setFlag(ItemHasContents);
    // Tiles at the rim reach beyond the item and would paint over its neighbours.
    setClip(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    m_overlay = new TileMapVectorOverlay(this);
    m_camera.center = {47.5149, 19.0779};
}

TileMapItem::~TileMapItem() {
    *m_alive = false;
}

void TileMapItem::setCamera(const MapCamera& camera) {
    // The view size comes from the item's layout, so the size in the given camera is thrown away
    // and the present one kept.
    const QSizeF size = m_camera.size;
    m_camera = camera;
    m_camera.size = size;
    m_camera.clamp();
    cameraMoved();
}

void TileMapItem::setCenterLat(double v) {
    // The guard compares with the stored value, which clamp() may have altered, so asking again
    // for a value out of range runs the whole change again. The other clamped setters work the
    // same way.
    if (m_camera.center.lat == v) return;
    m_camera.center.lat = v;
    m_camera.clamp();
    cameraMoved();
}

void TileMapItem::setCenterLng(double v) {
    if (m_camera.center.lng == v) return;
    m_camera.center.lng = v;
    m_camera.clamp();
    cameraMoved();
}

void TileMapItem::setZoom(double v) {
    if (m_camera.zoom == v) return;
    m_camera.zoom = v;
    m_camera.clamp();
    cameraMoved();
}

void TileMapItem::setBearing(double v) {
    // fmod keeps the sign, so the result is lifted into 0 to 360: -90 becomes 270 and 450 becomes
    // 90. Bindings may therefore read back another number than they wrote.
    double turned = std::fmod(v, 360.0);
    if (turned < 0) turned += 360.0;
    if (m_camera.rotation == turned) return;
    m_camera.rotation = turned;
    cameraMoved();
}

// Raising the lower limit can push the current zoom up through clamp(), so a new limit counts as a
// camera change.
void TileMapItem::setMinZoom(double v) {
    if (m_camera.minZoom == v) return;
    m_camera.minZoom = v;
    m_camera.clamp();
    cameraMoved();
}

void TileMapItem::setMaxZoom(double v) {
    if (m_camera.maxZoom == v) return;
    m_camera.maxZoom = v;
    m_camera.clamp();
    cameraMoved();
}

// To be called after each change to m_camera. Starting a running timer begins its wait anew, so a
// pan that comes through here on every event sends no tile requests until the camera has been
// still for the layer's debounceMs. The signal goes last, when repaints and timers are already
// set.
void TileMapItem::cameraMoved() {
    m_projection->touch();
    m_overlay->update();
    update();
    // Tiles wait for the camera to rest.
    for (const auto& layer : std::as_const(m_layers)) layer->debounce->start();
    emit cameraChanged();
}

void TileMapItem::setMoving(bool moving) {
    if (m_moving == moving) return;
    m_moving = moving;
    emit movingChanged();
}

void TileMapItem::geometryChange(const QRectF& next, const QRectF& previous) {
    QQuickItem::geometryChange(next, previous);
    m_overlay->setSize(next.size());
    // Moving the item without resizing it leaves the camera alone, since that works in the item's
    // own coordinates.
    if (next.size() == previous.size()) return;
    m_camera.size = next.size();
    cameraMoved();
}

// Layers --------------------------------------------------------------------

void TileMapItem::setRasterLayers(const QList<RasterTileLayerSpec>& specs) {
    // A layer whose spec is unchanged keeps its Layer object, and with it the tiles and the timer,
    // so a QML binding that yields an equal list costs no reload. A changed spec under the same
    // key gets a fresh Layer without tiles.
    QList<std::shared_ptr<Layer>> next;
    bool changed = specs.size() != m_layers.size();
    for (const RasterTileLayerSpec& spec : specs) {
        std::shared_ptr<Layer> kept;
        for (const auto& layer : std::as_const(m_layers))
            if (layer->spec.key == spec.key && layer->spec == spec) kept = layer;
        if (!kept) {
            changed = true;
            kept = std::make_shared<Layer>();
            kept->spec = spec;
            kept->debounce = std::make_unique<QTimer>();
            kept->debounce->setSingleShot(true);
            kept->debounce->setInterval(std::max(0, spec.debounceMs));
            // The timer finds its layer by key when it fires. Holding the shared pointer instead
            // would make a cycle, as the layer owns the timer, and the layer would never be freed.
            const QString key = spec.key;
            connect(kept->debounce.get(), &QTimer::timeout, this,
                    [this, key] { requestTiles(key); });
            // A new layer has to load even if the camera never moves again.
            kept->debounce->start();
        }
        next.append(kept);
    }
    // Layers left out of the new list are released here, which also destroys their timers.
    m_layers = next;
    if (!changed) return;
    update();
    emit layersChanged();
}

// Shapes are the overlay's concern, so it alone is repainted and the tile nodes stay as they are.
// The same holds for lines and circles.
void TileMapItem::setPolygons(const QList<MapPolygon>& polygons) {
    m_polygons = polygons;
    m_overlay->update();
    emit layersChanged();
}

void TileMapItem::setPolylines(const QList<MapPolyline>& polylines) {
    m_polylines = polylines;
    m_overlay->update();
    emit layersChanged();
}

void TileMapItem::setCircles(const QList<MapCircle>& circles) {
    m_circles = circles;
    m_overlay->update();
    emit layersChanged();
}

RasterTileLayerSpec TileMapItem::rasterLayerFromVariant(const QVariantMap& m) {
    RasterTileLayerSpec spec;
    spec.key = m.value(QStringLiteral("key")).toString();
    spec.urlTemplate = m.value(QStringLiteral("url")).toString();
    spec.fallbackTemplate = m.value(QStringLiteral("fallback")).toString();
    spec.subdomains = m.value(QStringLiteral("subdomains")).toStringList();
    spec.retina = m.value(QStringLiteral("retina"), false).toBool();
    spec.minZoom = m.value(QStringLiteral("minZoom"), 0).toInt();
    spec.minNativeZoom = m.value(QStringLiteral("minNativeZoom"), 0).toInt();
    spec.maxNativeZoom = m.value(QStringLiteral("maxNativeZoom"), 19).toInt();
    const QVariantList bounds = m.value(QStringLiteral("bounds")).toList();
    // The four numbers are south, west, north, east. A list of any other length leaves the layer
    // without bounds, which tileInBounds() reads as the whole world.
    if (bounds.size() == 4)
        spec.bounds = GeoBounds{{bounds[0].toDouble(), bounds[1].toDouble()},
                                {bounds[2].toDouble(), bounds[3].toDouble()}};
    spec.keepBuffer = m.value(QStringLiteral("keepBuffer"), 2).toInt();
    spec.panBuffer = m.value(QStringLiteral("panBuffer"), 1).toInt();
    spec.debounceMs = m.value(QStringLiteral("debounceMs"), 150).toInt();
    spec.fadeIn = m.value(QStringLiteral("fadeIn"), true).toBool();
    return spec;
}

// Writes the keys that rasterLayerFromVariant() reads. A field added to one has to be added to the
// other, or it falls back to its default on the way through QML.
QVariantMap TileMapItem::rasterLayerToVariant(const RasterTileLayerSpec& spec) {
    QVariantMap m{{QStringLiteral("key"), spec.key},
                  {QStringLiteral("url"), spec.urlTemplate},
                  {QStringLiteral("fallback"), spec.fallbackTemplate},
                  {QStringLiteral("subdomains"), spec.subdomains},
                  {QStringLiteral("retina"), spec.retina},
                  {QStringLiteral("minZoom"), spec.minZoom},
                  {QStringLiteral("minNativeZoom"), spec.minNativeZoom},
                  {QStringLiteral("maxNativeZoom"), spec.maxNativeZoom},
                  {QStringLiteral("keepBuffer"), spec.keepBuffer},
                  {QStringLiteral("panBuffer"), spec.panBuffer},
                  {QStringLiteral("debounceMs"), spec.debounceMs},
                  {QStringLiteral("fadeIn"), spec.fadeIn}};
    if (spec.bounds)
        m.insert(QStringLiteral("bounds"),
                 QVariantList{spec.bounds->southWest.lat, spec.bounds->southWest.lng,
                              spec.bounds->northEast.lat, spec.bounds->northEast.lng});
    return m;
}

QVariantList TileMapItem::rasterLayersVariant() const {
    QVariantList out;
    for (const auto& layer : m_layers) out.append(rasterLayerToVariant(layer->spec));
    return out;
}

void TileMapItem::setRasterLayersVariant(const QVariantList& layers) {
    // The specs are built anew, but setRasterLayers() matches them against the layers it holds, so
    // writing an equal list back keeps the tiles.
    QList<RasterTileLayerSpec> specs;
    for (const QVariant& v : layers) specs.append(rasterLayerFromVariant(v.toMap()));
    setRasterLayers(specs);
}

QVariantList TileMapItem::geoPointsToVariant(const QList<GeoPoint>& points) {
    return pointsToVariant(points);
}

QVariantMap TileMapItem::polygonToVariant(const MapPolygon& p) {
    return {{QStringLiteral("points"), pointsToVariant(p.points)},
            {QStringLiteral("fill"), p.fill},
            {QStringLiteral("border"), p.border},
            {QStringLiteral("borderWidth"), p.borderWidth}};
}

QVariantList TileMapItem::polygonsVariant() const {
    QVariantList out;
    for (const MapPolygon& p : m_polygons) out.append(polygonToVariant(p));
    return out;
}

void TileMapItem::setPolygonsVariant(const QVariantList& polygons) {
    QList<MapPolygon> out;
    for (const QVariant& v : polygons) {
        const QVariantMap m = v.toMap();
        MapPolygon p;
        p.points = pointsFromVariant(m.value(QStringLiteral("points")));
        p.fill = colorFromVariant(m.value(QStringLiteral("fill")));
        p.border = colorFromVariant(m.value(QStringLiteral("border")));
        // A border width left out means 2 for a polygon but 0 for a line or a circle.
        p.borderWidth = m.value(QStringLiteral("borderWidth"), 2).toDouble();
        out.append(p);
    }
    setPolygons(out);
}

QVariantList TileMapItem::polylinesVariant() const {
    QVariantList out;
    for (const MapPolyline& l : m_polylines)
        out.append(QVariantMap{{QStringLiteral("points"), pointsToVariant(l.points)},
                               {QStringLiteral("color"), l.color},
                               {QStringLiteral("width"), l.width},
                               {QStringLiteral("borderColor"), l.borderColor},
                               {QStringLiteral("borderWidth"), l.borderWidth}});
    return out;
}

void TileMapItem::setPolylinesVariant(const QVariantList& lines) {
    QList<MapPolyline> out;
    for (const QVariant& v : lines) {
        const QVariantMap m = v.toMap();
        MapPolyline l;
        l.points = pointsFromVariant(m.value(QStringLiteral("points")));
        l.color = colorFromVariant(m.value(QStringLiteral("color")));
        l.width = m.value(QStringLiteral("width"), 3).toDouble();
        l.borderColor = colorFromVariant(m.value(QStringLiteral("borderColor")));
        l.borderWidth = m.value(QStringLiteral("borderWidth"), 0).toDouble();
        out.append(l);
    }
    setPolylines(out);
}

QVariantList TileMapItem::circlesVariant() const {
    QVariantList out;
    for (const MapCircle& c : m_circles)
        out.append(QVariantMap{{QStringLiteral("lat"), c.center.lat},
                               {QStringLiteral("lng"), c.center.lng},
                               {QStringLiteral("radius"), c.radiusMeters},
                               {QStringLiteral("fill"), c.fill},
                               {QStringLiteral("border"), c.border},
                               {QStringLiteral("borderWidth"), c.borderWidth}});
    return out;
}

void TileMapItem::setCirclesVariant(const QVariantList& circles) {
    QList<MapCircle> out;
    for (const QVariant& v : circles) {
        const QVariantMap m = v.toMap();
        MapCircle c;
        // A circle carries lat and lng beside its radius, so its own map can be read as the point.
        c.center = pointFromVariant(m);
        c.radiusMeters = m.value(QStringLiteral("radius")).toDouble();
        c.fill = colorFromVariant(m.value(QStringLiteral("fill")));
        c.border = colorFromVariant(m.value(QStringLiteral("border")));
        c.borderWidth = m.value(QStringLiteral("borderWidth"), 0).toDouble();
        out.append(c);
    }
    setCircles(out);
}

// Camera commands -----------------------------------------------------------

void TileMapItem::moveTo(double lat, double lng, double zoom) {
    // All three values are set before one clamp and one notification, so no listener sees the new
    // centre with the old zoom. There is no test for equality: each call counts as a move.
    m_camera.center = {lat, lng};
    m_camera.zoom = zoom;
    m_camera.clamp();
    cameraMoved();
}

bool TileMapItem::fitPoints(const QVariantList& points, double padding, double minZoom,
                            double singlePointZoom) {
    // A fit depends on the size of the view. False tells the caller to try again after layout;
    // true means the request was dealt with, even if no fit came out and the camera stayed put.
    if (!m_camera.ready()) {
        qCWarning(lcTileMap) << "fitPoints refused: the map has not been laid out yet";
        return false;
    }
    const auto fit =
        fitMapToPoints(m_camera, pointsFromVariant(points), padding, minZoom, singlePointZoom);
    if (fit) moveTo(fit->center.lat, fit->center.lng, fit->zoom);
    return true;
}

bool TileMapItem::applyFit(const QVariantMap& fit) {
    if (!m_camera.ready()) {
        qCWarning(lcTileMap) << "applyFit refused: the map has not been laid out yet";
        return false;
    }
    // An empty fit means there is nothing to move to, and counts as done.
    if (fit.isEmpty()) return true;
    moveTo(fit.value(QStringLiteral("lat")).toDouble(), fit.value(QStringLiteral("lng")).toDouble(),
           fit.value(QStringLiteral("zoom")).toDouble());
    return true;
}

double TileMapItem::metersPerPixel(double lat, double zoom) {
    // Each zoom level halves the result and the cosine shrinks it away from the equator: at zoom 0
    // it is about 156543 at latitude 0 and half that at latitude 60.
    return 40075016.686 * std::cos(qDegreesToRadians(lat)) / (256.0 * std::pow(2.0, zoom));
}

// Tiles ---------------------------------------------------------------------

int TileMapItem::tileZoom(const RasterTileLayerSpec& spec) const {
    // The nearest whole zoom is used, so 14.4 takes tiles of 14 and 14.5 takes those of 15. Past
    // the native range the nearest native tiles are stretched: a camera at 21 over a maxNativeZoom
    // of 19 shows them four times as large. std::clamp needs minNativeZoom to be no greater than
    // maxNativeZoom.
    const int z = int(std::lround(m_camera.zoom));
    return std::max(0, std::clamp(z, spec.minNativeZoom, spec.maxNativeZoom));
}

bool TileMapItem::layerShown(const RasterTileLayerSpec& spec) const {
    // Compared with the exact zoom, not the rounded one: a layer with minZoom 12 is hidden at
    // 11.9, although tileZoom() would already give 12.
    return m_camera.ready() && m_camera.zoom >= spec.minZoom;
}

bool TileMapItem::tileInBounds(const RasterTileLayerSpec& spec, int z, int x, int y) const {
    if (!spec.bounds) return true;
    // Wrapped first, so that a tile in a repeated world is tested at its real longitude.
    const int column = wrapColumn(x, z);
    // Rows count from north to south, so the tile's own corner is the north-west one and the next
    // row and column give the south-east. The tests below are strict: a tile that merely touches
    // the bounds along an edge is left out.
    const GeoPoint nw =
        MapCamera::worldCoordinate({column * MapCamera::kTileSize, y * MapCamera::kTileSize}, z);
    const GeoPoint se = MapCamera::worldCoordinate(
        {(column + 1) * MapCamera::kTileSize, (y + 1) * MapCamera::kTileSize}, z);
    const GeoBounds& b = *spec.bounds;
    return nw.lat > b.southWest.lat && se.lat < b.northEast.lat && se.lng > b.southWest.lng &&
           nw.lng < b.northEast.lng;
}

QList<TileMapItem::TileId> TileMapItem::wantedTiles(const Layer& layer) const {
    QList<TileId> out;
    if (!layerShown(layer.spec)) return out;
    const int z = tileZoom(layer.spec);
    // The panBuffer asks for tiles beyond the visible ones, so a short pan finds them ready.
    const QRect range = m_camera.tileRange(z, layer.spec.panBuffer);
    // The product is taken in 64 bits because a broken camera could give a range whose area
    // overflows an int. Such a range asks for nothing at all.
    if (range.isEmpty() || qint64(range.width()) * range.height() > kMaxTilesPerLayer) return out;
    // The centre in units of tiles, fractions included, to compare with the columns and rows
    // below.
    const QPointF middle = MapCamera::worldPoint(m_camera.center, z) / MapCamera::kTileSize;
    QList<std::pair<double, TileId>> ordered;
    for (int y = range.top(); y <= range.bottom(); ++y)
        for (int x = range.left(); x <= range.right(); ++x) {
            if (!tileInBounds(layer.spec, z, x, y)) continue;
            const TileId id{z, wrapColumn(x, z), y};
            // At low zooms the view can span the world more than once: at zoom 1, columns -1 to 2
            // wrap to 1, 0, 1, 0. Each tile is listed once.
            bool seen = false;
            for (const auto& o : ordered) seen = seen || o.second == id;
            if (seen) continue;
            // Measured to the middle of the tile. With the centre at column 10.2, tile 10 is 0.3
            // away, tile 9 is 0.7 and tile 11 is 1.3, so they are asked for in that order.
            const double d = std::hypot(x + 0.5 - middle.x(), y + 0.5 - middle.y());
            ordered.append({d, id});
        }
    // Stable, so tiles at equal distance stay in row order and the same camera always gives the
    // same list.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& o : ordered) out.append(o.second);
    return out;
}

QStringList TileMapItem::wantedUrls(const QString& layerKey) const {
    // Worked out from the present camera, so tiles already held are listed too, and fallback
    // addresses are not.
    QStringList out;
    for (const auto& layer : m_layers) {
        if (layer->spec.key != layerKey) continue;
        for (const TileId& id : wantedTiles(*layer))
            out.append(layer->spec.tileUrl(layer->spec.urlTemplate, id.z, id.x, id.y));
    }
    return out;
}

bool TileMapItem::tilesPending() const {
    for (const auto& layer : m_layers) {
        // A running timer counts as pending: right after a move no new tile is loading yet, but
        // requests may be about to go out.
        if (layer->debounce->isActive()) return true;
        for (const Tile& t : layer->tiles)
            if (t.state == Tile::State::loading) return true;
    }
    return false;
}

int TileMapItem::heldTiles(const QString& layerKey) const {
    int n = 0;
    for (const auto& layer : m_layers)
        if (layer->spec.key == layerKey)
            for (const Tile& t : layer->tiles) n += t.state == Tile::State::loaded;
    return n;
}

void TileMapItem::requestTiles(const QString& key) {
    for (const auto& layer : std::as_const(m_layers)) {
        if (layer->spec.key != key) continue;
        for (const TileId& id : wantedTiles(*layer)) {
            // An entry in any state counts, so a tile that failed or came back empty is not asked
            // for again while it is held. Once pruneTiles() has dropped it, a later visit tries
            // anew.
            if (layer->tiles.contains(id)) continue;
            // The entry has to exist before the fetch starts, because the answer is looked up by
            // id and thrown away if nothing is there.
            layer->tiles.insert(id, Tile{});
            fetchTile(key, id, layer->spec.tileUrl(layer->spec.urlTemplate, id.z, id.x, id.y));
        }
        pruneTiles(*layer);
    }
    // Sent even when nothing was missing, so a listener can tell that the check after a move has
    // taken place.
    emit tilesChecked(key);
}

void TileMapItem::fetchTile(const QString& key, TileId id, const QString& url) {
    m_requested.append(url);
    // Held weakly, so a layer replaced during the load can be freed. Its answers then find nothing
    // to lock and are dropped, rather than landing in the new layer of the same key.
    std::weak_ptr<Layer> held;
    for (const auto& layer : std::as_const(m_layers))
        if (layer->spec.key == key) held = layer;
    MapTileLoader::instance().fetch(
        QUrl(url), this, [this, held, key, id](MapTileOutcome outcome, QImage image) {
            const auto layer = held.lock();
            if (!layer) return;
            const auto it = layer->tiles.find(id);
            if (it == layer->tiles.end()) return;
            switch (outcome) {
                case MapTileOutcome::loaded:
                    it->state = Tile::State::loaded;
                    it->image = std::move(image);
                    break;
                case MapTileOutcome::notAPicture:
                    // An answer that is no picture settles the matter: no fallback is tried and
                    // the place stays blank.
                    it->state = Tile::State::empty;
                    break;
                case MapTileOutcome::failed:
                    if (!layer->spec.fallbackTemplate.isEmpty() && !it->triedFallback) {
                        // Marked before the second fetch, so a failure of the fallback ends in the
                        // failed state instead of going round again. Until then the entry's state
                        // is left as it was and there is nothing new to paint.
                        it->triedFallback = true;
                        fetchTile(
                            key, id,
                            layer->spec.tileUrl(layer->spec.fallbackTemplate, id.z, id.x, id.y));
                        return;
                    }
                    it->state = Tile::State::failed;
                    break;
            }
            update();
        });
}

void TileMapItem::pruneTiles(Layer& layer) {
    // Kept: the current zoom's view with its buffers, and a few coarser
    // zooms' tiles that stand in while finer ones load.
    const int z = tileZoom(layer.spec);
    // The ring is wider than the panBuffer that requests use, so panning back and forth does not
    // drop and reload the tiles at the rim. With keepBuffer 2 and panBuffer 1 it is 3.
    const int ring = layer.spec.keepBuffer + layer.spec.panBuffer;
    QHash<int, QRect> kept;
    for (int k = 0; k <= 3 && z - k >= 0; ++k)
        kept.insert(z - k, m_camera.tileRange(z - k, k == 0 ? ring : 1));
    const auto inRange = [](const QRect& r, const TileId& id) {
        if (id.y < r.top() || id.y > r.bottom()) return false;
        // The ranges hold unwrapped columns while the ids are wrapped. A range as wide as the
        // world has every column; otherwise each is wrapped and compared: at zoom 3, -2 to 1
        // stands for 6, 7, 0 and 1.
        if (r.width() >= (1 << id.z)) return true;
        for (int x = r.left(); x <= r.right(); ++x)
            if (wrapColumn(x, id.z) == id.x) return true;
        return false;
    };
    for (auto it = layer.tiles.begin(); it != layer.tiles.end();) {
        // Loading entries stay wherever they lie, or their answer would be lost and the same tile
        // could be asked for twice.
        const bool keep = it->state == Tile::State::loading ||
                          (kept.contains(it.key().z) && inRange(kept.value(it.key().z), it.key()));
        it = keep ? std::next(it) : layer.tiles.erase(it);
    }
}

// Drawing -------------------------------------------------------------------

QSGNode* TileMapItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // Qt calls this while the GUI thread is blocked, so the camera and layers can be read without
    // a lock. `old` is the node returned last time, or null when the scene graph has none yet.
    auto* node = static_cast<TileMapNode*>(old);
    if (!node) node = new TileMapNode;
    const QSizeF size = m_camera.size;
    QTransform turn;
    // Read from the last step to the first: the view's middle goes to the origin, turns, and goes
    // back. Tiles are therefore placed below as if the map were not turned. The minus turns the
    // picture against the bearing, so at 90 what lay to the right comes to the top.
    turn.translate(size.width() / 2, size.height() / 2);
    turn.rotate(-m_camera.rotation);
    turn.translate(-size.width() / 2, -size.height() / 2);
    node->setMatrix(QMatrix4x4(turn));

    QSet<qint64> used;
    int drawn = 0;
    const auto draw = [&](const QImage& image, const QRectF& source, const QRectF& target) {
        // Copies of an image share this key, so a coarse tile standing in for four finer ones is
        // uploaded once.
        const qint64 cacheKey = image.cacheKey();
        QSGTexture* texture = node->textures.value(cacheKey);
        if (!texture) {
            texture = window()->createTextureFromImage(image);
            node->textures.insert(cacheKey, texture);
        }
        used.insert(cacheKey);
        // The nodes are handed out in order, whatever they showed last frame, so a pan mostly
        // rewrites nodes instead of creating them.
        const bool reused = drawn < node->images.size();
        QSGImageNode* imageNode = reused ? node->images[drawn] : window()->createImageNode();
        if (!reused) {
            // Several nodes may show one texture; a node that owned it would delete it under the
            // others.
            imageNode->setOwnsTexture(false);
            imageNode->setFiltering(QSGTexture::Linear);
        }
        imageNode->setTexture(texture);
        imageNode->setSourceRect(source);
        imageNode->setRect(target);
        // A renderer reads a node as soon as it joins the tree: complete it first.
        if (!reused) {
            node->appendChildNode(imageNode);
            node->images.append(imageNode);
        }
        ++drawn;
    };

    if (m_camera.ready()) {
        for (const auto& layer : std::as_const(m_layers)) {
            if (!layerShown(layer->spec)) continue;
            const int z = tileZoom(layer->spec);
            // No buffer here: tiles fetched in advance are held but not drawn.
            const QRect range = m_camera.tileRange(z);
            if (range.isEmpty() || qint64(range.width()) * range.height() > kMaxTilesPerLayer)
                continue;
            // How far the tiles are stretched for the exact zoom: at 14.4 the tiles of 14 are
            // drawn 2^0.4, about 1.32, times their size.
            const double factor = std::pow(2.0, m_camera.zoom - z);
            const double side = MapCamera::kTileSize * factor;
            // The view's top left corner in world pixels at the current zoom; taking it from a
            // tile's position gives item coordinates.
            const QPointF origin = MapCamera::worldPoint(m_camera.center, z) * factor -
                                   QPointF(size.width() / 2, size.height() / 2);
            for (int y = range.top(); y <= range.bottom(); ++y)
                for (int x = range.left(); x <= range.right(); ++x) {
                    if (!tileInBounds(layer->spec, z, x, y)) continue;
                    // Rounded edges so that neighbouring tiles leave no seam.
                    const QRectF target(QPointF(std::floor(x * side - origin.x()),
                                                std::floor(y * side - origin.y())),
                                        QPointF(std::ceil((x + 1) * side - origin.x()),
                                                std::ceil((y + 1) * side - origin.y())));
                    // The tile itself, or a coarser one's part while it loads.
                    for (int k = 0; k <= 3 && z - k >= 0; ++k) {
                        const int zk = z - k;
                        // Wrapped before the shift, so that the coarser column lies in the real
                        // world. Each shift by one halves column and row: tile 5, 3 at zoom 4 lies
                        // within 2, 1 at zoom 3.
                        const int column = wrapColumn(x, z) >> k;
                        const TileId id{zk, column, y >> k};
                        const auto it = layer->tiles.constFind(id);
                        if (it == layer->tiles.constEnd()) continue;
                        if (it->state != Tile::State::loaded) {
                            // A tile that failed or is empty leaves a gap, as no finer picture is
                            // coming. One that is still loading goes on to the coarser levels, and
                            // a coarser one that is not loaded is passed over.
                            if (k == 0 && it->state != Tile::State::loading) break;
                            continue;
                        }
                        // Source rectangles count in the picture's own pixels, so a picture twice
                        // the tile size gives 2.
                        const double scale = it->image.width() / MapCamera::kTileSize;
                        const double part = MapCamera::kTileSize / double(1 << k);
                        // The low k bits say which part of the coarser tile is needed. For tile 5,
                        // 3 and k = 1 both are 1, so the lower right quarter is cut out; for k = 2
                        // they are 1 and 3, the second column and last row of sixteen parts.
                        const QRectF source(((wrapColumn(x, z)) & ((1 << k) - 1)) * part * scale,
                                            (y & ((1 << k) - 1)) * part * scale, part * scale,
                                            part * scale);
                        draw(it->image, source, target);
                        break;
                    }
                }
        }
    }
    // Nodes and textures this frame did not use go.
    while (node->images.size() > drawn) {
        // Spare nodes go before the textures, so no node in the tree is left pointing at a deleted
        // one. The nodes that stay were given their new texture while drawing.
        QSGImageNode* spare = node->images.takeLast();
        node->removeChildNode(spare);
        delete spare;
    }
    for (auto it = node->textures.begin(); it != node->textures.end();) {
        if (used.contains(it.key())) {
            ++it;
        } else {
            delete it.value();
            it = node->textures.erase(it);
        }
    }
    m_drawnTiles = drawn;
    // Queued because this may run on the render thread; the signal then reaches its listeners on
    // the thread of the item, after the frame's nodes are settled.
    QMetaObject::invokeMethod(this, &TileMapItem::framePainted, Qt::QueuedConnection);
    return node;
}

// Gestures ------------------------------------------------------------------

void TileMapItem::zoomBy(QPointF anchor, double delta) {
    // The delta is in zoom levels, so 1 doubles the scale and -1 halves it.
    m_camera.zoomAround(anchor, m_camera.zoom + delta);
    cameraMoved();
}

void TileMapItem::startPointer(QPointF at) {
    m_pressed = true;
    // A press begins as a possible tap; only movePointer() turns it into a drag.
    m_dragged = false;
    m_pressAt = at;
    m_lastAt = at;
}

void TileMapItem::movePointer(QPointF at) {
    if (!m_pressed) return;
    if (!m_dragged) {
        const int threshold = QGuiApplication::styleHints()->startDragDistance();
        // m_lastAt stays at the press until the threshold is passed, so the first pan covers the
        // whole way from there and the map does not lag behind the pointer.
        if ((at - m_pressAt).manhattanLength() < threshold) return;
        m_dragged = true;
        // Keeps an enclosing Flickable from taking over the drag halfway.
        setKeepMouseGrab(true);
        setMoving(true);
    }
    // With panning off the movement still counts as a drag, so letting go is not reported as a
    // tap.
    if (m_panEnabled) {
        m_camera.panBy(at - m_lastAt);
        cameraMoved();
    }
    m_lastAt = at;
}

void TileMapItem::endPointer(QPointF at, bool doubleTap) {
    // Read before the flags are cleared. A release without a press, as when a pinch has taken
    // over, is no tap.
    const bool wasTap = m_pressed && !m_dragged;
    m_pressed = false;
    m_dragged = false;
    setKeepMouseGrab(false);
    setMoving(false);
    if (!wasTap) return;
    if (doubleTap) {
        // The second tap of a pair near the first one zooms in.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        if (m_lastTap.isValid() && m_lastTap.elapsed() <= interval &&
            (at - m_lastTapAt).manhattanLength() < 24) {
            // Forgotten once used, so a third quick tap starts a new pair. The second tap is never
            // reported as tapped, even with double taps switched off, whereas the first one
            // already was.
            m_lastTap.invalidate();
            if (m_doubleTapEnabled) zoomBy(at, 1);
            return;
        }
        m_lastTap.start();
        m_lastTapAt = at;
    }
    const GeoPoint c = m_camera.coordinateAt(at);
    emit tapped(c.lat, c.lng);
}

void TileMapItem::mousePressEvent(QMouseEvent* event) {
    startPointer(event->position());
    event->accept();
}

void TileMapItem::mouseMoveEvent(QMouseEvent* event) {
    movePointer(event->position());
    event->accept();
}

void TileMapItem::mouseReleaseEvent(QMouseEvent* event) {
    endPointer(event->position(), false);
    event->accept();
}

void TileMapItem::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // For the mouse the platform has already judged the pair, so no timing is needed as there is
    // for touch.
    if (m_doubleTapEnabled) zoomBy(event->position(), 1);
}

void TileMapItem::wheelEvent(QWheelEvent* event) {
    if (!m_wheelEnabled) {
        // Left unaccepted so that an item underneath, such as a scrolling list, can use the wheel.
        event->ignore();
        return;
    }
    // Half a zoom level per notch of a wheel; touchpads scroll in pixels.
    const QPoint pixels = event->pixelDelta();
    // A common notch is 120 units, and 120 / 240 is the half level. A touchpad that reports pixels
    // needs 100 of them for the same.
    const double delta = !pixels.isNull() ? pixels.y() / 200.0 : event->angleDelta().y() / 240.0;
    if (delta != 0) zoomBy(event->position(), delta);
    event->accept();
}

void TileMapItem::touchEvent(QTouchEvent* event) {
    // Fingers lifted in this very event are still listed in it, so they are left out before
    // counting.
    QList<QPointF> held;
    for (const QEventPoint& p : event->points())
        if (p.state() != QEventPoint::Released) held.append(p.position());
    if (held.size() >= 2) {
        const QPointF a = held[0], b = held[1];
        const QPointF middle = (a + b) / 2;
        // At least 1, so that two fingers on one spot cannot cause a division by zero or the
        // logarithm of zero.
        const double distance = std::max(1.0, std::hypot(b.x() - a.x(), b.y() - a.y()));
        const double angle = qRadiansToDegrees(std::atan2(b.y() - a.y(), b.x() - a.x()));
        if (!m_pinching) {
            m_pinching = true;
            // Drops the first finger's press, so that lifting the fingers does not end in a tap.
            // This first event with two fingers only records where they are; changes are measured
            // from the next one.
            m_pressed = false;
            setMoving(true);
            setKeepTouchGrab(true);
        } else {
            // The pan comes first, so the map follows the fingers' middle, and the zoom and turn
            // then work round the place where that middle is now. A distance going from 100 to 200
            // adds log2(2) = 1 level.
            if (m_panEnabled) m_camera.panBy(middle - m_pinchMiddle);
            if (m_pinchEnabled)
                m_camera.zoomAround(middle, m_camera.zoom + std::log2(distance / m_pinchDistance));
            if (m_rotateEnabled) {
                double turn = angle - m_pinchAngle;
                // The angle jumps where it passes 180 degrees: from 179 to -179 reads as -358,
                // which is really a turn of 2.
                if (turn > 180) turn -= 360;
                if (turn < -180) turn += 360;
                m_camera.rotateAround(middle, m_camera.rotation - turn);
            }
            cameraMoved();
        }
        // Stored on each event, so every step is relative to the last and switching one kind of
        // movement off leaves no jump.
        m_pinchDistance = distance;
        m_pinchAngle = angle;
        m_pinchMiddle = middle;
        event->accept();
        return;
    }
    if (m_pinching) {
        // One finger left after a pinch goes on panning from where it is.
        m_pinching = false;
        setKeepTouchGrab(false);
        if (held.size() == 1) {
            startPointer(held[0]);
            // Set after startPointer(), which clears it. The remaining finger pans at once without
            // the threshold, lifting it is no tap, and the map counts as moving until then.
            m_dragged = true;
        } else {
            setMoving(false);
        }
        event->accept();
        return;
    }
    const QEventPoint& point = event->points().constFirst();
    switch (point.state()) {
        case QEventPoint::Pressed:
            startPointer(point.position());
            break;
        case QEventPoint::Updated:
            movePointer(point.position());
            break;
        case QEventPoint::Released:
            // Touch brings no double-click event of its own, so endPointer() is asked to look for
            // a pair.
            endPointer(point.position(), true);
            break;
        default:
            break;
    }
    event->accept();
}

bool TileMapItem::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        // The gesture gives its place in the scene, while the camera works in the item's
        // coordinates.
        const QPointF at = mapFromScene(gesture->scenePosition());
        switch (gesture->gestureType()) {
            case Qt::ZoomNativeGesture:
                // The value is the relative change in size, so 0.1 means 1.1 times as large, or
                // about 0.14 of a level.
                if (m_pinchEnabled) zoomBy(at, std::log2(1 + gesture->value()));
                // Taken even when pinching is switched off, so the gesture does not go on to
                // another handler. The other two gestures do the same.
                return true;
            case Qt::RotateNativeGesture:
                if (m_rotateEnabled) {
                    m_camera.rotateAround(at, m_camera.rotation - gesture->value());
                    cameraMoved();
                }
                return true;
            case Qt::SmartZoomNativeGesture:
                if (m_doubleTapEnabled) zoomBy(at, 1);
                return true;
            default:
                break;
        }
    }
    return QQuickItem::event(event);
}

QVariantList kittenMapRasterLayers(KittenMapLayerCache& layers, KittenMapStyle style,
                                   const QString& serverBaseUrl) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Judged by the primary screen at the time of the call, and taken as normal density if there
    // is no screen.
    const bool highDensity = screen && screen->devicePixelRatio() > 1;
    // The order matters: layers are drawn as listed, so the second lies over the base.
    return {TileMapItem::rasterLayerToVariant(layers.base(highDensity, style)),
            TileMapItem::rasterLayerToVariant(layers.garden(serverBaseUrl))};
}
