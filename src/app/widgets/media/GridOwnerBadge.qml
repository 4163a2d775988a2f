import QtQuick
import Quillo

// Whose the media is, on a shared-media cell: "You" in a small pill for one's
// own, else the sender's small round picture; nothing for an unknown sender.
Item {
    id: root
    property bool mine: false
    property bool hasSender: false
    property var sender: null
    property string ownLabel

    implicitWidth: root.mine ? pill.width : (root.hasSender ? 20 : 0)
    implicitHeight: root.mine ? pill.height : (root.hasSender ? 20 : 0)

    Rectangle {
        id: pill
        objectName: "gridOwnPill"
        visible: root.mine
        width: ownText.implicitWidth + 12
        height: ownText.implicitHeight + 4
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.28)
        border.color: Qt.rgba(1, 1, 1, 0.85)
        border.width: 1
        Text {
            id: ownText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: root.ownLabel
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.Bold
        }
    }
    Rectangle {
        objectName: "gridSenderRing"
        visible: !root.mine && root.hasSender
        width: 20
        height: 20
        radius: 10
        color: "white"
        UserAvatar {
            anchors.centerIn: parent
            user: root.sender
            radius: 8
        }
    }
}
