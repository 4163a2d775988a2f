import QtQuick
import Quillo

// The settings hub: look and behaviour, language, camera, privacy and
// account, the administrator menu, notifications, app updates, fun facts, the
// server's statistics, storage, the diagnostic entry, signing out and the
// version footer.
Rectangle {
    id: root
    required property SettingsScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "settingsScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.title
        navigator: root.navigator
    }

    Flickable {
        objectName: "settingsList"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: content.implicitHeight + 12 + 32
        clip: true

        Column {
            id: content
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 0

            SettingsCard {
                width: content.width
                SettingsNavTile {
                    objectName: "settingsAppStyleRow"
                    iconName: "palette"
                    title: root.model.appStyleTitle
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushPage("SettingsAppStyleScreen")
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "settingsLanguageRow"
                    iconName: "translate"
                    title: root.model.languageTitle
                    subtitle: root.model.languageSubtitle
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushPage("LanguageSettingsScreen")
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "settingsCameraRow"
                    iconName: "photo_camera"
                    title: root.model.cameraTitle
                    subtitle: root.model.cameraSubtitle
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushPage("SettingsCameraScreen")
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "settingsJournalRow"
                    iconName: "menu_book"
                    title: root.model.journalTitle
                    subtitle: root.model.journalSubtitle
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushRoute("settings/journal")
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "settingsPrivacyRow"
                    iconName: "shield_outline"
                    title: root.model.privacyTitle
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushPage("SettingsPrivacyScreen")
                }
                SettingsDivider { visible: root.model.isAdmin }
                SettingsNavTile {
                    objectName: "settingsAdminRow"
                    visible: root.model.isAdmin
                    iconName: "admin_panel_settings"
                    title: root.model.adminTitle
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushPage("SettingsAdminScreen")
                }
            }

            Item { width: 1; height: 16; visible: root.model.kittenVisible }

            SettingsCard {
                width: content.width
                visible: root.model.kittenVisible
                SettingsNavTile {
                    objectName: "settingsKittenRow"
                    iconName: "pets"
                    title: root.model.kittenTitle
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushPage("SettingsKittenScreen")
                }
            }

            Item { width: 1; height: 20 }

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
                        onTapped: if (root.navigator) root.navigator.pushPage("SettingsNotificationsScreen")
                    }
                }
            }

            Item { width: 1; height: 20 }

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
                        onTapped: if (root.navigator) root.navigator.pushPage("AppUpdateScreen")
                    }
                }
            }

            Item { width: 1; height: 16 }

            SettingsCard {
                width: content.width
                SettingsNavTile {
                    objectName: "settingsFunFactsRow"
                    iconName: "auto_awesome"
                    title: root.model.funFactsTitle
                    subtitle: root.model.funFactsSubtitle
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushPage("SettingsFunFactsScreen")
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "settingsServerRow"
                    iconName: "insights"
                    title: root.model.serverTitle
                    subtitle: root.model.serverSubtitle
                    tappable: true
                    onTapped: if (root.navigator) root.navigator.pushPage("StatsScreen")
                }
            }

            Item { width: 1; height: 20 }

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
                        onTapped: if (root.navigator) root.navigator.pushPage("DebugScreen")
                    }
                }
            }

            Item { width: 1; height: 20 }

            SettingsSection {
                width: content.width
                caption: root.model.storageSection
                SettingsCard {
                    SettingsNavTile {
                        objectName: "settingsStorageRow"
                        iconName: "storage"
                        title: root.model.storageTitle
                        subtitle: root.model.storageSubtitle
                        tappable: true
                        onTapped: if (root.navigator) root.navigator.pushPage("SettingsStorageScreen")
                    }
                }
            }

            Item { width: 1; height: 16 }

            SettingsCard {
                width: content.width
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

            Item { width: 1; height: 28 }

            Text {
                textFormat: Text.PlainText
                objectName: "settingsMadeBy"
                width: content.width
                horizontalAlignment: Text.AlignHCenter
                text: root.model.madeByText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.letterSpacing: 0.2
                color: Theme.onSurfaceVariant
            }
            Item { width: 1; height: 4 }
            Text {
                textFormat: Text.PlainText
                objectName: "settingsVersion"
                width: content.width
                horizontalAlignment: Text.AlignHCenter
                text: root.model.versionText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Qt.rgba(Theme.onSurfaceVariant.r, Theme.onSurfaceVariant.g,
                               Theme.onSurfaceVariant.b, 0.85)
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
