import QtQuick
import Quillo

// A plain field that sends text through the chat; it stands in for the
// composer and shows the files dropped on the screen.
Rectangle {
    id: root
    required property ChatScreenModel screen

    objectName: "chatComposer"
    implicitHeight: column.implicitHeight + 16
    color: Theme.surface

    function submit() {
        if (root.screen.send(field.text))
            field.text = "";
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.divider
    }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
        spacing: 6

        Text {
            objectName: "droppedFiles"
            width: parent.width
            visible: root.screen.droppedFilesText.length > 0
            text: root.screen.droppedFilesText
            elide: Text.ElideMiddle
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallSize
        }
        Row {
            width: parent.width
            spacing: 8

            Rectangle {
                width: parent.width - send.width - 8
                height: 40
                radius: 20
                color: Theme.surfaceContainerHigh

                TextInput {
                    id: field
                    objectName: "composerField"
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
                    clip: true
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.bodySize
                    enabled: !root.screen.offline
                    onAccepted: root.submit()

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: field.text.length === 0
                        text: root.screen.composerHint
                        color: Theme.muted
                        font: field.font
                    }
                }
            }
            AppIconButton {
                id: send
                objectName: "composerSend"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "send"
                iconColor: Theme.primary
                tooltip: root.screen.sendText
                onClicked: root.submit()
            }
        }
    }
}
