import QtQuick
import Quillo

// Codes come from the personal vault or from an image file (no camera here).
Item {
    id: root
    required property E2eLinkDeviceScreenModel model

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -buttons.height / 2
        width: Math.min(parent.width, 420)
        spacing: 16

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "devices"
            size: 72
        }
        Text {
            textFormat: Text.PlainText
            objectName: "linkHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.model.linkHintText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.onSurface
        }
    }

    Flow {
        id: buttons
        anchors { bottom: parent.bottom; horizontalCenter: parent.horizontalCenter }
        // One row when both fit, centred; the buttons wrap on a narrow window.
        width: Math.min(parent.width, (vaultButton.visible ? vaultButton.implicitWidth + spacing : 0)
                                      + imageButton.implicitWidth)
        spacing: 12

        AppButton {
            id: vaultButton
            objectName: "loadFromVaultButton"
            visible: root.model.vaultActive
            kind: "tonal"
            iconName: "download"
            text: root.model.loadFromVaultText
            busy: root.model.vaultLoading
            enabled: !root.model.vaultLoading && !root.model.imageLoading
            onClicked: root.model.loadFromVault()
        }
        AppButton {
            id: imageButton
            objectName: "loadImageButton"
            kind: "outlined"
            iconName: "image"
            text: root.model.loadImageText
            busy: root.model.imageLoading
            enabled: !root.model.vaultLoading && !root.model.imageLoading
            onClicked: root.model.beginImagePick()
        }
    }
}
