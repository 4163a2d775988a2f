import QtQuick
import Quillo

// A window button of the title strip: 46 by 40, a tinted box and a darker
// icon while the pointer is over it; no separate pressed look.
Rectangle {
    id: button
    property string iconName
    property real iconSize: 16
    property color hoverColor: "#EDEAF6"
    property color hoverIconColor: "#5B5378"
    property string accessibleName
    readonly property bool hovered: mouse.containsMouse
    readonly property color iconColor: hovered ? hoverIconColor : "#8A82A6"
    signal tapped()

    width: 46
    height: 40
    color: hovered ? hoverColor : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    AppIcon {
        anchors.centerIn: parent
        name: button.iconName
        size: button.iconSize
        color: button.iconColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.tapped()
    }
}
