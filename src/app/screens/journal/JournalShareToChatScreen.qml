pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The chats a journal item can be posted into; a tap sends it there.
Rectangle {
    id: root
    required property JournalShareToChatScreenModel model
    property AppNavigator navigator

    objectName: "journalShareScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            objectName: "journalShareBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "journalShareTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.model.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
    }
    ChatPickerList {
        objectName: "journalShareTargets"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom; topMargin: 4 }
        rowNamePrefix: "journalShareTo_"
        chats: root.model.chats
        onPicked: (conversationId, title) => root.model.sendTo(conversationId, title)
    }
}
