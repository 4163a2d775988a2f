pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quillo

// "Background uploads": a header with "Cancel all" from two jobs on, then a
// scrolling list of rows, on a frosted card. Fills the box its owner gives.
Rectangle {
    id: root
    required property UploadQueueViewModel uploads
    required property UploadJobListModel jobs
    property color accent: "#26A69A"
    signal cancelRequested(string jobId)
    signal cancelAllRequested()

    radius: 20
    color: Qt.rgba(1, 1, 1, 0.92)
    border.color: Qt.rgba(0, 0, 0, 0.06)
    clip: true

    Item {
        id: header
        width: parent.width
        height: 56
        AppIcon {
            id: headerIcon
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "cloud_upload"
            size: 22
            color: root.accent
        }
        Text {
            textFormat: Text.PlainText
            objectName: "panelTitle"
            anchors.left: headerIcon.right
            anchors.leftMargin: 10
            anchors.right: cancelAll.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.uploads.panelTitle
            elide: Text.ElideRight
            font.pixelSize: Theme.titleSize
            font.bold: true
            color: Theme.onSurface
        }
        AbstractButton {
            id: cancelAll
            objectName: "panelCancelAll"
            visible: root.jobs.count >= 2
            width: visible ? implicitWidth : 0
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: contentItem.implicitWidth + 16
            implicitHeight: 32
            onClicked: root.cancelAllRequested()
            contentItem: Text {
                textFormat: Text.PlainText
                text: root.uploads.cancelAllText
                color: Theme.error
                font.pixelSize: Theme.smallSize
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
    Rectangle { id: rule; anchors.top: header.bottom; width: parent.width; height: 1; color: Theme.divider }
    ListView {
        objectName: "panelList"
        anchors.top: rule.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: root.jobs
        boundsBehavior: Flickable.StopAtBounds
        delegate: Column {
            id: rowItem
            required property int index
            required property string jobId
            required property string label
            required property string kindLabel
            required property string kind
            required property string status
            required property real progress
            required property string localPath
            required property bool showStill
            width: ListView.view.width
            Rectangle { width: parent.width; height: rowItem.index > 0 ? 1 : 0; color: Theme.divider }
            MediaUploadQueueRow {
                width: parent.width
                jobId: rowItem.jobId
                label: rowItem.label
                kindLabel: rowItem.kindLabel
                kind: rowItem.kind
                status: rowItem.status
                progress: rowItem.progress
                localPath: rowItem.localPath
                showStill: rowItem.showStill
                accent: root.accent
                cancelTooltip: root.uploads.cancelText
                onCancelRequested: (id) => root.cancelRequested(id)
            }
        }
    }
}
