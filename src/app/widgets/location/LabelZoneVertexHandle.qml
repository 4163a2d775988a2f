import QtQuick

// A vertex of a label zone being edited: an amber dot with a white ring in a
// 44-point square that takes every pointer over it. A drag moves the vertex
// by the pointer's way across the map; the editor moves the vertex and gives
// the handle its new coordinate.
Item {
    id: root
    // The map's projection (KittenMapProjection).
    required property var projection
    property real lat: 0
    property real lng: 0
    signal moved(real lat, real lng)

    // Read with the projection's revision, so it follows every pan and zoom.
    readonly property point anchor: root.projection.ready && root.projection.revision >= 0
        ? root.projection.toPoint(root.lat, root.lng) : Qt.point(0, 0)

    objectName: "labelZoneVertexHandle"
    visible: root.projection.ready
    width: 44
    height: 44
    x: anchor.x - width / 2
    y: anchor.y - height / 2

    Rectangle {
        anchors.centerIn: parent
        width: 20
        height: 20
        radius: 10
        color: "white"

        Rectangle {
            anchors.centerIn: parent
            width: 16
            height: 16
            radius: 8
            color: "#FFC107"
        }
    }

    MouseArea {
        id: drag
        property point last

        anchors.fill: parent
        preventStealing: true
        onPressed: (mouse) => { last = mapToItem(root.parent, mouse.x, mouse.y) }
        onPositionChanged: (mouse) => {
            if (!pressed || !root.projection.ready)
                return
            const now = mapToItem(root.parent, mouse.x, mouse.y)
            const at = root.projection.toPoint(root.lat, root.lng)
            const c = root.projection.toCoordinate(Qt.point(at.x + now.x - last.x, at.y + now.y - last.y))
            last = now
            root.moved(c.lat, c.lng)
        }
    }
}
