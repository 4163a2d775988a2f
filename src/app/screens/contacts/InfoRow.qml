import QtQuick
import Quillo

// One row of the contact and group pages: a leading icon, a title with an
// optional subtitle, and an optional trailing item (a switch or a chevron).
Item {
    id: root
    property string iconName
    property string title
    property string subtitle
    property color accent: Theme.onSurface
    property color iconColor: root.accent
    property bool circled: false
    property bool chevron: false
    default property alias trailing: trailingSlot.data
    signal clicked()

    implicitHeight: Math.max(56, texts.implicitHeight + 20)
    opacity: enabled ? 1 : 0.5

    Rectangle {
        anchors.fill: parent
        color: tap.containsMouse && root.enabled ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
    }
    Rectangle {
        id: iconBox
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 36; height: 36; radius: 18
        color: root.circled ? Theme.primaryContainer : "transparent"
        AppIcon {
            anchors.centerIn: parent
            name: root.iconName
            size: 22
            color: root.circled ? Theme.primary : root.iconColor
        }
    }
    Column {
        id: texts
        anchors { left: iconBox.right; leftMargin: 14; right: trailingSlot.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: root.title
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 15
            color: root.accent
        }
        Text {
            textFormat: Text.PlainText
            visible: root.subtitle !== ""
            width: parent.width
            text: root.subtitle
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
        }
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
    Item {
        id: trailingSlot
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        width: root.chevron ? 20 : childrenRect.width
        height: childrenRect.height
        AppIcon {
            visible: root.chevron
            name: "chevron_right"
            size: 20
            color: Theme.onSurfaceVariant
        }
    }
}
