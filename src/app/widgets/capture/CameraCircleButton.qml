import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A white icon on a dark translucent circle, floating over the camera
// preview. Disabled, it takes no clicks and dims.
Item {
    id: root
    property string iconName
    property string tooltip
    signal clicked()

    implicitWidth: 44
    implicitHeight: 44
    width: implicitWidth
    height: implicitHeight
    opacity: root.enabled ? 1 : 0.45
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mouse.pressed ? Qt.rgba(0, 0, 0, 0.6) : Qt.rgba(0, 0, 0, 0.38)
    }
    AppIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: 24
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
