import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Asks for the account's password before the background helper signs in as
// a device of its own. The field is emptied whenever the dialog closes; the
// server's refusal shows under it and the dialog stays open.
Popup {
    id: root
    required property SettingsNotificationsScreenModel model
    readonly property var texts: root.model.texts

    function submit() {
        if (root.model.busy || field.text.length === 0) return;
        const typed = field.text;
        field.text = "";
        root.model.submitPassword(typed);
    }

    objectName: "watcherPasswordDialog"
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 420
    padding: 24
    closePolicy: root.model.busy ? Popup.NoAutoClose
                                 : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
    onOpened: field.input.forceActiveFocus()
    onClosed: {
        field.text = "";
        root.model.cancelPassword();
    }

    Connections {
        target: root.model
        function onPasswordFinished() { root.close(); }
        function onPasswordErrorChanged() {
            if (root.model.passwordError.length > 0) field.input.forceActiveFocus();
        }
    }

    Column {
        width: root.availableWidth
        spacing: 16
        Text {
            textFormat: Text.PlainText
            objectName: "watcherPasswordTitle"
            width: parent.width
            text: root.texts.dialogTitle
            wrapMode: Text.Wrap
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        Text {
            textFormat: Text.PlainText
            objectName: "watcherPasswordBody"
            width: parent.width
            text: root.texts.dialogBody
            wrapMode: Text.Wrap
            color: Theme.dialogContent
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }
        AppTextField {
            id: field
            objectName: "watcherPasswordField"
            width: parent.width
            iconName: "lock"
            label: root.texts.password
            echoMode: TextInput.Password
            enabled: !root.model.busy
            onAccepted: root.submit()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "watcherPasswordError"
            width: parent.width
            visible: root.model.passwordError.length > 0
            text: root.model.passwordError
            wrapMode: Text.Wrap
            color: Theme.error
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "watcherPasswordCancel"
                kind: "text"
                text: root.texts.cancel
                enabled: !root.model.busy
                onClicked: root.close()
            }
            AppButton {
                objectName: "watcherPasswordOk"
                text: root.texts.turnOn
                busy: root.model.busy
                enabled: field.text.length > 0 || root.model.busy
                onClicked: root.submit()
            }
        }
    }
}
