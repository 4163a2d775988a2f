pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// How much space the client takes on this device and the ways to free it.
// Everything shown comes from the model; the page only draws and forwards taps.
Rectangle {
    id: root
    required property SettingsStorageScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "settingsStorageScreen"
    color: Theme.pageBackground

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            objectName: "storageBack"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            onClicked: if (root.navigator) root.navigator.popAppRoute()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "storageTitle"
            anchors { left: back.right; leftMargin: 8; verticalCenter: parent.verticalCenter }
            text: root.model.title
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        AppIconButton {
            objectName: "storageRescan"
            visible: !root.model.busy
            anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "refresh"
            tooltip: root.model.rescanText
            onClicked: root.model.rescan()
        }
        AppLoader {
            objectName: "storageRescanBusy"
            visible: root.model.busy
            anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
            size: 20
        }
    }

    AppLoader {
        objectName: "storageLoading"
        visible: root.model.status === "loading"
        anchors.centerIn: body
        size: 32
    }
    AppButton {
        objectName: "storageErrorRescan"
        visible: root.model.status === "error"
        anchors.centerIn: body
        kind: "text"
        text: root.model.rescanText
        onClicked: root.model.rescan()
    }

    Flickable {
        id: body
        objectName: "storageBody"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: root.model.status === "data"
        contentHeight: content.implicitHeight + 12 + 32
        clip: true

        Column {
            id: content
            x: 16
            y: 12
            width: body.width - 32
            spacing: 20

            StorageHeroCard {
                width: content.width
                heading: root.model.heroHeading
                line: root.model.heroLine
                total: root.model.totalText
            }

            SettingsSection {
                width: content.width
                caption: root.model.dataUsageSection
                SettingsCard {
                    SettingsSwitchTile {
                        objectName: "storagePrefetch"
                        leading: SettingsPastelIcon { iconName: "download"; key: "prefetch" }
                        title: root.model.prefetchTitle
                        subtitle: root.model.prefetchSubtitle
                        checked: root.model.prefetchEnabled
                        onToggled: (value) => root.model.setPrefetchEnabled(value)
                    }
                }
            }

            SettingsSection {
                width: content.width
                caption: root.model.breakdownSection
                Column {
                    width: content.width
                    spacing: 12
                    StorageBreakdownBar {
                        visible: root.model.showBar
                        width: parent.width
                        segments: root.model.barSegments
                    }
                    SettingsCard {
                        Repeater {
                            model: root.model.bucketRows
                            Column {
                                id: bucketRow
                                required property var modelData
                                required property int index
                                width: parent.width
                                SettingsDivider { visible: bucketRow.index > 0 }
                                StorageBucketRow {
                                    bucket: bucketRow.modelData
                                    expandable: bucketRow.modelData.expandable
                                    expanded: root.model.tempExpanded
                                    onTapped: root.model.toggleTempFiles()
                                }
                                StorageTempFilesPanel {
                                    visible: bucketRow.modelData.expandable
                                    open: bucketRow.modelData.expandable && root.model.tempExpanded
                                    loading: root.model.tempLoading
                                    entries: root.model.tempEntries
                                    emptyText: root.model.noTempFilesText
                                }
                            }
                        }
                    }
                }
            }

            StorageActionSection {
                width: content.width
                caption: root.model.cleanupSection
                rows: root.model.cleanupRows
                busy: root.model.busy
                onActivated: (action) => root.model.requestAction(action)
            }

            StorageActionSection {
                width: content.width
                caption: root.model.advancedSection
                rows: root.model.advancedRows
                busy: root.model.busy
                onActivated: (action) => root.model.requestAction(action)
            }
        }
    }

    // The question shown, as the model words it.
    property var dialogSpec: ({})

    StorageConfirmDialog {
        id: dialog
        parent: root
        action: root.dialogSpec.action || ""
        title: root.dialogSpec.title || ""
        body: root.dialogSpec.body || ""
        confirmText: root.dialogSpec.confirmText || ""
        cancelText: root.dialogSpec.cancelText || ""
        look: root.dialogSpec.look || "default"
        onConfirmed: (action) => root.model.confirmAction(action)
    }

    Connections {
        target: root.model
        function onConfirmationRequested(action) {
            root.dialogSpec = root.model.dialogFor(action)
            dialog.open()
        }
    }
}
