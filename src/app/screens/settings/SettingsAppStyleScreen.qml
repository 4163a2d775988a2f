pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// "Look & behaviour": the identity cards, the home screen switches, the
// default wallpaper and the chat switches, the behaviour switches and the
// keyboard shortcut sheet, top to bottom.
Rectangle {
    id: root
    required property SettingsAppStyleScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.texts.title

    objectName: "settingsAppStyleScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.texts.title
        navigator: root.navigator
    }

    Flickable {
        objectName: "appStyleList"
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
                caption: root.model.texts.identitySection
                SettingsCard {
                    Column {
                        id: identityColumn
                        x: 16
                        width: parent.width - 32
                        topPadding: 16
                        bottomPadding: 16
                        spacing: 12
                        Text {
                            textFormat: Text.PlainText
                            objectName: "appIdentityHint"
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: root.model.texts.identityHint
                            color: Theme.onSurfaceVariant
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                        }
                        Row {
                            id: identityRow
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: root.model.identities
                                delegate: AppIdentityChoiceCard {
                                    required property var modelData
                                    width: (identityRow.width - identityRow.spacing) / 2
                                    identityIndex: modelData.index
                                    name: modelData.name
                                    iconAsset: modelData.icon
                                    option: modelData.option
                                    selected: modelData.index === root.model.selectedIdentity
                                    onChosen: root.model.selectIdentity(modelData.index)
                                }
                            }
                        }
                    }
                }
            }

            SettingsSection {
                width: content.width
                caption: root.model.texts.home
                AppStyleSwitchCard { switchRows: root.model.homeRows }
            }

            SettingsSection {
                width: content.width
                caption: root.model.texts.chats
                Column {
                    width: parent.width
                    spacing: 12
                    SettingsCard {
                        SettingsNavTile {
                            objectName: "defaultWallpaperRow"
                            iconName: "wallpaper"
                            title: root.model.texts.defaultWallpaper
                            subtitle: root.model.texts.defaultWallpaperSub
                            tappable: true
                            onTapped: root.model.openDefaultWallpaper()
                        }
                    }
                    AppStyleSwitchCard { switchRows: root.model.chatRows }
                }
            }

            SettingsSection {
                width: content.width
                caption: root.model.texts.behaviour
                AppStyleSwitchCard { switchRows: root.model.behaviourRows }
            }

            SettingsCard {
                width: content.width
                SettingsNavTile {
                    objectName: "keyboardShortcutsRow"
                    iconName: "vantro_keyboard"
                    title: root.model.texts.shortcuts
                    subtitle: root.model.texts.shortcutsSub
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushPage("KeyboardShortcutsScreen")
                }
            }
        }
    }
}
