import QtQuick
import QtQuick.Controls
import Quillo

// A small round raised map button with an icon and a tooltip.
Rectangle {
    id: root
    property string icon
    property string tooltip
    signal pressed

    width: 44
    height: 44
    radius: 22
    color: "white"
    border.color: "#26000000"
    border.width: 1

    AppIcon {
        anchors.centerIn: parent
        name: root.icon
        size: 22
        color: "#1C1C1E"
    }
    TapHandler {
        onTapped: root.pressed()
    }
    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered && root.tooltip !== ""
    ToolTip.text: root.tooltip
    ToolTip.delay: 500
}
