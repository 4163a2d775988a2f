pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The device issue log: a summary, then one card per failure.
Rectangle {
    id: root
    required property IssueLogScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title

    objectName: "issueLogScreen"
    color: Theme.pageBackground

    Component.onCompleted: root.model.reload()

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.title
        clearTooltip: root.model.clearText
        clearVisible: !root.model.empty
        navigator: root.navigator
        onClearRequested: clearDialog.open()
    }

    Column {
        objectName: "issueLogEmpty"
        visible: root.model.empty
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "check_circle_outline"
            size: 48
            color: Theme.muted
        }
        Text {
            textFormat: Text.PlainText
            objectName: "issueLogEmptyText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.model.emptyText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
            color: Theme.muted
        }
    }

    Item {
        id: bannerHolder
        visible: !root.model.empty
        anchors { left: parent.left; right: parent.right; top: appBar.bottom }
        anchors { leftMargin: 16; rightMargin: 16; topMargin: 12 }
        height: banner.height
        Rectangle {
            id: banner
            objectName: "issueLogBanner"
            width: parent.width
            implicitHeight: Math.max(60, bannerRow.implicitHeight + 24)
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
                    color: SettingsStyle.pastelFor("IssueLog")
                    AppIcon {
                        anchors.centerIn: parent
                        name: "bug_report"
                        size: 20
                        color: SettingsStyle.defaultIconColor
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 48 - (reportAll.visible ? reportAll.width + 12 : 0)
                    spacing: 2
                    Text {
                        textFormat: Text.PlainText
                        objectName: "issueLogSubtitle"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.model.subtitle
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: Theme.onSurfaceVariant
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "issueLogUnreported"
                        visible: root.model.unreportedCount > 0
                        text: root.model.unreportedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                }
                AppButton {
                    id: reportAll
                    objectName: "issueLogReportAll"
                    visible: root.model.canReport && root.model.unreportedCount > 0
                    anchors.verticalCenter: parent.verticalCenter
                    height: 36
                    kind: "tonal"
                    text: root.model.reportAllText
                    busy: root.model.reportingAll
                    enabled: !root.model.reportingAll
                    onClicked: reportDialog.open()
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "issueLogList"
        visible: !root.model.empty
        anchors { left: parent.left; right: parent.right; top: bannerHolder.bottom; bottom: parent.bottom }
        anchors { leftMargin: 16; rightMargin: 16 }
        topMargin: 12; bottomMargin: 32
        spacing: 10
        clip: true
        model: root.model.entries
        delegate: IssueLogCard {
            screen: root.model
        }
    }

    DiagnosticsConfirmDialog {
        id: clearDialog
        title: root.model.clearText
        body: root.model.clearBody
        confirmText: root.model.clearText
        cancelText: root.model.cancelText
        onConfirmed: root.model.clear()
    }
    DiagnosticsConfirmDialog {
        id: reportDialog
        title: root.model.reportAllTitle
        body: root.model.reportAllBody
        confirmText: root.model.reportAllText
        cancelText: root.model.cancelText
        onConfirmed: root.model.reportAll()
    }
}
