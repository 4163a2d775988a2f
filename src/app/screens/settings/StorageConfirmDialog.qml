import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The question before a clean-up: "Cancel" and one filled button in the
// look the action asks for; only the filled button confirms.
Popup {
    id: root
    property string action
    property string title
    property string body
    property string confirmText
    property string cancelText
    property string look: "default"
    signal confirmed(string action)

    objectName: "storageConfirmDialog"
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: Math.min(420, parent ? parent.width - 32 : 420)
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }

    contentItem: Column {
        width: root.availableWidth
        spacing: 16
        Text {
            textFormat: Text.PlainText
            objectName: "storageDialogTitle"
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
            objectName: "storageDialogBody"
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
                objectName: "storageDialogCancel"
                kind: "text"
                text: root.cancelText
                onClicked: root.close()
            }
            AppButton {
                objectName: "storageDialogConfirm"
                text: root.confirmText
                accent: root.look === "destructive" ? Theme.error
                      : root.look === "safe" ? Qt.rgba(0x2E / 255, 0x7D / 255, 0x32 / 255, 1) : Theme.primary
                onClicked: {
                    root.close()
                    root.confirmed(root.action)
                }
            }
        }
    }
}
