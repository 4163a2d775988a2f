pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The chats the messages can go to; a tap forwards copies into that chat.
Rectangle {
    id: root
    required property ForwardScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "forwardScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "forwardTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.model.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        AppLoader {
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            visible: root.model.forwarding
            size: 20
        }
    }

    ListView {
        objectName: "forwardTargets"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom; topMargin: 4 }
        clip: true
        model: root.model.chats
        delegate: Item {
            id: row
            required property var modelData
            objectName: "forwardTo_" + row.modelData.conversationId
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
                enabled: !root.model.forwarding
                onClicked: root.model.forwardTo(row.modelData.conversationId)
            }
        }
    }
}
