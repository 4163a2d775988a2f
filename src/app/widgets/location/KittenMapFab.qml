import QtQuick
import QtQuick.Controls
import Quillo

// A round map button; filled violet while its state is on. The label is
// its tooltip.
Rectangle {
    id: root
    property string icon
    property string label
    property bool active: false
    signal pressed

    width: 40
    height: 40
    radius: 20
    color: root.active ? "#7C6FF0" : "white"
    border.color: "#1F000000"
    border.width: 1

    AppIcon {
        anchors.centerIn: parent
        name: root.icon
        size: 20
        color: root.active ? "white" : "#7C6FF0"
    }

    TapHandler {
        id: tap
        onTapped: root.pressed()
    }
    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered && root.label !== ""
    ToolTip.text: root.label
    ToolTip.delay: 500
}
