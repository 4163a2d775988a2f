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

    ChatPickerList {
        objectName: "forwardTargets"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom; topMargin: 4 }
        rowNamePrefix: "forwardTo_"
        chats: root.model.chats
        busy: root.model.forwarding
        onPicked: (conversationId) => root.model.forwardTo(conversationId)
    }
}
