import QtQuick
import Quillo

// The code with its PIN and countdown, renewed every minute.
Flickable {
    id: root
    required property E2eLinkDeviceScreenModel model

    contentHeight: column.implicitHeight
    clip: true

    Column {
        id: column
        width: root.width
        spacing: 16

        Text {
            textFormat: Text.PlainText
            objectName: "linkInstruction"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.model.instructionText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.onSurface
        }

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 280
            height: 280
            AppLoader {
                objectName: "codeProgress"
                anchors.centerIn: parent
                visible: root.model.generating || !root.model.hasCode
            }
            Rectangle {
                anchors.fill: parent
                visible: code.visible
                color: "white"
                radius: 8
            }
            QuilloVisualCode {
                id: code
                objectName: "linkCode"
                anchors.centerIn: parent
                size: 280
                visible: !root.model.generating && root.model.hasCode
                blob: root.model.code
            }
        }

        Row {
            objectName: "pinBoxes"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            visible: root.model.pin.length === 6
            Repeater {
                model: root.model.pin.length === 6 ? root.model.pin.split("") : []
                delegate: Rectangle {
                    required property string modelData
                    width: 44
                    height: 56
                    radius: 10
                    color: Theme.surfaceContainerLow
                    border.color: Theme.outline
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.family: Theme.fontFamily
                        font.pixelSize: 28
                        font.weight: Font.Bold
                        color: Theme.onSurface
                    }
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "countdown"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.model.countdownText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.muted
        }

        AppButton {
            objectName: "regenerateButton"
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "text"
            iconName: "refresh"
            text: root.model.regenerateText
            enabled: !root.model.generating
            onClicked: root.model.regenerate()
        }

        AppButton {
            objectName: "sendToVaultButton"
            anchors.horizontalCenter: parent.horizontalCenter
            kind: "tonal"
            iconName: "upload"
            text: root.model.sendToVaultText
            busy: root.model.sendingToVault
            enabled: root.model.canSendToVault
            onClicked: root.model.sendToVault()
        }
    }
}
