import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A white icon button of the camera's bottom bar. Disabled, it takes no
// clicks and dims.
Item {
    id: root
    property string iconName
    property string tooltip
    signal clicked()

    implicitWidth: 48
    implicitHeight: 48
    width: implicitWidth
    height: implicitHeight
    opacity: root.enabled ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "white"
        opacity: mouse.pressed ? 0.18 : (mouse.containsMouse ? 0.08 : 0)
    }
    AppIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: 28
        color: "white"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: root.enabled
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    ToolTip.visible: root.tooltip.length > 0 && mouse.containsMouse
    ToolTip.text: root.tooltip
    ToolTip.delay: 600
}
