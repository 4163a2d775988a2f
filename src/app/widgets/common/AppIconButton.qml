import QtQuick
import Quillo

// A round icon button with a hover and press wash.
Item {
    id: root
    property string iconName
    property real iconSize: 22
    property color iconColor: Theme.appBarForeground
    property string tooltip
    signal clicked()

    implicitWidth: 40
    implicitHeight: 40
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    Keys.onReturnPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.primary
        opacity: mouse.pressed ? 0.16 : (mouse.containsMouse || root.activeFocus ? 0.08 : 0)
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    AppIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: root.iconSize
        color: root.iconColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
