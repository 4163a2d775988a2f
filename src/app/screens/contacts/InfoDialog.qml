pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Draws the dialog a contact or group page's model describes (its `dialog`
// map) and hands the answer back; the model decides what follows.
Popup {
    id: root
    required property InfoDialogHost host
    readonly property var spec: root.host.dialog

    objectName: "infoDialog"
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 420
    padding: 24
    visible: root.spec.open === true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
    // Closing other than by a button counts as dismissing.
    onClosed: if (root.spec.open === true) root.host.answerDialog("")

    contentItem: Column {
        width: root.availableWidth
        spacing: 16
        Text {
            textFormat: Text.PlainText
            objectName: "infoDialogTitle"
            width: parent.width
            text: root.spec.title ?? ""
            wrapMode: Text.Wrap
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        Text {
            textFormat: Text.PlainText
            objectName: "infoDialogBody"
            visible: text !== ""
            width: parent.width
            text: root.spec.body ?? ""
            wrapMode: Text.Wrap
            color: Theme.dialogContent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }
        AppTextField {
            objectName: "infoDialogField"
            visible: root.spec.hasField === true
            width: parent.width
            label: root.spec.hint ?? ""
            text: root.spec.field ?? ""
            onTextChanged: root.host.setDialogField(text)
        }
        ListView {
            objectName: "infoDialogOptions"
            visible: (root.spec.options ?? []).length > 0
            width: Math.min(parent.width, 320)
            height: visible ? Math.min(360, contentHeight) : 0
            clip: true
            model: root.spec.options ?? []
            delegate: CheckBox {
                required property var modelData
                objectName: "option_" + modelData.id
                width: ListView.view.width
                text: modelData.label
                checked: modelData.checked
                font.family: Theme.fontFamily
                onToggled: root.host.setDialogOption(modelData.id, checked)
            }
        }
        Flow {
            anchors.right: parent.right
            spacing: 8
            layoutDirection: Qt.RightToLeft
            Repeater {
                model: (root.spec.actions ?? []).slice().reverse()
                delegate: AppButton {
                    required property var modelData
                    objectName: "infoAction_" + (modelData.value === "" ? "cancel" : modelData.value)
                    kind: modelData.filled ? "filled" : "text"
                    accent: modelData.confirm && root.spec.danger ? "#D32F2F" : Theme.primary
                    text: modelData.text
                    onClicked: root.host.answerDialog(modelData.value)
                }
            }
        }
    }
}
