pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The admin panel: people with their actions, adding a person and uploading
// a sticker pack.
Rectangle {
    id: root
    required property AdminScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title
    // The person whose menu or password prompt is open.
    property string actionUserId

    objectName: "adminScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 12 + 32
        clip: true

        Column {
            id: content
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 16

            SettingsSection {
                width: content.width
                caption: root.texts.users
                SettingsCard {
                    Repeater {
                        model: root.model.users
                        delegate: Column {
                            id: userRow
                            required property string userId
                            required property string displayName
                            required property string subtitle
                            required property var person
                            required property bool isSelf
                            required property var actions
                            required property int index
                            width: parent ? parent.width : 0
                            SettingsDivider { visible: userRow.index > 0 }
                            SettingsListTile {
                                objectName: "adminUserRow_" + userRow.userId
                                title: userRow.displayName
                                subtitle: userRow.subtitle
                                leading: UserAvatar {
                                    user: userRow.person
                                    radius: 22
                                    x: -3
                                }
                                trailing: Item {
                                    implicitWidth: userRow.isSelf ? youText.implicitWidth : 40
                                    implicitHeight: 40
                                    Text {
                                        id: youText
                                        textFormat: Text.PlainText
                                        objectName: "adminUserYou"
                                        anchors.centerIn: parent
                                        visible: userRow.isSelf
                                        text: root.texts.you
                                        color: Theme.onSurfaceVariant
                                        font.family: Theme.fontFamily
                                        font.pixelSize: 13
                                        font.weight: Font.DemiBold
                                    }
                                    AppIconButton {
                                        id: menuButton
                                        objectName: "adminUserMenu_" + userRow.userId
                                        anchors.centerIn: parent
                                        visible: !userRow.isSelf
                                        iconName: "more_vert"
                                        iconSize: 20
                                        onClicked: {
                                            root.actionUserId = userRow.userId;
                                            actionMenu.actions = userRow.actions;
                                            actionMenu.popup(menuButton, 0, menuButton.height);
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            AppButton {
                objectName: "adminAddUser"
                iconName: "person_add"
                text: root.texts.addUser
                onClicked: addDialog.openEmpty()
            }

            SettingsDivider { width: content.width }

            SettingsSection {
                width: content.width
                caption: root.texts.stickers
                SettingsCard {
                    SettingsListTile {
                        objectName: "adminUploadStickers"
                        title: root.texts.uploadPack
                        subtitle: root.texts.uploadPackSubtitle
                        tappable: !root.model.busy
                        leading: SettingsPastelIcon {
                            iconName: "sentiment_satisfied"
                            key: "Stickers"
                        }
                        onTapped: packPrompt.ask(root.texts.packName, false)
                    }
                }
            }
        }
    }

    Menu {
        id: actionMenu
        property var actions: []
        objectName: "adminActionMenu"
        Repeater {
            model: actionMenu.actions
            delegate: MenuItem {
                required property var modelData
                objectName: "adminAction_" + modelData.value
                text: modelData.text
                height: 48
                font.family: Theme.fontFamily
                onTriggered: {
                    if (modelData.value === "reset")
                        passwordPrompt.ask(root.texts.newPassword, true);
                    else
                        root.model.runAction(root.actionUserId, modelData.value);
                }
            }
        }
    }

    AdminTextPrompt {
        id: passwordPrompt
        objectName: "adminPasswordPrompt"
        parent: root
        cancelText: root.texts.cancel
        okText: root.texts.ok
        onAnswered: (text) => root.model.resetPassword(root.actionUserId, text)
    }
    AdminTextPrompt {
        id: packPrompt
        objectName: "adminPackPrompt"
        parent: root
        cancelText: root.texts.cancel
        okText: root.texts.ok
        onAnswered: (text) => root.model.uploadStickers(text)
    }
    AdminAddUserDialog {
        id: addDialog
        parent: root
        texts: root.texts
        onSubmitted: (name, email, password) => root.model.addUser(name, email, password)
    }
}
