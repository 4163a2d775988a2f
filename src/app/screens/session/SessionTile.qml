import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One signed-in device: platform icon, label and last-seen text; this device
// carries "Here", any other one a sign-out button (a tap on the tile too).
Rectangle {
    id: root
    required property string sessionId
    required property string deviceLabel
    required property string subtitle
    required property string iconName
    required property string tileColor
    required property bool current
    property string hereText
    property string signOutTooltip
    signal signOutRequested(string sessionId)

    objectName: "sessionTile_" + sessionId
    implicitHeight: 68
    radius: Theme.tileRadius
    color: Theme.surface
    border.width: current ? 1.5 : 1
    border.color: current ? Theme.primary : Theme.outlineVariant

    MouseArea {
        anchors.fill: parent
        enabled: !root.current
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.signOutRequested(root.sessionId)
    }
    Rectangle {
        id: square
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        width: 40
        height: 40
        radius: 10
        color: root.tileColor
        AppIcon {
            anchors.centerIn: parent
            name: root.iconName
            size: 22
            color: "#3A3A4A"
        }
    }
    Column {
        anchors { left: square.right; leftMargin: 12; right: trailing.left; rightMargin: 8 }
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            textFormat: Text.PlainText
            objectName: "sessionLabel"
            width: parent.width
            elide: Text.ElideRight
            text: root.deviceLabel
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            objectName: "sessionSubtitle"
            width: parent.width
            elide: Text.ElideRight
            text: root.subtitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallSize
            color: Theme.muted
        }
    }
    Item {
        id: trailing
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        width: root.current ? here.implicitWidth + 8 : 44
        height: 40
        Text {
            textFormat: Text.PlainText
            id: here
            objectName: "sessionHere"
            visible: root.current
            anchors.centerIn: parent
            text: root.hereText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallSize
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        AppIconButton {
            objectName: "sessionSignOut"
            visible: !root.current
            anchors.centerIn: parent
            iconName: "logout"
            iconColor: Theme.error
            tooltip: root.signOutTooltip
            onClicked: root.signOutRequested(root.sessionId)
            ToolTip.visible: hover.hovered
            ToolTip.text: root.signOutTooltip
            HoverHandler { id: hover }
        }
    }
}
