pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The settings hub: who is signed in, the account's pages, the group chat row
// while the home hides its card, notifications, app updates, fun facts and
// the server, diagnostics, signing out and the version. A loader alone until
// someone is signed in.
Rectangle {
    id: root
    required property SettingsScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "settingsScreen"
    color: Theme.pageBackground

    function open(kind) {
        if (root.navigator) root.navigator.pushPage(kind);
    }

    AppLoader {
        objectName: "settingsLoader"
        anchors.centerIn: parent
        visible: !root.model.signedIn
        size: 36
    }

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: root.model.signedIn
        title: root.model.title
        navigator: root.navigator
    }

    Flickable {
        objectName: "settingsList"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: root.model.signedIn
        contentHeight: content.implicitHeight + 12 + 32
        clip: true

        Column {
            id: content
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 16

            // The main card stands 20 below the header instead of the usual 16.
            Item {
                width: content.width
                height: header.height + 4
                SettingsProfileHeader {
                    id: header
                    objectName: "settingsProfileHeader"
                    width: content.width
                    model: root.model
                    onTapped: root.open("SettingsProfileScreen")
                }
            }

            SettingsCard {
                objectName: "settingsMainCard"
                // A fixed count: rows that come and go are hidden, not rebuilt.
                Repeater {
                    model: root.model.mainRowCount
                    delegate: Column {
                        id: row
                        required property int index
                        readonly property var entry: root.model.mainRows[index]
                        width: content.width
                        visible: row.entry.shown
                        // The first two rows are always there.
                        SettingsDivider { visible: row.index > 0 }
                        SettingsNavTile {
                            objectName: row.entry.name
                            iconName: row.entry.icon
                            title: row.entry.title
                            subtitle: row.entry.subtitle
                            tappable: true
                            onTapped: root.open(row.entry.page)
                        }
                    }
                }
            }

            SettingsCard {
                visible: root.model.groupRowVisible
                SettingsNavTile {
                    objectName: "settingsNewGroupRow"
                    iconName: "group_add"
                    title: root.model.newGroupTitle
                    subtitle: root.model.newGroupSubtitle
                    tappable: true
                    onTapped: root.open("NewGroupScreen")
                }
            }

            SettingsSection {
                width: content.width
                caption: root.model.notificationsTitle
                SettingsCard {
                    SettingsNavTile {
                        objectName: "settingsNotificationsRow"
                        iconName: "notifications"
                        title: root.model.notificationsTitle
                        subtitle: root.model.notificationsSubtitle
                        tappable: true
                        onTapped: root.open("SettingsNotificationsScreen")
                    }
                }
            }

            SettingsSection {
                width: content.width
                caption: root.model.appUpdatesTitle
                SettingsCard {
                    SettingsListTile {
                        objectName: "settingsAppUpdatesRow"
                        leading: SettingsPastelIcon { iconName: "system_update"; key: "AppUpdates" }
                        title: root.model.appUpdatesTitle
                        subtitle: root.model.appUpdatesSubtitle
                        tappable: true
                        trailing: Row {
                            spacing: 6
                            Rectangle {
                                objectName: "settingsAppUpdatesDot"
                                visible: root.model.appUpdateDot
                                anchors.verticalCenter: parent.verticalCenter
                                width: 9
                                height: 9
                                radius: 4.5
                                color: "#EF4444"
                            }
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "chevron_right"
                                size: 20
                                color: Theme.onSurfaceVariant
                            }
                        }
                        onTapped: root.open("AppUpdateScreen")
                    }
                }
            }

            SettingsCard {
                SettingsNavTile {
                    objectName: "settingsFunFactsRow"
                    iconName: "auto_awesome"
                    title: root.model.funFactsTitle
                    subtitle: root.model.funFactsSubtitle
                    tappable: true
                    onTapped: root.open("SettingsFunFactsScreen")
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "settingsServerRow"
                    iconName: "insights"
                    title: root.model.serverTitle
                    subtitle: root.model.serverSubtitle
                    tappable: true
                    onTapped: root.open("StatsScreen")
                }
            }

            SettingsSection {
                width: content.width
                caption: root.model.diagnosticSection
                SettingsCard {
                    SettingsNavTile {
                        objectName: "settingsDiagnosticRow"
                        iconName: "bug_report"
                        title: root.model.diagnosticTitle
                        subtitle: root.model.diagnosticSubtitle
                        tappable: true
                        onTapped: root.open("DebugScreen")
                    }
                }
            }

            SettingsCard {
                SettingsListTile {
                    objectName: "settingsSignOutRow"
                    title: root.model.signOutTitle
                    titleColor: Theme.error
                    tappable: true
                    leading: AppIcon {
                        name: "logout"
                        size: 22
                        color: Theme.error
                    }
                    onTapped: signOutDialog.open()
                }
            }

            SettingsHubFooter {
                width: content.width
                // 28 below the sign-out card instead of the usual 16.
                topPadding: 12
                madeBy: root.model.madeByText
                version: root.model.versionText
            }
        }
    }

    // Cancelled or closed any other way: the session stays as it is.
    AppChoiceDialog {
        id: signOutDialog
        objectName: "signOutDialog"
        parent: root
        title: root.model.signOutQuestion
        actions: [{ text: root.model.cancelText, value: "cancel" },
                  { text: root.model.signOutTitle, value: "signOut" }]
        onChosen: (value) => { if (value === "signOut") root.model.signOut(); }
    }
}
