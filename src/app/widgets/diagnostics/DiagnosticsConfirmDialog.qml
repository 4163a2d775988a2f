import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A question with "Cancel" and one filled button; only the filled button
// confirms, closing it any other way cancels.
Popup {
    id: root
    property string title
    property string body
    property string confirmText
    property string cancelText
    // A screen with several of these names each one's confirm button.
    property string confirmName: "confirmDialogConfirm"
    // A filled button on the error colour for what cannot be undone.
    property bool destructive: false
    signal confirmed()

    objectName: "confirmDialog"
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 400
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }

    contentItem: Column {
        width: root.availableWidth
        spacing: 16
        Text {
            textFormat: Text.PlainText
            objectName: "confirmDialogTitle"
            width: parent.width
            text: root.title
            wrapMode: Text.Wrap
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        Text {
            textFormat: Text.PlainText
            objectName: "confirmDialogBody"
            width: parent.width
            text: root.body
            wrapMode: Text.Wrap
            color: Theme.dialogContent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "confirmDialogCancel"
                kind: "text"
                text: root.cancelText
                onClicked: root.close()
            }
            AppButton {
                objectName: root.confirmName
                text: root.confirmText
                accent: root.destructive ? Theme.error : Theme.primary
                onClicked: {
                    root.close()
                    root.confirmed()
                }
            }
        }
    }
}
