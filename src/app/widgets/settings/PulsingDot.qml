import QtQuick
import Quillo

// A warning-red dot with a soft glow that breathes while it is on screen.
Rectangle {
    id: root
    property real diameter: 5
    property color tint: "#B42318"

    width: diameter
    height: diameter
    radius: diameter / 2
    color: tint

    Rectangle {
        anchors.centerIn: parent
        width: root.diameter + 3
        height: width
        radius: width / 2
        color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.4)
        z: -1
    }
    SequentialAnimation on opacity {
        running: root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0.45; to: 1.0; duration: 1800; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.0; to: 0.45; duration: 1800; easing.type: Easing.InOutQuad }
    }
}
