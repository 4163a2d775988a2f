import QtQuick
import Quillo

// Stands in for the conversation screen until it is built: the conversation's
// id and a close action. Embedded in the home's panel, or pushed as a page
// (then its model carries the id).
Rectangle {
    id: root
    property var model: null
    property AppNavigator navigator
    property string conversationId: root.model ? root.model.conversationId : ""
    property bool embedded: false
    signal closeRequested()

    objectName: "chatScreen"
    color: Theme.pageBackground

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            objectName: "chatScreenConversationId"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.conversationId
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.onSurfaceVariant
        }
        AppIconButton {
            objectName: "chatScreenClose"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "close"
            onClicked: {
                if (root.embedded)
                    root.closeRequested();
                else if (root.navigator)
                    root.navigator.popAppRoute();
            }
        }
    }
}
