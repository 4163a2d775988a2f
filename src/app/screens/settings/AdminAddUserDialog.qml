import QtQuick
import QtQuick.Controls.Basic
import Quillo

// Name, e-mail and password of a new person. "Add" hands them on as typed;
// the server checks them.
Popup {
    id: root
    property var texts: ({})
    signal submitted(string displayName, string email, string password)

    function openEmpty() {
        nameField.text = "";
        emailField.text = "";
        passwordField.text = "";
        root.open();
    }

    objectName: "adminAddUserDialog"
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: 420
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle { radius: Theme.dialogRadius; color: Theme.surface }
    onOpened: nameField.input.forceActiveFocus()
    onClosed: passwordField.text = ""

    Column {
        width: root.availableWidth
        spacing: 12
        Text {
            textFormat: Text.PlainText
            objectName: "adminAddUserTitle"
            width: parent.width
            text: root.texts.addUser
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        AppTextField {
            id: nameField
            objectName: "adminAddUserName"
            width: parent.width
            iconName: "person"
            label: root.texts.displayName
        }
        AppTextField {
            id: emailField
            objectName: "adminAddUserEmail"
            width: parent.width
            iconName: "mail"
            label: root.texts.email
            input.inputMethodHints: Qt.ImhEmailCharactersOnly
        }
        AppTextField {
            id: passwordField
            objectName: "adminAddUserPassword"
            width: parent.width
            iconName: "lock"
            label: root.texts.password
            echoMode: TextInput.Password
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            AppButton {
                objectName: "adminAddUserCancel"
                kind: "text"
                text: root.texts.cancel
                onClicked: root.close()
            }
            AppButton {
                objectName: "adminAddUserSubmit"
                text: root.texts.add
                onClicked: {
                    const name = nameField.text;
                    const email = emailField.text;
                    const password = passwordField.text;
                    root.close();
                    root.submitted(name, email, password);
                }
            }
        }
    }
}
