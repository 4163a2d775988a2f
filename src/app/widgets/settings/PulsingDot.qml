import QtQuick
import Quillo

// A warning-red dot with a soft glow. It breathes a few times when it comes
// on screen, then stays lit: the badges that hold it can stay up all day,
// and a dot that never stopped would keep the whole window drawing.
Rectangle {
    id: root
    property real diameter: 5
    property color tint: "#B42318"
    // Each breath dims to 0.45 and lights up again, 1800 ms each way.
    property int breaths: 2
    readonly property bool breathing: breath.running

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
        id: breath
        running: root.visible
        loops: root.breaths
        NumberAnimation { from: 1.0; to: 0.45; duration: 1800; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.45; to: 1.0; duration: 1800; easing.type: Easing.InOutQuad }
    }
}
