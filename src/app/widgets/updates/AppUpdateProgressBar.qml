import QtQuick
import Quillo

// A thin bar with rounded ends showing a share between 0 and 1.
Rectangle {
    id: root
    property real fraction: 0
    property color tint: "#7C6FF0"

    objectName: "updateProgressBar"
    implicitHeight: 6
    radius: height / 2
    color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.15)

    Rectangle {
        objectName: "updateProgressFill"
        height: parent.height
        radius: height / 2
        width: Math.max(0, Math.min(1, root.fraction)) * parent.width
        color: root.tint
    }
}
