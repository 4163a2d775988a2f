import QtQuick
import Quillo

// One person of the strip: the avatar (with the presence dot when the user
// may see it) over the first name.
Item {
    id: root
    required property string userId
    required property string firstName
    required property var user
    required property bool showPresence
    signal tapped(string userId)

    objectName: "personChip_" + userId
    width: 76
    height: 104

    UserAvatar {
        id: avatar
        anchors.horizontalCenter: parent.horizontalCenter
        y: 10
        user: root.user
        radius: 28
        showOnline: root.showPresence
    }
    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; right: parent.right; top: avatar.bottom; topMargin: 6 }
        horizontalAlignment: Text.AlignHCenter
        text: root.firstName
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.fontFamily
        font.pixelSize: 12
        color: "#374151"
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped(root.userId)
    }
}
