import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The round icon button of the media editors: a 44-pixel circle, a white
// 26-pixel icon, a light fill when primary and dark grey otherwise. A
// disabled button takes no taps and shows no press wash, and looks the same.
Item {
    id: root
    property string iconName
    property bool primary: false
    property string tooltip
    signal clicked()

    implicitWidth: 44
    implicitHeight: 44
    activeFocusOnTab: root.enabled
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip
    Keys.onReturnPressed: if (root.enabled) root.clicked()
    Keys.onSpacePressed: if (root.enabled) root.clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.primary ? Qt.rgba(1, 1, 1, 0.22) : "#3A3A3C"
    }
    // The press wash, inside the circle.
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "white"
        opacity: !root.enabled ? 0 : (mouse.pressed ? 0.24 : (mouse.containsMouse || root.activeFocus ? 0.08 : 0))
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    AppIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: 26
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
