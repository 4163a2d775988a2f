pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The diagnostics hub: this device, the link-scan switch, today's weather
// calls, then one tile per log (and the background jobs for administrators).
Rectangle {
    id: root
    required property DebugScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property var usage: root.model.usage
    readonly property string title: model.title

    objectName: "debugScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.title
        navigator: root.navigator
    }

    Connections {
        target: root.model
        function onRefreshed() { refresher.finishRefresh() }
    }

    QuilloRefreshIndicator {
        id: refresher
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        flickable: list
        onRefreshRequested: root.model.refresh()

        Flickable {
            id: list
            anchors.fill: parent
            contentHeight: tiles.implicitHeight + 12 + 32
            clip: true

            Column {
                id: tiles
                x: 16
                y: 12
                width: list.width - 32
                spacing: 10

                DebugDeviceCard {
                    width: tiles.width
                    title: root.texts.thisDevice
                    rows: root.model.deviceRows
                    note: root.model.memoryUnavailable ? root.texts.memoryNote : ""
                }

                SettingsCard {
                    width: tiles.width
                    SettingsSwitchTile {
                        objectName: "debugLinkScanSwitch"
                        title: root.texts.linkScanTitle
                        subtitle: root.texts.linkScanSubtitle
                        checked: root.model.linkScanDebug
                        leading: SettingsPastelIcon { iconName: "qr_code_scanner"; key: "E2eScanDebug" }
                        onToggled: (value) => root.model.setLinkScanDebug(value)
                    }
                }

                DebugUsagePlaceholder {
                    width: tiles.width
                    visible: root.model.usageLoading
                }
                DebugUsageCard {
                    width: tiles.width
                    visible: !root.model.usageLoading && root.usage.total !== undefined
                    usage: root.usage
                    title: root.texts.usageTitle
                    sourcesCaption: root.texts.sources
                }

                Repeater {
                    model: [
                        { name: "debugIssueLogTile", page: "IssueLogScreen", icon: "warning_amber",
                          title: root.model.issueLogTitle, subtitle: root.model.issueLogSubtitle, shown: true },
                        { name: "debugOfflineTile", page: "OfflineDebugScreen", icon: "cloud_off",
                          title: root.model.offlineTitle, subtitle: root.model.offlineSubtitle, shown: true },
                        { name: "debugJobsTile", page: "BackgroundJobsDebugScreen", icon: "schedule",
                          title: root.texts.jobsTitle, subtitle: root.texts.jobsSubtitle,
                          shown: root.model.isAdmin }
                    ]
                    delegate: SettingsCard {
                        id: tile
                        required property var modelData
                        width: tiles.width
                        visible: tile.modelData.shown
                        SettingsNavTile {
                            objectName: tile.modelData.name
                            iconName: tile.modelData.icon
                            title: tile.modelData.title
                            subtitle: tile.modelData.subtitle
                            tappable: true
                            onTapped: if (root.navigator) root.navigator.pushPage(tile.modelData.page)
                        }
                    }
                }
            }
        }
    }
}
