import QtQuick
import Quillo

// A white rounded card that stacks the rows (and dividers) it is given.
Rectangle {
    id: root
    default property alias rows: stack.data

    implicitHeight: stack.implicitHeight
    width: parent ? parent.width : implicitWidth
    color: "white"
    radius: 20
    border.width: 1
    border.color: "#EDEAF6"
    clip: true

    Column {
        id: stack
        width: root.width
    }
}
