pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The diagnostics hub: one card per log of this device, each opening its
// screen.
Rectangle {
    id: root
    required property DebugScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "debugScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.title
        navigator: root.navigator
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentHeight: tiles.implicitHeight + 12 + 32
        clip: true

        Column {
            id: tiles
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 10

            Repeater {
                model: [
                    { name: "debugIssueLogTile", page: "IssueLogScreen", icon: "warning_amber",
                      title: root.model.issueLogTitle, subtitle: root.model.issueLogSubtitle },
                    { name: "debugOfflineTile", page: "OfflineDebugScreen", icon: "cloud_off",
                      title: root.model.offlineTitle, subtitle: root.model.offlineSubtitle }
                ]
                delegate: SettingsCard {
                    id: tile
                    required property var modelData
                    width: tiles.width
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
