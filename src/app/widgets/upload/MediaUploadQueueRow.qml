import QtQuick
import QtQuick.Controls
import Quillo

// One upload job as a list row: thumbnail, kind, name, status, progress and
// a cancel button.
Item {
    id: root
    property string jobId
    property string label
    property string kindLabel
    property string kind
    property string status
    property real progress: -1
    property string localPath
    property bool showStill: false
    property color accent: Theme.primary
    property string cancelTooltip
    signal cancelRequested(string jobId)

    implicitHeight: 86
    implicitWidth: 320

    UploadQueueThumb {
        id: thumb
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        kind: root.kind
        localPath: root.localPath
        showStill: root.showStill
        accent: root.accent
    }
    Column {
        anchors.left: thumb.right
        anchors.leftMargin: 12
        anchors.right: cancelButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            textFormat: Text.PlainText
            objectName: "rowKind"
            text: root.kindLabel
            font.bold: true
            font.pixelSize: Theme.bodySize
            color: Theme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            objectName: "rowLabel"
            width: parent.width
            text: root.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: Theme.smallSize
            color: Theme.onSurfaceVariant
        }
        Text {
            textFormat: Text.PlainText
            objectName: "rowStatus"
            text: root.status
            font.pixelSize: Theme.smallSize
            color: Theme.onSurfaceVariant
        }
        ProgressBar {
            id: bar
            objectName: "rowProgress"
            width: parent.width
            height: 4
            from: 0
            to: 1
            value: Math.max(0, root.progress)
            indeterminate: root.progress < 0
            background: Rectangle {
                radius: 2
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.10)
            }
            contentItem: Item {
                Rectangle {
                    width: bar.indeterminate ? parent.width * 0.3 : parent.width * bar.visualPosition
                    height: parent.height
                    radius: 2
                    color: root.accent
                }
            }
        }
    }
    AppIconButton {
        id: cancelButton
        objectName: "rowCancel"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        iconName: "window_close"
        iconSize: 18
        iconColor: Theme.onSurfaceVariant
        tooltip: root.cancelTooltip
        onClicked: root.cancelRequested(root.jobId)
    }
}
