import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Edits one sticker's meaning: "Save" (or Enter) answers with the text,
// "Clear" (labelled stickers only) with nothing, "Cancel" or closing with no
// answer at all.
Popup {
    id: root
    property var texts: ({})
    property var sticker: ({})
    signal answered(string packId, string file, string text)

    function edit(target) {
        root.sticker = target;
        field.text = target.label || "";
        root.open();
    }
    function finish(text) {
        root.close();
        root.answered(root.sticker.packId, root.sticker.file, text);
    }

    objectName: "stickerLabelDialog"
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 420
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
    onOpened: field.input.forceActiveFocus()

    Column {
        width: root.availableWidth
        spacing: 12
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: root.texts.dialog || ""
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        AppTextField {
            id: field
            objectName: "stickerLabelField"
            width: parent.width
            iconName: "sentiment_satisfied"
            label: root.texts.hint || ""
            onAccepted: root.finish(field.text)
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: root.texts.helper || ""
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "stickerLabelCancel"
                kind: "text"
                text: root.texts.cancel || ""
                onClicked: root.close()
            }
            AppButton {
                objectName: "stickerLabelClear"
                kind: "text"
                visible: root.sticker.labelled === true
                text: root.texts.clear || ""
                onClicked: root.finish("")
            }
            AppButton {
                objectName: "stickerLabelSave"
                text: root.texts.save || ""
                onClicked: root.finish(field.text)
            }
        }
    }
}
