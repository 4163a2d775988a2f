import QtQuick
import Quillo

// The sign-in or first-administrator form on a white card. Enter in the
// e-mail field moves on to the password; Enter in the password submits.
Rectangle {
    id: root
    required property SetupScreenModel model
    readonly property bool registering: model.stage === SetupScreenModel.Register

    function submitFromPassword() {
        root.forceActiveFocus();
        root.model.submit();
    }

    implicitHeight: form.implicitHeight + 56
    radius: Theme.cardRadius
    color: Theme.cardColor
    border.width: 1
    border.color: Theme.divider

    onVisibleChanged: if (visible) (registering ? nameField : emailField).input.forceActiveFocus()

    Column {
        id: form
        x: 28
        y: 28
        width: parent.width - 56
        spacing: 14

        Rectangle {
            objectName: "welcomeCard"
            visible: root.registering
            width: parent.width
            height: welcome.implicitHeight + 28
            radius: 14
            color: Theme.primaryContainer
            Text {
                textFormat: Text.PlainText
                id: welcome
                x: 16
                y: 14
                width: parent.width - 32
                text: root.model.welcomeText
                wrapMode: Text.Wrap
                color: Theme.onPrimaryContainer
                font.family: Theme.fontFamily
                font.pixelSize: Theme.labelSize
                lineHeight: 1.3
            }
        }

        AppButton {
            objectName: "biometricButton"
            visible: root.model.showBiometricButton
            width: parent.width
            kind: "outlined"
            iconName: "fingerprint"
            text: root.model.biometricLabel
            enabled: !root.model.busy
            onClicked: root.model.signInWithBiometrics()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "orUseEmail"
            visible: root.model.showBiometricButton
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.model.orUseEmailText
            color: Theme.muted
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }

        AppTextField {
            id: nameField
            objectName: "displayNameField"
            visible: root.registering
            width: parent.width
            label: root.model.displayNameLabel
            iconName: "person"
            Component.onCompleted: text = root.model.displayName
            onTextChanged: root.model.displayName = text
            onAccepted: root.forceActiveFocus()
            KeyNavigation.tab: emailField.input
        }
        AppTextField {
            id: emailField
            objectName: "emailField"
            width: parent.width
            label: root.model.emailLabel
            iconName: "mail"
            Component.onCompleted: text = root.model.email
            onTextChanged: root.model.email = text
            onAccepted: passwordField.input.forceActiveFocus()
        }
        AppTextField {
            id: passwordField
            objectName: "passwordField"
            width: parent.width
            label: root.model.passwordLabel
            iconName: "lock"
            echoMode: TextInput.Password
            Component.onCompleted: text = root.model.password
            onTextChanged: root.model.password = text
            onAccepted: root.submitFromPassword()
        }
        Item { width: 1; height: 4 }
        AppButton {
            objectName: "submitButton"
            width: parent.width
            text: root.registering ? root.model.createAdminText : root.model.signInText
            busy: root.model.busy
            enabled: !root.model.busy
            onClicked: root.model.submit()
        }
    }
}
