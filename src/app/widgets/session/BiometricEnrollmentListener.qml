import QtQuick
import Quillo

// Wraps the app's content and asks, after a password sign-in, whether to
// switch biometric sign-in on. The content is shown unchanged.
Item {
    id: root
    required property BiometricEnrollmentListenerModel model
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        id: scrim
        objectName: "biometricOfferDialog"
        anchors.fill: parent
        visible: root.model.dialogOpen
        color: "#661A1430"
        focus: visible
        Keys.onEscapePressed: root.model.answer(false)

        MouseArea {
            // Dismissing outside the card counts as "Not now".
            anchors.fill: parent
            onClicked: root.model.answer(false)
        }

        Rectangle {
            anchors.centerIn: parent
            width: Math.min(parent.width - 64, 400)
            height: column.implicitHeight + 48
            radius: Theme.dialogRadius
            color: Theme.surface

            MouseArea { anchors.fill: parent }

            Column {
                id: column
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 16

                AppIcon {
                    name: "fingerprint"
                    size: 32
                    color: Theme.primary
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "biometricOfferTitle"
                    width: parent.width
                    text: root.model.title
                    wrapMode: Text.Wrap
                    color: Theme.dialogTitle
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.Bold
                    lineHeight: 1.25
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: root.model.body
                    wrapMode: Text.Wrap
                    color: Theme.dialogContent
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    lineHeight: 1.45
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    AppButton {
                        objectName: "biometricOfferDismiss"
                        kind: "text"
                        text: root.model.dismissText
                        onClicked: root.model.answer(false)
                    }
                    AppButton {
                        objectName: "biometricOfferConfirm"
                        text: root.model.confirmText
                        onClicked: root.model.answer(true)
                    }
                }
            }
        }
    }
}
