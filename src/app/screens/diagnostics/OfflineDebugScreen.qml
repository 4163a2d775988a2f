pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The offline debug log: the connection state now, then the recorded
// transitions and notes, newest first.
Rectangle {
    id: root
    required property OfflineDebugScreenModel model
    property AppNavigator navigator
    readonly property string title: model.title
    readonly property color stateColor: model.offline ? "#FF9500" : "#34C759"

    objectName: "offlineDebugScreen"
    color: Theme.pageBackground

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: root.model.title
        clearTooltip: root.model.clearText
        clearVisible: !root.model.empty
        navigator: root.navigator
        onClearRequested: clearDialog.open()
    }

    Rectangle {
        id: banner
        objectName: "offlineStatusBanner"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom }
        anchors { leftMargin: 16; rightMargin: 16; topMargin: 12 }
        height: 48
        radius: 12
        color: Qt.rgba(root.stateColor.r, root.stateColor.g, root.stateColor.b, 0.12)
        border.width: 1
        border.color: Qt.rgba(root.stateColor.r, root.stateColor.g, root.stateColor.b, 0.35)
        Row {
            anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.model.offline ? "cloud_off" : "cloud_done"
                size: 20
                color: root.stateColor
            }
            Text {
                textFormat: Text.PlainText
                objectName: "offlineStatusText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.statusText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
                color: Qt.rgba(root.stateColor.r, root.stateColor.g, root.stateColor.b, 0.95)
            }
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "offlineLogEmpty"
        visible: root.model.empty
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.model.emptyText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.muted
    }

    ListView {
        id: list
        objectName: "offlineLogList"
        visible: !root.model.empty
        anchors { left: parent.left; right: parent.right; top: banner.bottom; bottom: parent.bottom }
        anchors { topMargin: 4; leftMargin: 16; rightMargin: 16 }
        topMargin: 8; bottomMargin: 32
        spacing: 6
        clip: true
        model: root.model.entries
        delegate: Rectangle {
            id: row
            required property int index
            required property string title
            required property string timeText
            required property bool wentOffline

            objectName: "offlineLogRow_" + index
            width: list.width
            implicitHeight: Math.max(56, rowTexts.implicitHeight + 20)
            radius: 12
            color: Theme.surface
            border.width: 1
            border.color: Theme.outlineVariant
            Rectangle {
                objectName: "offlineLogDot"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 10; height: 10; radius: 5
                color: row.wentOffline ? "#FF9500" : "#34C759"
            }
            Column {
                id: rowTexts
                x: 42
                width: parent.width - 58
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    objectName: "offlineLogTitle"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: row.title
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                Text {
                    textFormat: Text.PlainText
                    text: row.timeText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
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
}
