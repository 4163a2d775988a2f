import QtQuick
import Qt5Compat.GraphicalEffects
import Quillo

// The white card of the health detail: 16 px corners, a thin border, a soft
// shadow and 16 px inside; children go into the content column.
Item {
    id: root
    default property alias content: column.data
    property alias spacing: column.spacing
    // Drawn behind the content, clipped to the rounded card; takes no input.
    property Component decoration: null

    implicitHeight: column.implicitHeight + 32
    height: implicitHeight

    RectangularGlow {
        anchors { fill: surface; topMargin: 4; bottomMargin: -4 }
        glowRadius: 8
        spread: 0
        cornerRadius: 16 + glowRadius
        color: Qt.rgba(0, 0, 0, 0.05)
    }
    Rectangle {
        id: surface
        anchors.fill: parent
        radius: 16
        color: "white"
        border.width: 1
        border.color: "#EDEAF6"
    }
    Loader {
        id: decorationLoader
        anchors.fill: surface
        sourceComponent: root.decoration
        active: root.decoration !== null
        visible: false
    }
    Rectangle {
        id: mask
        anchors.fill: surface
        radius: 16
        visible: false
    }
    OpacityMask {
        anchors.fill: surface
        visible: decorationLoader.active
        source: decorationLoader
        maskSource: mask
    }
    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
    }
}
