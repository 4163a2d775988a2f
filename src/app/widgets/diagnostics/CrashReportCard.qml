import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One server crash report: source, repeat count, filed mark and time; who
// hit it; the message's first line, which opens the meta line and the
// stack; then file, copy and delete.
Rectangle {
    id: card
    required property string reportId
    required property string source
    required property string countText
    required property bool filed
    required property bool filing
    required property string timeText
    required property string userName
    required property string firstLine
    required property string metaLine
    required property string stack
    property AdminCrashReportsScreenModel screen
    property bool expanded: false
    signal deleteRequested(string reportId)

    objectName: "crashReport_" + reportId
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: body.implicitHeight + 24
    radius: 14
    color: Theme.surface
    border.width: 1
    border.color: Theme.outlineVariant

    Column {
        id: body
        x: 12; y: 12
        width: card.width - 24
        spacing: 8

        Item {
            width: parent.width
            implicitHeight: Math.max(chips.implicitHeight, timeLabel.implicitHeight)
            Row {
                id: chips
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    radius: 6
                    color: Theme.surfaceContainerHigh
                    implicitWidth: sourceText.implicitWidth + 12
                    implicitHeight: sourceText.implicitHeight + 6
                    Text {
                        id: sourceText
                        textFormat: Text.PlainText
                        objectName: "crashSource"
                        anchors.centerIn: parent
                        text: card.source
                        font.family: "monospace"
                        font.pixelSize: 11
                        color: Theme.onSurface
                    }
                }
                Rectangle {
                    objectName: "crashCount"
                    visible: card.countText.length > 0
                    radius: height / 2
                    color: Theme.primaryContainer
                    implicitWidth: countLabel.implicitWidth + 12
                    implicitHeight: countLabel.implicitHeight + 6
                    Text {
                        id: countLabel
                        textFormat: Text.PlainText
                        objectName: "crashCountText"
                        anchors.centerIn: parent
                        text: card.countText
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        color: Theme.onPrimaryContainer
                    }
                }
                Rectangle {
                    objectName: "crashFiled"
                    visible: card.filed
                    radius: height / 2
                    color: "#E3F4E6"
                    implicitWidth: filedLabel.implicitWidth + 12
                    implicitHeight: filedLabel.implicitHeight + 6
                    Text {
                        id: filedLabel
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: card.screen ? card.screen.filedText : ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        color: "#1E6B2F"
                    }
                }
            }
            Text {
                id: timeLabel
                textFormat: Text.PlainText
                objectName: "crashTime"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: card.timeText
                font.family: Theme.fontFamily
                font.pixelSize: 11
                color: Theme.muted
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "crashUser"
            width: parent.width
            elide: Text.ElideRight
            text: card.userName
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.primary
        }

        Item {
            objectName: "crashMessageRow"
            width: parent.width
            implicitHeight: message.implicitHeight
            Text {
                id: message
                textFormat: Text.PlainText
                objectName: "crashMessage"
                width: parent.width - 28
                text: card.firstLine
                wrapMode: Text.Wrap
                maximumLineCount: card.expanded ? 10000 : 2
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.onSurface
            }
            AppIcon {
                anchors { right: parent.right; top: parent.top }
                name: card.expanded ? "expand_less" : "expand_more"
                size: 20
                color: Theme.onSurfaceVariant
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: card.expanded = !card.expanded
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "crashMeta"
            visible: card.expanded && card.metaLine.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            text: card.metaLine
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: Theme.muted
        }
        TextEdit {
            textFormat: TextEdit.PlainText
            objectName: "crashStack"
            visible: card.expanded && card.stack.length > 0
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: card.stack
            font.family: "monospace"
            font.pixelSize: 10
            color: Theme.onSurfaceVariant
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.outlineVariant
        }
        Item {
            width: parent.width
            implicitHeight: 36
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                AppButton {
                    objectName: "crashFile"
                    height: 32
                    kind: "text"
                    iconName: "bug_report"
                    busy: card.filing
                    enabled: !card.filing
                    text: card.screen ? card.screen.fileText : ""
                    onClicked: card.screen.fileReport(card.reportId)
                }
                AppIconButton {
                    objectName: "crashCopy"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "content_copy"
                    iconSize: 18
                    iconColor: Theme.onSurfaceVariant
                    enabled: card.stack.length > 0
                    opacity: enabled ? 1 : 0.38
                    tooltip: card.screen ? card.screen.copyText : ""
                    onClicked: card.screen.copyStack(card.reportId)
                    ToolTip.visible: copyHover.hovered
                    ToolTip.text: tooltip
                    HoverHandler { id: copyHover }
                }
            }
            AppIconButton {
                objectName: "crashDelete"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                iconName: "delete_outline"
                iconSize: 20
                iconColor: Theme.error
                tooltip: card.screen ? card.screen.deleteText : ""
                onClicked: card.deleteRequested(card.reportId)
                ToolTip.visible: deleteHover.hovered
                ToolTip.text: tooltip
                HoverHandler { id: deleteHover }
            }
        }
    }
}
