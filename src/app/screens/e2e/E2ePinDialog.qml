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
    onClosed: { field.text = ""; root.model.cancelPin() }
    onOpened: field.forceActiveFocus()

    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }

    contentItem: Column {
        spacing: 20

        Text {
            objectName: "pinTitle"
            text: root.model.texts.pinTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
            color: Theme.onSurface
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.model.texts.pinHint
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.muted
        }
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 6 * root.boxWidth + 5 * 8
            height: root.boxWidth * 56 / 44

            Row {
                spacing: 8
                Repeater {
                    model: 6
                    delegate: Rectangle {
                        required property int index
                        readonly property bool current: field.activeFocus
                            && index === Math.min(field.text.length, 5)
                        width: root.boxWidth
                        height: root.boxWidth * 56 / 44
                        radius: 10
                        color: Theme.surfaceContainerLow
                        border.color: current ? Theme.primary : Theme.outline
                        border.width: current ? 2.5 : 1
                        Text {
                            anchors.centerIn: parent
                            text: field.text.charAt(parent.index)
                            font.family: Theme.fontFamily
                            font.pixelSize: root.boxWidth / 2
                            font.weight: Font.Bold
                            color: Theme.onSurface
                        }
                    }
                }
            }
            TextInput {
                id: field
                objectName: "pinField"
                anchors.fill: parent
                opacity: 0
                maximumLength: 6
                cursorVisible: false
                selectByMouse: false
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
                onTextChanged: if (text.length === 6) root.model.submitPin(text)
                onAccepted: root.model.submitPin(text)
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "pinCancel"
                kind: "text"
                text: root.model.texts.pinCancel
                onClicked: root.model.cancelPin()
            }
            AppButton {
                objectName: "pinConfirm"
                kind: "filled"
                text: root.model.texts.pinConfirm
                enabled: field.text.trim().length === 6
                onClicked: root.model.submitPin(field.text)
            }
        }
    }
}
