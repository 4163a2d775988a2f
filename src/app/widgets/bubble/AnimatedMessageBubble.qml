import QtQuick
import Quillo

// A plain bubble: the text and the time in a rounded box, on the sender's
// side. The message bubble proper replaces it with the same interface.
Item {
    id: root
    property var message
    property real availableWidth: 320
    property bool animateEnter: false
    signal quoteTapped(string messageId)

    readonly property bool mine: message ? message.mine === true : false
    readonly property string text: message && message.text ? message.text : ""

    implicitWidth: availableWidth
    implicitHeight: box.height + 4

    Rectangle {
        id: box
        objectName: "messageBubble"
        y: 2
        x: root.mine ? root.availableWidth - width - 12 : 12
        width: Math.min(Math.max(body.implicitWidth, time.implicitWidth) + 24,
                        root.availableWidth * 0.75)
        height: body.height + time.height + 14
        radius: 16
        color: root.mine ? "#FF6FA8F5" : "#FFF0F1F4"
        opacity: root.animateEnter ? 0 : 1
        Component.onCompleted: if (root.animateEnter) opacity = 1
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }

        Text {
            id: body
            objectName: "messageText"
            x: 12
            y: 6
            width: box.width - 24
            text: root.text
            wrapMode: Text.Wrap
            color: root.mine ? "white" : "#FF1F2328"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Text {
            id: time
            anchors { right: parent.right; rightMargin: 10; top: body.bottom; topMargin: 2 }
            text: root.message && root.message.createdAt ? Qt.formatTime(root.message.createdAt, "hh:mm") : ""
            color: root.mine ? "#D9FFFFFF" : "#FF8E949C"
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }
}
