#pragma once
// The interactive map every pet map draws on: a Web-Mercator camera (centre,
// fractional zoom, bearing, limits), raster tile layers drawn as textures,
// and vector layers (zone polygons, bordered track lines, circles of a
// radius in metres) painted above them. Items declared inside the map are
// placed at coordinates through its `projection` and stay upright however
// the map turns.
//
// Raster layers are keyed: setting a layer with a key the map already holds
// keeps its loaded tiles, so a screen that rebuilds its layers on every state
// change asks for no tile twice. Tiles are asked only once the camera has
// rested for the layer's debounce; past a layer's highest native zoom its
// tiles are scaled up; a failed tile is asked once more from the layer's
// fallback; a tile that is no picture leaves its square empty.
//
// Gestures: drag to pan, the wheel and a two-finger pinch to zoom, two
// fingers turning to rotate, a double click or double tap to zoom in; each
// can be switched off. A tap without movement reports its coordinate.

#include "core/location/map_camera.h"
#include "core/location/map_tiles.h"
#include "widgets/location/kitten_map_projection.h"

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <memory>

class TileMapItem;
class TileMapVectorOverlay;

// The projection of one map item.
class TileMapProjection : public KittenMapProjection {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit TileMapProjection(TileMapItem* map);
    bool ready() const override;
    QPointF pointAt(GeoPoint coordinate) const override;
    GeoPoint coordinateAt(QPointF point) const override;
    void touch() { bump(); }

private:
    TileMapItem* m_map;
};

// A line with an optional darker border round it.
struct MapPolyline {
    QList<GeoPoint> points;
    QColor color;
    double width = 3;
    QColor borderColor;
    double borderWidth = 0;
};

// A circle whose radius is a distance on the ground.
struct MapCircle {
    GeoPoint center{};
    double radiusMeters = 0;
    QColor fill;
    QColor border;
    double borderWidth = 0;
};

class TileMapItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double centerLat READ centerLat WRITE setCenterLat NOTIFY cameraChanged)
    Q_PROPERTY(double centerLng READ centerLng WRITE setCenterLng NOTIFY cameraChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY cameraChanged)
    // Degrees clockwise (the item's own `rotation` would turn the markers).
    Q_PROPERTY(double bearing READ bearing WRITE setBearing NOTIFY cameraChanged)
    Q_PROPERTY(double minZoom READ minZoom WRITE setMinZoom NOTIFY cameraChanged)
    Q_PROPERTY(double maxZoom READ maxZoom WRITE setMaxZoom NOTIFY cameraChanged)
    Q_PROPERTY(KittenMapProjection* projection READ projection CONSTANT)
    // True while a gesture moves the camera.
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
    Q_PROPERTY(bool panEnabled MEMBER m_panEnabled NOTIFY gesturesChanged)
    Q_PROPERTY(bool wheelEnabled MEMBER m_wheelEnabled NOTIFY gesturesChanged)
    Q_PROPERTY(bool pinchEnabled MEMBER m_pinchEnabled NOTIFY gesturesChanged)
    Q_PROPERTY(bool rotateEnabled MEMBER m_rotateEnabled NOTIFY gesturesChanged)
    Q_PROPERTY(bool doubleTapEnabled MEMBER m_doubleTapEnabled NOTIFY gesturesChanged)
    // Layers as lists of maps (see the setters), so that screens bind them.
    Q_PROPERTY(QVariantList rasterLayers READ rasterLayersVariant WRITE setRasterLayersVariant
                   NOTIFY layersChanged)
    Q_PROPERTY(
        QVariantList polygons READ polygonsVariant WRITE setPolygonsVariant NOTIFY layersChanged)
    Q_PROPERTY(
        QVariantList polylines READ polylinesVariant WRITE setPolylinesVariant NOTIFY layersChanged)
    Q_PROPERTY(
        QVariantList circles READ circlesVariant WRITE setCirclesVariant NOTIFY layersChanged)
    // Tiles drawn in the last frame (for tests and the benchmark).
    Q_PROPERTY(int drawnTiles READ drawnTiles NOTIFY framePainted)

