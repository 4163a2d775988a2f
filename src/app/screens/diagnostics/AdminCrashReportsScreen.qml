pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The server's crash reports for administrators: search, a summary, then
// one card per report. Anyone else sees only a dash.
Rectangle {
    id: root
    required property AdminCrashReportsScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title
    property string pendingDelete

    objectName: "adminCrashReportsScreen"
    color: Theme.pageBackground

    Connections {
        target: root.model
        function onRefreshed() { refresher.finishRefresh() }
    }

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.title
        clearTooltip: root.model.clearAllText
        clearIcon: "cleaning_services"
        clearVisible: root.model.status === "list" && root.model.totalCount > 0
        navigator: root.navigator
        onClearRequested: clearDialog.open()
    }

    Text {
        textFormat: Text.PlainText
        objectName: "crashNotAllowed"
        visible: !root.model.isAdmin
        anchors.centerIn: parent
        text: root.model.notAllowedText
        font.family: Theme.fontFamily
        font.pixelSize: 22
        color: Theme.muted
    }

    Rectangle {
        id: search
        visible: root.model.isAdmin
        anchors { left: parent.left; right: parent.right; top: appBar.bottom }
        anchors { leftMargin: 16; rightMargin: 16; topMargin: 12 }
        height: 44
        radius: 10
        color: Theme.surface
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.primary : Theme.outlineVariant
        AppIcon {
            id: searchIcon
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            name: "search"
            size: 20
            color: Theme.onSurfaceVariant
        }
        TextField {
            id: field
            objectName: "crashSearchField"
            anchors { left: searchIcon.right; leftMargin: 6; right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            placeholderText: root.model.searchHint
            placeholderTextColor: Theme.muted
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
            background: null
            text: root.model.query
            onTextEdited: root.model.query = text
        }
    }

    Item {
        id: body
        visible: root.model.isAdmin
        anchors { left: parent.left; right: parent.right; top: search.bottom; bottom: parent.bottom }

        AppLoader {
            objectName: "crashLoading"
            visible: root.model.status === "loading"
            anchors.centerIn: parent
            size: 36
        }
        Column {
            objectName: "crashLoadError"
            visible: root.model.status === "error"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 12
            Text {
                textFormat: Text.PlainText
                objectName: "crashLoadErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.model.loadErrorText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                color: Theme.muted
            }
            AppButton {
                objectName: "crashRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "tonal"
                text: root.model.retryText
                onClicked: root.model.refresh()
            }
        }

        QuilloRefreshIndicator {
            id: refresher
            visible: root.model.status === "list"
            anchors.fill: parent
            flickable: list
            onRefreshRequested: root.model.refresh()

            Item {
                id: bannerHolder
                visible: root.model.shownCount > 0
                anchors { left: parent.left; right: parent.right; top: parent.top }
                anchors { leftMargin: 16; rightMargin: 16; topMargin: 12 }
                height: visible ? banner.height : 0
                Rectangle {
                    id: banner
                    objectName: "crashBanner"
                    width: parent.width
                    implicitHeight: Math.max(60, bannerRow.implicitHeight + 24)
                    height: implicitHeight
                    radius: 14
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.outlineVariant
                    Row {
                        id: bannerRow
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 24
                        spacing: 12
                        Rectangle {
                            width: 36; height: 36; radius: 10
                            anchors.verticalCenter: parent.verticalCenter
                            color: SettingsStyle.pastelFor("CrashReports")
                            AppIcon {
                                anchors.centerIn: parent
                                name: "cloud_sync"
                                size: 20
                                color: SettingsStyle.defaultIconColor
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 48
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: root.model.subtitle
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                color: Theme.onSurfaceVariant
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "crashCountLine"
                                text: root.model.countText
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Theme.onSurface
                            }
                        }
                    }
                }
            }
            // Over the empty list, which still takes the pull that reloads it.
            Text {
                textFormat: Text.PlainText
                objectName: "crashEmpty"
                visible: root.model.shownCount === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(0, root.height * 0.35 / 2 - height / 2)
                width: parent.width - 64
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.model.emptyText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                color: Theme.muted
            }
            ListView {
                id: list
                objectName: "crashList"
                anchors { left: parent.left; right: parent.right; top: bannerHolder.bottom; bottom: parent.bottom }
                anchors { leftMargin: 16; rightMargin: 16; topMargin: 12 }
                // No top margin: the pull-to-refresh reads any offset above the top as a pull.
                bottomMargin: 32
                spacing: 10
                clip: true
                model: root.model.reports
                delegate: CrashReportCard {
                    screen: root.model
                    onDeleteRequested: (reportId) => {
                        root.pendingDelete = reportId
                        deleteDialog.open()
                    }
                }
            }
        }
    }

    DiagnosticsConfirmDialog {
        id: deleteDialog
        title: root.model.deleteTitle
        body: root.model.deleteBody
        confirmText: root.model.deleteText
        cancelText: root.model.cancelText
        confirmName: "crashDeleteConfirm"
        destructive: true
        onConfirmed: root.model.deleteReport(root.pendingDelete)
    }
    DiagnosticsConfirmDialog {
        id: clearDialog
        title: root.model.clearTitle
        body: root.model.clearBody
        confirmText: root.model.clearAllText
        cancelText: root.model.cancelText
        confirmName: "crashClearConfirm"
        destructive: true
        onConfirmed: root.model.clearAll()
    }
}
