#pragma once
// A small still map round one point (the location bubble, with a pin; the
// live banner's round thumbnail, without): raster tiles placed by hand over a
// plain background, no map engine and no gestures. Tiles come through the
// cache for outside pictures with the app's User-Agent and no token; a tile
// that fails leaves the background. Decoded tiles are kept in memory for
// every map of the process, so a chat's thumbnails cost each tile once.

#include "core/location/static_map_tiles.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QQuickPaintedItem>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>

class StaticLocationMap : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double latitude READ latitude WRITE setLatitude NOTIFY pointChanged)
    Q_PROPERTY(double longitude READ longitude WRITE setLongitude NOTIFY pointChanged)
    Q_PROPERTY(int zoom READ zoom WRITE setZoom NOTIFY pointChanged)
    Q_PROPERTY(bool showPin READ showPin WRITE setShowPin NOTIFY shapeChanged)
    // A round thumbnail instead of the corner radii.
    Q_PROPERTY(bool circular MEMBER m_circular NOTIFY shapeChanged)
    Q_PROPERTY(double topLeftRadius MEMBER m_topLeft NOTIFY shapeChanged)
    Q_PROPERTY(double topRightRadius MEMBER m_topRight NOTIFY shapeChanged)
    Q_PROPERTY(double bottomRightRadius MEMBER m_bottomRight NOTIFY shapeChanged)
    Q_PROPERTY(double bottomLeftRadius MEMBER m_bottomLeft NOTIFY shapeChanged)
    // How many tiles stand on the map now, and how many could not be had.
    Q_PROPERTY(int loadedTiles READ loadedTiles NOTIFY tilesChanged)
    Q_PROPERTY(int failedTiles READ failedTiles NOTIFY tilesChanged)
    Q_PROPERTY(int wantedTiles READ wantedTiles NOTIFY tilesChanged)

public:
    static constexpr QRgb kBackground = 0xFFDCE3E8;
    static constexpr int kFadeMs = 120;

    explicit StaticLocationMap(QQuickItem* parent = nullptr);
    ~StaticLocationMap() override;

    double latitude() const { return m_lat; }
    void setLatitude(double lat);
    double longitude() const { return m_lng; }
    void setLongitude(double lng);
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    bool showPin() const { return m_showPin; }
    void setShowPin(bool show);
    int loadedTiles() const;
    int failedTiles() const { return m_failed; }
    int wantedTiles() const { return int(m_tiles.size()); }

    void paint(QPainter* painter) override;
    void componentComplete() override;

    // Forgets the decoded tiles of the process (tests).
    static void clearMemoryCache();

signals:
    void pointChanged();
    void shapeChanged();
    void tilesChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct Placed {
        StaticMapTile tile;
        QImage image;
        qint64 shownAtMs = -1;
    };
    void relayout();
    QCoro::Task<void> fetch(QString key, QUrl url, int generation);

    double m_lat = 0;
    double m_lng = 0;
    int m_zoom = 14;
    bool m_showPin = true;
    bool m_circular = false;
    double m_topLeft = 0;
    double m_topRight = 0;
    double m_bottomRight = 0;
    double m_bottomLeft = 0;
    QList<Placed> m_tiles;
    int m_failed = 0;
    int m_generation = 0;
    QElapsedTimer m_clock;
    QTimer m_fade;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
