pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The active uploads of one conversation (chat scope) or the media bank's
// uploads sent to the background, on a white card; no room when none.
Item {
    id: root
    required property UploadQueueViewModel uploads
    property string conversationId
    property bool mediaBankScope: false
    property color accent: Theme.primary

    UploadJobListModel {
        id: jobs
        source: root.uploads
        filter: root.mediaBankScope ? UploadJobListModel.MediaBank : UploadJobListModel.Chat
        conversationId: root.conversationId
    }

    implicitWidth: 360
    implicitHeight: jobs.count > 0 ? card.height : 0
    visible: jobs.count > 0

    Rectangle {
        id: card
        objectName: "sectionCard"
        width: parent.width
        height: body.height + 8
        radius: 14
        color: "#FFFFFF"
        Column {
            id: body
            width: parent.width
            Text {
                textFormat: Text.PlainText
                objectName: "sectionTitle"
                leftPadding: 16
                topPadding: 14
                bottomPadding: 4
                text: root.mediaBankScope ? root.uploads.mediaBankTitle : root.uploads.panelTitle
                font.pixelSize: Theme.bodySize
                font.bold: true
                color: Theme.onSurface
            }
            Repeater {
                model: jobs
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
                    width: body.width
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
                        onCancelRequested: (id) => root.uploads.cancel(id)
                    }
                }
            }
        }
    }
}
