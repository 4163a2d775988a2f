pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The cats' settings: their health and home card, the chat's panel and
// alert, tracking with its zones, alerts and map options, and the ways to
// the map, the zone editors and the viewer list. Without tracking access
// only a dash shows.
Rectangle {
    id: root
    required property SettingsKittenScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title

    objectName: "settingsKittenScreen"
    color: Theme.pageBackground
    Component.onCompleted: root.model.shown()

    function open(kind) {
        if (root.navigator) root.navigator.pushPage(kind);
    }

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.texts.title
        navigator: root.navigator
    }

    Text {
        objectName: "settingsKittenNoAccess"
        anchors.centerIn: parent
        visible: !root.model.hasAccess
        textFormat: Text.PlainText
        text: "—"
        font.family: Theme.fontFamily
        font.pixelSize: 22
        color: Theme.onSurfaceVariant
    }

    Flickable {
        objectName: "settingsKittenList"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: root.model.hasAccess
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
                caption: root.texts.healthSection
                SettingsCard {
                    SettingsNavTile {
                        objectName: "settingsKittenHealthRecords"
                        visible: root.model.healthRecords
                        iconName: "pets"
                        title: root.texts.healthRecords
                        subtitle: root.texts.healthRecordsSub
                        tappable: true
                        onTapped: root.open("KittenHealthListScreen")
                    }
                    SettingsDivider { visible: root.model.healthRecords }
                    SettingsSwitchTile {
                        objectName: "settingsKittenHomeCard"
                        title: root.texts.homeCard
                        subtitle: root.texts.homeCardSub
                        checked: root.model.homeCard
                        leading: SettingsPastelIcon { iconName: "home"; key: "KittenHomeCard" }
                        onToggled: (value) => root.model.setHomeCard(value)
                    }
                    SettingsDivider {}
                    SettingsSwitchTile {
                        objectName: "settingsKittenDangerPanel"
                        title: root.texts.dangerPanel
                        subtitle: root.texts.dangerPanelSub
                        checked: root.model.dangerPanel
                        leading: SettingsPastelIcon { iconName: "warning_amber"; key: "KittenDangerPanel" }
                        onToggled: (value) => root.model.setDangerPanel(value)
                    }
                    SettingsDivider {}
                    SettingsSwitchTile {
                        objectName: "settingsKittenInChatAlert"
                        title: root.texts.inChatAlert
                        subtitle: root.texts.inChatAlertSub
                        checked: root.model.inChatAlert
                        leading: SettingsPastelIcon { iconName: "chat_bubble_outline"; key: "KittenInChatAlert" }
                        onToggled: (value) => root.model.setInChatAlert(value)
                    }
                }
            }

            SettingsSection {
                width: content.width
                caption: root.texts.trackingSection
                SettingsCard {
                    SettingsNavTile {
                        objectName: "settingsKittenTrackingPage"
                        visible: root.model.tracking
                        iconName: "pets"
                        title: root.texts.trackingPage
                        subtitle: root.texts.trackingPageSub
                        tappable: true
                        onTapped: root.open("KittenTrackingScreen")
                    }
                    SettingsDivider { visible: root.model.tracking }
                    SettingsSwitchTile {
                        objectName: "settingsKittenTracking"
                        title: root.texts.tracking
                        checked: root.model.tracking
                        leading: SettingsPastelIcon { iconName: "gps_fixed"; key: "KittenEnableTracking" }
                        onToggled: (value) => root.model.setTracking(value)
                    }
                    Column {
                        width: parent.width
                        visible: root.model.tracking
                        SettingsDivider {}
                        SettingsNavTile {
                            objectName: "settingsKittenLabelZones"
                            iconName: "sell"
                            title: root.texts.labelZones
                            subtitle: root.texts.labelZonesSub
                            tappable: true
                            onTapped: root.open("KittenLabelZonesScreen")
                        }
                        SettingsDivider { visible: root.model.isFounder }
                        SettingsNavTile {
                            objectName: "settingsKittenHouseZone"
                            visible: root.model.isFounder
                            iconName: "home"
                            title: root.texts.houseZone
                            subtitle: root.texts.houseZoneSub
                            tappable: true
                            onTapped: root.open("KittenHouseGeofenceScreen")
                        }
                        SettingsDivider { visible: root.model.isFounder }
                        SettingsNavTile {
                            objectName: "settingsKittenViewers"
                            visible: root.model.isFounder
                            iconName: "group"
                            title: root.texts.viewers
                            tappable: true
                            onTapped: root.open("KittenViewersScreen")
                        }
                        SettingsDivider {}
                        SettingsListTile {
                            objectName: "settingsKittenUpdateZones"
                            title: root.texts.updateZones
                            subtitle: root.texts.updateZonesSub
                            tappable: !root.model.updatingZones
                            leading: SettingsPastelIcon { iconName: "refresh"; key: "KittenGeofenceUpdate" }
                            trailing: Item {
                                width: 22
                                height: 22
                                AppLoader {
                                    objectName: "settingsKittenUpdatingZones"
                                    anchors.centerIn: parent
                                    visible: root.model.updatingZones
                                    size: 22
                                }
                                AppIcon {
                                    anchors.centerIn: parent
                                    visible: !root.model.updatingZones
                                    name: "chevron_right"
                                    size: 20
                                    color: Theme.onSurfaceVariant
                                }
                            }
                            onTapped: root.model.updateZones()
                        }
                        SettingsDivider {}
                        SettingsSwitchTile {
                            objectName: "settingsKittenZoneAlerts"
                            title: root.texts.zoneAlerts
                            checked: root.model.zoneAlerts
                            leading: SettingsPastelIcon { iconName: "warning_amber"; key: "KittenGeofenceAlerts" }
                            onToggled: (value) => root.model.setZoneAlerts(value)
                        }
                        SettingsDivider {}
                        SettingsSwitchTile {
                            objectName: "settingsKittenLiveOnly"
                            title: root.texts.liveOnly
                            checked: root.model.alertsLiveOnly
                            leading: SettingsPastelIcon { iconName: "timer"; key: "KittenAlertsLiveOnly" }
                            onToggled: (value) => root.model.setAlertsLiveOnly(value)
                        }
                        SettingsDivider {}
                        SettingsSwitchTile {
                            objectName: "settingsKittenRawGps"
                            title: root.texts.rawGps
                            subtitle: root.texts.rawGpsSub
                            checked: root.model.rawGps
                            leading: SettingsPastelIcon { iconName: "place"; key: "KittenMapRawGps" }
                            onToggled: (value) => root.model.setRawGps(value)
                        }
                        SettingsDivider { visible: !root.model.rawGps }
                        SettingsListTile {
                            objectName: "settingsKittenSnap"
                            visible: !root.model.rawGps
                            title: root.texts.snap
                            subtitle: root.model.snapChoices[root.model.snapMode] ?? ""
                            tappable: true
                            leading: SettingsPastelIcon { iconName: "near_me"; key: "KittenMapHomeSnap" }
                            trailing: AppIcon { name: "expand_more"; size: 20; color: Theme.onSurfaceVariant }
                            onTapped: snapMenu.popup()
                            Menu {
                                id: snapMenu
                                Repeater {
                                    model: root.model.snapChoices
                                    delegate: MenuItem {
                                        required property int index
                                        required property string modelData
                                        objectName: "settingsKittenSnapChoice_" + index
                                        text: modelData
                                        checkable: true
                                        checked: root.model.snapMode === index
                                        onTriggered: root.model.setSnapMode(index)
                                    }
                                }
                            }
                        }
                        SettingsDivider {}
                        SettingsListTile {
                            objectName: "settingsKittenSnooze"
                            title: root.texts.snooze
                            subtitle: root.model.snoozeSubtitle
                            tappable: true
                            leading: SettingsPastelIcon { iconName: "schedule"; key: "KittenSnoozeAlerts" }
                            trailing: AppIcon { name: "more_vert"; size: 20; color: Theme.onSurfaceVariant }
                            onTapped: snoozeMenu.popup()
                            Menu {
                                id: snoozeMenu
                                Repeater {
                                    model: root.model.snoozeChoices
                                    delegate: MenuItem {
                                        required property var modelData
                                        objectName: "settingsKittenSnoozeChoice_" + modelData.value
                                        text: modelData.label
                                        onTriggered: root.model.snooze(modelData.value)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            SettingsSection {
                objectName: "settingsKittenFounder"
                visible: root.model.isFounder
                width: content.width
                caption: root.texts.founderSection
                SettingsCard {
                    SettingsSwitchTile {
                        objectName: "settingsKittenSummaryPro"
                        leading: SettingsPastelIcon { iconName: "auto_awesome"; key: "NivoraWeeklyPro" }
                        title: root.texts.summary
                        subtitle: root.model.summarySubtitle
                        checked: root.model.summaryPro
                        interactive: root.model.summaryLoaded
                        onToggled: (value) => root.model.setSummaryPro(value)
                    }
                }
            }
        }
    }
}
