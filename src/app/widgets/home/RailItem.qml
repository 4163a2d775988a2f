import QtQuick
import Quillo

// One rail entry: a 49-pixel circle holding the avatar, ringed in the
// primary colour while selected, with the unread badge on its top right; a
// tap ripples and runs `tapped`. 8 pixels of room above and below.
Item {
    id: item
    property bool selected: false
    // "" for no badge.
    property string badgeText: ""
    property real extraTop: 0
    default property alias avatar: box.data
    readonly property bool hovered: mouse.containsMouse
    signal tapped()

    implicitWidth: 49
    implicitHeight: 49 + 16 + extraTop
    Accessible.role: Accessible.Button

    Item {
        id: box
        objectName: "railItemBox"
        width: 49
        height: 49
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8 + item.extraTop

        Rectangle {
            id: ripple
            anchors.centerIn: parent
            width: 49
            height: 49
            radius: width / 2
            color: Theme.primary
            opacity: mouse.pressed ? 0.16 : (mouse.containsMouse ? 0.06 : 0)
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
    }

    Rectangle {
        objectName: "railItemRing"
        anchors.fill: box
        radius: width / 2
        color: "transparent"
        border.width: 2.5
        border.color: item.selected ? Theme.primary : "transparent"
    }

    Rectangle {
        objectName: "railBadge"
        visible: item.badgeText !== ""
        height: 16
        width: Math.max(16, badgeLabel.implicitWidth + 8)
        radius: 10
        color: "#E53935"
        x: box.x + box.width - width + 2
        y: box.y - 2

        Text {
            textFormat: Text.PlainText
            id: badgeLabel
            objectName: "railBadgeText"
            anchors.centerIn: parent
            text: item.badgeText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 9
            font.bold: true
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: box
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.tapped()
    }
}
