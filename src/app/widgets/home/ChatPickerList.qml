pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The user's chats as rows to pick one from (forwarding, sharing a board or a
// journal item): the group's or the other member's picture and the title.
// `chats` holds the rows chatPickerRows() makes.
ListView {
    id: root
    property var chats: []
    property string rowNamePrefix: "chatPick_"
    property bool busy: false
    signal picked(string conversationId, string title)

    clip: true
    model: root.chats
    delegate: Item {
        id: row
        required property var modelData
        objectName: root.rowNamePrefix + row.modelData.conversationId
        width: ListView.view.width
        height: 64
        Rectangle {
            anchors.fill: parent
            color: rowTap.pressed ? "#EDE9FF" : rowTap.containsMouse ? "#F5F3FF" : "transparent"
        }
        // A group's picture or the other member's; both are cheap, and a
        // bound component cannot be handed to a loader made elsewhere.
        Item {
            id: avatar
            x: 16
            width: 44
            height: 44
            anchors.verticalCenter: parent.verticalCenter
            GroupAvatar {
                visible: row.modelData.isGroup
                name: row.modelData.isGroup ? row.modelData.groupName : ""
                avatarUrl: row.modelData.isGroup ? row.modelData.avatarUrl : ""
                radius: 22
            }
            UserAvatar {
                visible: !row.modelData.isGroup
                user: row.modelData.user
                radius: 22
                showOnline: false
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors { left: avatar.right; leftMargin: 14; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: row.modelData.title
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 15
            color: Theme.onSurface
        }
        MouseArea {
            id: rowTap
            anchors.fill: parent
            hoverEnabled: true
            enabled: !root.busy
            onClicked: root.picked(row.modelData.conversationId, row.modelData.title)
        }
    }
}
