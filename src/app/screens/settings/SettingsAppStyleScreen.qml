import QtQuick
import Quillo

// "Look & behaviour": how the client looks; its "Chats" section opens the
// sheet for the default wallpaper of chats without their own, and the last
// card the keyboard shortcut sheet.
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
                caption: root.model.texts.chats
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