public:
    explicit TileMapItem(QQuickItem* parent = nullptr);
    ~TileMapItem() override;

    const MapCamera& camera() const { return m_camera; }
    void setCamera(const MapCamera& camera);
    double centerLat() const { return m_camera.center.lat; }
    double centerLng() const { return m_camera.center.lng; }
    double zoom() const { return m_camera.zoom; }
    double bearing() const { return m_camera.rotation; }
    double minZoom() const { return m_camera.minZoom; }
    double maxZoom() const { return m_camera.maxZoom; }
    void setCenterLat(double v);
    void setCenterLng(double v);
    void setZoom(double v);
    void setBearing(double v);
    void setMinZoom(double v);
    void setMaxZoom(double v);
    KittenMapProjection* projection() const { return m_projection; }
    bool moving() const { return m_moving; }
    int drawnTiles() const { return m_drawnTiles; }

    void setRasterLayers(const QList<RasterTileLayerSpec>& layers);
    void setPolygons(const QList<MapPolygon>& polygons);
    void setPolylines(const QList<MapPolyline>& polylines);
    void setCircles(const QList<MapCircle>& circles);
    const QList<MapPolygon>& polygonList() const { return m_polygons; }
    const QList<MapPolyline>& polylineList() const { return m_polylines; }
    const QList<MapCircle>& circleList() const { return m_circles; }

    // {"key", "url", "fallback", "subdomains", "retina", "minZoom",
    //  "minNativeZoom", "maxNativeZoom", "bounds": [s, w, n, e], "keepBuffer",
    //  "panBuffer", "debounceMs", "fadeIn"}
    static RasterTileLayerSpec rasterLayerFromVariant(const QVariantMap& map);
    static QVariantMap rasterLayerToVariant(const RasterTileLayerSpec& spec);
    // One polygon as the `polygons` property takes it.
    static QVariantMap polygonToVariant(const MapPolygon& polygon);
    // Points as the layers take them: [{"lat", "lng"}, …].
    static QVariantList geoPointsToVariant(const QList<GeoPoint>& points);
    QVariantList rasterLayersVariant() const;
    void setRasterLayersVariant(const QVariantList& layers);
    // {"points": [{"lat", "lng"}...], "fill", "border", "borderWidth"}
    QVariantList polygonsVariant() const;
    void setPolygonsVariant(const QVariantList& polygons);
    // {"points", "color", "width", "borderColor", "borderWidth"}
    QVariantList polylinesVariant() const;
    void setPolylinesVariant(const QVariantList& lines);
    // {"lat", "lng", "radius" (metres), "fill", "border", "borderWidth"}
    QVariantList circlesVariant() const;
    void setCirclesVariant(const QVariantList& circles);

    Q_INVOKABLE void moveTo(double lat, double lng, double zoom);
    // Frames the points ([{"lat", "lng"}...]); false, and nothing moves,
    // before the map has been laid out.
    Q_INVOKABLE bool fitPoints(const QVariantList& points, double padding, double minZoom = 18,
                               double singlePointZoom = 18);
    // Applies a framing computed elsewhere ({"lat", "lng", "zoom"}); false
    // before the map has been laid out.
    Q_INVOKABLE bool applyFit(const QVariantMap& fit);
    // The loaded tiles held for a layer, and every tile address asked so far.
    Q_INVOKABLE int heldTiles(const QString& layerKey) const;
    // A layer still waits for the camera to rest or for tiles on their way.
    Q_INVOKABLE bool tilesPending() const;
    Q_INVOKABLE QStringList requestedUrls() const { return m_requested; }
    // The tile addresses a layer would ask for now (for tests).
    QStringList wantedUrls(const QString& layerKey) const;

    // Metres on the ground per logical pixel at a latitude and zoom.
    static double metersPerPixel(double lat, double zoom);

signals:
    void cameraChanged();
    void movingChanged();
    void gesturesChanged();
    void layersChanged();
    void tapped(double lat, double lng);
    void framePainted();
    // A layer's debounce ran out and it asked for what it lacked.
    void tilesChecked(const QString& layerKey);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& next, const QRectF& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Tile {
        enum class State { loading, loaded, failed, empty };
        State state = State::loading;
        QImage image;
        bool triedFallback = false;
    };
    struct TileId {
        int z, x, y;
        bool operator==(const TileId&) const = default;
    };
    friend size_t qHash(const TileId& id, size_t seed) {
        return qHashMulti(seed, id.z, id.x, id.y);
    }
    struct Layer {
        RasterTileLayerSpec spec;
        QHash<TileId, Tile> tiles;
        std::unique_ptr<QTimer> debounce;
    };

    void cameraMoved();
    void setMoving(bool moving);
    int tileZoom(const RasterTileLayerSpec& spec) const;
    bool layerShown(const RasterTileLayerSpec& spec) const;
    bool tileInBounds(const RasterTileLayerSpec& spec, int z, int x, int y) const;
    QList<TileId> wantedTiles(const Layer& layer) const;
    void requestTiles(const QString& key);
    void fetchTile(const QString& key, TileId id, const QString& url);
    void pruneTiles(Layer& layer);
    void zoomBy(QPointF anchor, double delta);
    void startPointer(QPointF at);
    void movePointer(QPointF at);
    void endPointer(QPointF at, bool doubleTap);

    MapCamera m_camera;
    TileMapProjection* m_projection;
    TileMapVectorOverlay* m_overlay;
    QList<std::shared_ptr<Layer>> m_layers;
    QList<MapPolygon> m_polygons;
    QList<MapPolyline> m_polylines;
    QList<MapCircle> m_circles;
    QStringList m_requested;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    bool m_panEnabled = true;
    bool m_wheelEnabled = true;
    bool m_pinchEnabled = true;
    bool m_rotateEnabled = true;
    bool m_doubleTapEnabled = true;
    bool m_moving = false;
    int m_drawnTiles = 0;

    // Pointer state: one finger or the mouse pans; two pinch and turn.
    bool m_pressed = false;
    bool m_dragged = false;
    QPointF m_pressAt;
    QPointF m_lastAt;
    QElapsedTimer m_lastTap;
    QPointF m_lastTapAt;
    bool m_pinching = false;
    double m_pinchDistance = 0;
    double m_pinchAngle = 0;
    QPointF m_pinchMiddle;
};

// The pet maps' raster layers as a map item takes them: the base tiles in
// `style` for the primary screen's density, then the garden overlay served
// by `serverBaseUrl`. The cache keeps the specs, so asking again is cheap.
QVariantList kittenMapRasterLayers(KittenMapLayerCache& layers, KittenMapStyle style,
                                   const QString& serverBaseUrl);
