#pragma once
// The vector layers of a tile map, painted over its tiles and under the
// items placed on it: zone polygons, bordered lines and circles whose
// radius is a distance on the ground.

#include <QQuickPaintedItem>

class TileMapItem;

class TileMapVectorOverlay : public QQuickPaintedItem {
public:
    explicit TileMapVectorOverlay(TileMapItem* map);
    void paint(QPainter* painter) override;

private:
    TileMapItem* m_map;
};
