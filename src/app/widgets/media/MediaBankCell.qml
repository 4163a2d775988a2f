import QtQuick
import Quillo

// One cell of the media bank: the thumbnail (videos with their play mark)
// under a thin border; while selecting, a tint and outline when selected and
// a mark in the top-right corner. A click, a long press and a right click
// are reported; the screen decides what they do.
Item {
    id: root
    property var cell: ({})
    property int decodeWidth: 200
    property bool selecting: false
    property bool selected: false

    signal tapped()
    signal longPressed(point scenePoint)
    signal rightClicked(point scenePoint)

    objectName: "bankCell_" + (root.cell.messageId ?? "")

    ChatMediaGridThumb {
        anchors.fill: parent
        cell: root.cell
        decodeWidth: root.decodeWidth
    }
    Rectangle {
        objectName: "bankCellSelected"
        anchors.fill: parent
        visible: root.selecting && root.selected
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.22)
        border.color: Theme.primary
        border.width: 3
    }
    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: Qt.rgba(0, 0, 0, 0.08)
        border.width: 1
    }
    Item {
        objectName: "bankCellMark"
        visible: root.selecting
        anchors { top: parent.top; right: parent.right; margins: 6 }
        width: 24
        height: 24
        // A soft shadow so that the empty ring shows on light pictures.
        Rectangle {
            anchors.centerIn: parent
            width: 24
            height: 24
            radius: 12
            color: Qt.rgba(0, 0, 0, root.selected ? 0 : 0.22)
        }
        Rectangle {
            anchors.centerIn: parent
            width: 20
            height: 20
            radius: 10
            color: root.selected ? "white" : "transparent"
            border.color: "white"
            border.width: root.selected ? 0 : 2
        }
        AppIcon {
            anchors.centerIn: parent
            visible: root.selected
            name: "check_circle_solid"
            size: 24
            color: Theme.primary
        }
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: (mouse) => {
            if (mouse.button === Qt.RightButton)
                root.rightClicked(root.mapToItem(null, mouse.x, mouse.y));
        }
        onClicked: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                root.tapped();
        }
        onPressAndHold: (mouse) => {
            if (mouse.button === Qt.LeftButton)
                root.longPressed(root.mapToItem(null, mouse.x, mouse.y));
        }
    }
}
