import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The pairing code on screen: the dots and markers, an outer ring on the code
// radius and the product word in the clear centre (the last two exist only
// on screen, not in the vault's PNG).
Item {
    id: root

    property var blob
    property real size: 280

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    VisualCodeImage {
        id: image
        objectName: "visualCodeImage"
        anchors.fill: parent
        blob: root.blob
    }

    BusyIndicator {
        objectName: "visualCodeProgress"
        anchors.centerIn: parent
        width: 24
        height: 24
        running: !image.ready
        visible: !image.ready
    }

    // The ring's outer edge lies on the code radius, 0.45 of the width.
    Rectangle {
        readonly property real ringRadius: 0.45 * root.width
        readonly property real stroke: Math.max(2, 0.045 * ringRadius)
        anchors.centerIn: parent
        width: 2 * ringRadius
        height: width
        radius: width / 2
        color: "transparent"
        border.color: "black"
        border.width: stroke
    }

    Item {
        anchors.centerIn: parent
        width: 0.306 * root.size
        height: 0.0765 * root.size

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "Quillo"
            color: "black"
            font.pixelSize: 0.099 * root.size
            font.weight: 800
            font.letterSpacing: -0.5
            lineHeight: 1.0
            // Scaled down to fit the box, never up.
            scale: Math.min(1, parent.width / Math.max(1, implicitWidth),
                            parent.height / Math.max(1, implicitHeight))
        }
    }
}
