import QtQuick
import Quillo

// Something placed on a tile map at a coordinate: the point (anchorX,
// anchorY) of it, as fractions of its size, stands on the coordinate. It
// stays upright however the map turns.
Item {
    id: root
    required property TileMapItem map
    property real lat
    property real lng
    property real anchorX: 0.5
    property real anchorY: 0.5
    readonly property point at: {
        // Every move of the camera bumps the revision.
        const revision = root.map.projection.revision;
        return revision >= 0 ? root.map.projection.toPoint(root.lat, root.lng) : Qt.point(0, 0);
    }

    x: at.x - width * anchorX
    y: at.y - height * anchorY
}
