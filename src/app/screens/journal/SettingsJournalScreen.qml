import QtQuick
import Quillo

// "Notes and what not": sync across devices, ticket reminders and the
// quick-reference lines of the notes screen. The switches act at once.
Rectangle {
    id: root
    required property SettingsJournalScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: texts.title

    objectName: "settingsJournalScreen"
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
                caption: root.texts.syncSection
                SettingsCard {
                    Text {
                        objectName: "journalSyncText"
                        width: parent.width
                        padding: 16
                        text: root.texts.syncBody
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        lineHeight: 1.3
                        color: Theme.onSurfaceVariant
                    }
                    SettingsDivider {}
                    SettingsNavTile {
                        objectName: "journalLinkDeviceRow"
                        iconName: "devices_other"
                        title: root.texts.linkTitle
                        subtitle: root.texts.linkSubtitle
                        tappable: true
                        onTapped: root.model.openLinkDevice()
                    }
                }
            }
            SettingsSection {
                width: content.width
                caption: root.texts.remindersSection
                SettingsCard {
                    SettingsSwitchTile {
                        objectName: "journalRemindersRow"
                        leading: SettingsPastelIcon { iconName: "notifications_active"; key: "JournalTicketReminders" }
                        title: root.texts.remindersTitle
                        subtitle: root.texts.remindersSubtitle
                        checked: root.model.remindersEnabled
                        onToggled: (value) => root.model.setRemindersEnabled(value)
                    }
                }
            }
            SettingsSection {
                width: content.width
                caption: root.texts.quickRefSection
                SettingsCard {
                    SettingsSwitchTile {
                        objectName: "journalPhoneRow"
                        leading: SettingsPastelIcon { iconName: "phone_android"; key: "JournalPhone" }
                        title: root.texts.phoneTitle
                        subtitle: root.texts.phoneSubtitle
                        checked: root.model.showPhone
                        onToggled: (value) => root.model.setShowPhone(value)
                    }
                    SettingsDivider {}
                    SettingsSwitchTile {
                        objectName: "journalAddressRow"
                        leading: SettingsPastelIcon { iconName: "place"; key: "JournalAddress" }
                        title: root.texts.addressTitle
                        subtitle: root.texts.addressSubtitle
                        checked: root.model.showAddress
                        onToggled: (value) => root.model.setShowAddress(value)
                    }
                }
            }
        }
    }
}
