import QtQuick
import Quillo

// One action of the menu: a tinted square with the icon, then the label; a
// destructive action is red whatever colour it was given.
Item {
    id: row

    property var action
    property bool showDivider: false
    readonly property color accent: action.destructive ? "#E05252" : action.color

    signal chosen

    implicitHeight: 52

    Rectangle {
        visible: row.showDivider
        width: parent.width
        height: 1
        color: Qt.rgba(0, 0, 0, 0.06)
    }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        radius: 12
        color: hover.hovered ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
    }

    Rectangle {
        id: square

        x: 6
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 12
        color: row.action.destructive ? "#FDEAEA"
                                      : Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.14)

        AppIcon {
            anchors.centerIn: parent
            name: row.action.icon
            size: 19
            color: row.accent
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "label"
        anchors.left: square.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.action.label
        color: row.action.destructive ? "#E05252" : "#1A1430"
        font.pixelSize: 15
        font.weight: Font.DemiBold
        font.letterSpacing: -0.2
        elide: Text.ElideRight
    }

    HoverHandler {
        id: hover

        cursorShape: Qt.PointingHandCursor
    }

    MouseArea {
        anchors.fill: parent
        onClicked: row.chosen()
    }
}
