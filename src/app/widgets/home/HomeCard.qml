import QtQuick
import Quillo

// A home card's white surface: 16 px of room left and right, 8 below; the
// whole card takes taps when `tappable`.
Item {
    id: root
    default property alias content: inner.data
    property bool tappable: false
    property color tint: "white"
    property color borderColor: "#ECEAF5"
    property real padding: 14
    signal tapped()

    implicitHeight: inner.childrenRect.height + 2 * padding + 8

    Rectangle {
        id: surface
        x: 16
        width: root.width - 32
        height: root.height - 8
        radius: 18
        color: root.tint
        border.width: 1
        border.color: root.borderColor
        Rectangle {  // the ink of a press
            anchors.fill: parent
            radius: parent.radius
            color: "#10000000"
            visible: tap.pressed
        }
        Item {
            id: inner
            x: root.padding
            y: root.padding
            width: parent.width - 2 * root.padding
            height: parent.height - 2 * root.padding
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            enabled: root.tappable
            cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.tapped()
        }
    }
}
