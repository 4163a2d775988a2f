import QtQuick
import Quillo

// "Notifications": the background helper that keeps message notifications
// coming after the window is closed.
Rectangle {
    id: root
    required property SettingsNotificationsScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: texts.title

    objectName: "settingsNotificationsScreen"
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

            SettingsSection {
                width: content.width
                caption: root.texts.section
                SettingsCard {
                    SettingsSwitchTile {
                        objectName: "watcherSwitchRow"
                        leading: SettingsPastelIcon { iconName: "notifications_active"; key: "BgNotif" }
                        title: root.texts.watcherTitle
                        subtitle: root.model.watcherSubtitle
                        checked: root.model.watcherEnabled
                        interactive: !root.model.busy
                        onToggled: (value) => root.model.setWatcherEnabled(value)
                    }
                }
            }
        }
    }

    Connections {
        target: root.model
        function onPasswordRequested() { passwordDialog.open(); }
    }

    WatcherPasswordDialog {
        id: passwordDialog
        parent: root
        model: root.model
    }
}
