import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Asks for the six-digit PIN shown on the other device. Six boxes lie over an
// invisible field that takes the digits; the sixth digit submits at once.
Popup {
    id: root
    required property E2eLinkDeviceScreenModel model
    property real windowWidth: 400
    readonly property real boxWidth: root.model.pinBoxWidth(windowWidth)

    objectName: "pinDialog"
    anchors.centerIn: parent
    modal: true
    padding: 24
    visible: root.model.pinDialogOpen
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: { cells.clear(); root.model.cancelPin() }
    onOpened: cells.takeFocus()

    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }

    Column {
        spacing: 20

        Text {
            textFormat: Text.PlainText
            objectName: "pinTitle"
            text: root.model.pinTitleText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.model.pinHintText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.muted
        }
        E2ePinCells {
            id: cells
            anchors.horizontalCenter: parent.horizontalCenter
            boxWidth: root.boxWidth
            onSubmitted: (text) => root.model.submitPin(text)
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "pinCancel"
                kind: "text"
                text: root.model.pinCancelText
                onClicked: root.model.cancelPin()
            }
            AppButton {
                objectName: "pinConfirm"
                kind: "filled"
                text: root.model.pinConfirmText
                enabled: cells.text.trim().length === 6
                onClicked: root.model.submitPin(cells.text)
            }
        }
    }
}
