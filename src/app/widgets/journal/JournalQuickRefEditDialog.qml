import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Quillo

// Edits one quick-reference line: the stored value as it is, focused at
// once. "Save" hands the text back; "Cancel" or closing changes nothing.
Popup {
    id: root
    property var texts: ({})
    property string field
    signal saved(string field, string value)

    function edit(field, value) {
        root.field = field;
        area.text = value;
        root.open();
    }

    objectName: "quickRefEditor"
    parent: T.Overlay.overlay
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 420
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
    onOpened: area.forceActiveFocus()

    Column {
        width: root.availableWidth
        spacing: 16
        Text {
            width: parent.width
            text: root.field === "phone" ? root.texts.phoneTitle ?? "" : root.texts.addressTitle ?? ""
            textFormat: Text.PlainText
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        Rectangle {
            width: parent.width
            height: Math.min(area.implicitHeight, (root.field === "phone" ? 2 : 8) * 22 + 16) + 4
            radius: Theme.fieldRadius
            color: Theme.surfaceContainerLow
            border.color: area.activeFocus ? Theme.primary : Theme.outlineVariant
            TextArea {
                id: area
                objectName: "quickRefEditorField"
                textFormat: TextEdit.PlainText
                anchors.fill: parent
                placeholderText: root.field === "phone" ? root.texts.phoneTitle ?? "" : root.texts.addressTitle ?? ""
                wrapMode: TextEdit.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 15
                background: null
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "quickRefEditorCancel"
                kind: "text"
                text: root.texts.cancel ?? ""
                onClicked: root.close()
            }
            AppButton {
                objectName: "quickRefEditorSave"
                text: root.texts.save ?? ""
                onClicked: {
                    const value = area.text;
                    root.close();
                    root.saved(root.field, value);
                }
            }
        }
    }
}
