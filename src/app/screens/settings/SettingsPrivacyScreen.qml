import QtQuick
import Quillo

// "Privacy & account": sessions, capture protection and its one-screenshot
// allowance, linking another device, the persona's look at the place and its
// history.
Rectangle {
    id: root
    required property SettingsPrivacyScreenModel model
    property AppNavigator navigator
    readonly property string title: root.model.texts.title

    objectName: "settingsPrivacyScreen"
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
            spacing: 20

            SettingsCard {
                objectName: "privacyCard"
                width: content.width
                SettingsNavTile {
                    objectName: "privacySessionsRow"
                    iconName: "devices"
                    title: root.model.texts.sessions
                    subtitle: root.model.texts.sessionsSub
                    tappable: true
                    onTapped: root.model.openSessions()
                }
                SettingsDivider {}
                SettingsSwitchTile {
                    objectName: "privacyProtectionRow"
                    leading: SettingsPastelIcon { iconName: "shield_outline"; key: "ScreenSecurity" }
                    title: root.model.texts.protection
                    subtitle: root.model.protectionSubtitle
                    checked: root.model.protectionOn
                    onToggled: (value) => root.model.setProtection(value)
                }
                SettingsDivider { visible: root.model.protectionOn }
                SettingsNavTile {
                    id: allowRow
                    objectName: "privacyAllowOneRow"
                    visible: root.model.protectionOn
                    iconName: "photo_camera"
                    showChevron: false
                    title: root.model.texts.allowOne
                    subtitle: root.model.allowSubtitle
                    tappable: !root.model.allowanceRunning
                    onTapped: root.model.allowOneScreenshot(allowRow)
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "privacyLinkDeviceRow"
                    iconName: "devices_other"
                    title: root.model.texts.linkDevice
                    subtitle: root.model.texts.linkDeviceSub
                    tappable: true
                    onTapped: root.model.openLinkDevice()
                }
                SettingsDivider {}
                SettingsSwitchTile {
                    objectName: "privacyPeekRow"
                    leading: SettingsPastelIcon { iconName: "location_searching"; key: "NivoraPeek" }
                    title: root.model.texts.peek
                    subtitle: root.model.peekSubtitle
                    checked: root.model.peekEnabled
                    onToggled: (value) => root.model.setPeekEnabled(value)
                }
                SettingsDivider {}
                SettingsNavTile {
                    objectName: "privacyPeekHistoryRow"
                    iconName: "history"
                    title: root.model.texts.history
                    subtitle: root.model.texts.historySub
                    tappable: true
                    onTapped: root.model.openPeekHistory()
                }
            }
        }
    }
}
