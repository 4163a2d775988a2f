import QtQuick
import Quillo

// The bottom bar's floating, softly shadowed, rounded shell.
Item {
    id: root
    default property alias content: surface.content

    implicitHeight: Math.max(44, surface.implicitHeight)

    Rectangle {  // soft shadow
        anchors.fill: parent
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        radius: 24
        color: "#1A5E52C4"
    }
    SolidNavSurface {
        id: surface
        anchors.fill: parent
        borderRadius: 22
        border.width: 1
        border.color: "#14000000"
    }
}
