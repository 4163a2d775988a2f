import QtQuick
import Quillo

// "Profile": the header with the photo and its camera button, the rows that
// change the photo, the name and the password, and biometric sign-in where
// the device offers it. The model asks its questions; this page draws them.
Rectangle {
    id: root
    required property SettingsProfileScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.texts.title

    objectName: "settingsProfileScreen"
    color: Theme.pageBackground

    function showPrompt() {
        const p = root.model.prompt;
        if (p.open !== true) {
            textPrompt.close();
            confirmDialog.close();
        } else if (p.kind === "text") {
            textPrompt.cancelText = p.cancelText;
            textPrompt.okText = p.okText;
            textPrompt.ask(p.title, p.obscured, p.text, p.hint, p.body);
        } else {
            confirmDialog.title = p.title;
            confirmDialog.body = p.body;
            confirmDialog.actions = [{ text: p.cancelText, value: "cancel" },
                                     { text: p.okText, value: "ok" }];
            confirmDialog.open();
        }
    }

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.texts.title
        navigator: root.navigator
    }

    Flickable {
        objectName: "profileList"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 12 + 32
        clip: true

        Column {
            id: content
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 0

            ProfileEditHeader {
                width: content.width
                model: root.model
            }

            Item { width: 1; height: 20 }

            SettingsCard {
                objectName: "profileRowsCard"
                width: content.width
                SettingsNavTile {
                    objectName: "profilePhotoRow"
                    iconName: "image"
                    title: root.model.texts.changePhoto
                    showChevron: false
                    tappable: !root.model.busy
                    onTapped: root.model.changeAvatar()
                }
                SettingsDivider { visible: root.model.canRemoveAvatar }
                SettingsNavTile {
                    objectName: "profileRemovePhotoRow"
                    visible: root.model.canRemoveAvatar
                    iconName: "hide_image"
                    title: root.model.texts.removeAvatar
                    showChevron: false
                    tappable: !root.model.busy
                    onTapped: root.model.removeAvatar()
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "profileNameRow"
                    iconName: "badge"
                    title: root.model.texts.changeName
                    showChevron: false
                    tappable: true
                    onTapped: root.model.changeName()
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "profilePasswordRow"
                    iconName: "lock"
                    title: root.model.texts.changePassword
                    showChevron: false
                    tappable: true
                    onTapped: root.model.changePassword()
                }
            }

            Item { width: 1; height: 16; visible: root.model.biometricSupported }

            SettingsCard {
                objectName: "profileBiometricCard"
                width: content.width
                visible: root.model.biometricSupported
                SettingsSwitchTile {
                    objectName: "profileBiometricRow"
                    leading: SettingsPastelIcon { iconName: "fingerprint"; key: "bio" }
                    title: root.model.texts.biometric
                    subtitle: root.model.texts.biometricSub
                    checked: root.model.biometricEnabled
                    interactive: !root.model.busy
                    onToggled: (value) => root.model.setBiometric(value)
                }
            }
        }
    }

    Connections {
        target: root.model
        function onPromptChanged() { root.showPrompt(); }
    }

    AdminTextPrompt {
        id: textPrompt
        objectName: "profileTextPrompt"
        parent: root
        fieldIcon: textPrompt.secret ? "lock" : "person"
        onAnswered: (text) => root.model.answerPrompt(true, text)
        onDismissed: root.model.answerPrompt(false, "")
    }
    // A choice closes the dialog after it is reported; closing it any other
    // way is a no (and answering twice changes nothing).
    AppChoiceDialog {
        id: confirmDialog
        objectName: "profileConfirmDialog"
        parent: root
        onChosen: (value) => root.model.answerPrompt(value === "ok", "")
        onClosed: root.model.answerPrompt(false, "")
    }
}
