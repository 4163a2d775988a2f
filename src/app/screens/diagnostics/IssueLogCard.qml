import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One entry of the issue log: source, count and time; the first line of the
// message, which opens the whole message and the stack; the telemetry line
// and the report action or the "Reported" mark.
Rectangle {
    id: card
    required property string entryId
    required property string source
    required property color sourceColor
    required property string countText
    required property string timeText
    required property string firstLine
    required property string fullMessage
    required property string stack
    required property string telemetryLine
    required property bool reported
    required property bool reporting
    property IssueLogScreenModel screen
    property bool expanded: false

    readonly property bool canReport: !reported && screen !== null && screen.canReport
    readonly property bool hasFooter: telemetryLine.length > 0 || canReport || reported

    objectName: "issueCard_" + entryId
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

        Row {
            width: parent.width
            spacing: 8
            Rectangle {
                id: sourceChip
                radius: 6
                color: card.sourceColor
                implicitWidth: sourceText.implicitWidth + 12
                implicitHeight: sourceText.implicitHeight + 6
                Text {
                    textFormat: Text.PlainText
                    id: sourceText
                    objectName: "issueSource"
                    anchors.centerIn: parent
                    text: card.source
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    color: Theme.onSurface
                }
            }
            Rectangle {
                visible: card.countText.length > 0
                radius: height / 2
                color: Theme.primaryContainer
                implicitWidth: countLabel.implicitWidth + 12
                implicitHeight: countLabel.implicitHeight + 6
                Text {
                    textFormat: Text.PlainText
                    id: countLabel
                    objectName: "issueCount"
                    anchors.centerIn: parent
                    text: card.countText
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    color: Theme.onPrimaryContainer
                }
            }
            Item { width: Math.max(0, body.width - x - timeLabel.implicitWidth); height: 1 }
            Text {
                textFormat: Text.PlainText
                id: timeLabel
                objectName: "issueTime"
                text: card.timeText
                font.family: Theme.fontFamily
                font.pixelSize: 11
                color: Theme.muted
            }
        }

        Item {
            objectName: "issueMessageRow"
            width: parent.width
            implicitHeight: message.implicitHeight
            Text {
                textFormat: Text.PlainText
                id: message
                objectName: "issueMessage"
                width: parent.width - 28
                text: card.firstLine
                wrapMode: Text.Wrap
                maximumLineCount: card.expanded ? 10000 : 4
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            AppIcon {
                anchors.right: parent.right
                anchors.top: parent.top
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

        TextEdit {
            textFormat: TextEdit.PlainText
            objectName: "issueFullMessage"
            visible: card.expanded && card.fullMessage.length > 0
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: card.fullMessage
            font.family: "monospace"
            font.pixelSize: 11
            color: Theme.onSurface
        }
        TextEdit {
            textFormat: TextEdit.PlainText
            objectName: "issueStack"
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
            visible: card.hasFooter
            width: parent.width
            height: 1
            color: Theme.outlineVariant
        }
        Item {
            objectName: "issueFooter"
            visible: card.hasFooter
            width: parent.width
            implicitHeight: Math.max(telemetry.implicitHeight, 28)
            Text {
                textFormat: Text.PlainText
                id: telemetry
                objectName: "issueTelemetry"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (reportButton.visible ? reportButton.width
                                       : reportedChip.visible ? reportedChip.width : 0) - 8
                text: card.telemetryLine
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 11
                color: Theme.muted
            }
            AppButton {
                id: reportButton
                objectName: "issueReport"
                visible: card.canReport
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 32
                kind: "text"
                iconName: "bug_report"
                busy: card.reporting
                enabled: !card.reporting
                text: card.screen ? card.screen.reportText : ""
                onClicked: card.screen.reportEntry(card.entryId)
            }
            Rectangle {
                id: reportedChip
                objectName: "issueReported"
                visible: card.reported
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                radius: height / 2
                color: Theme.primaryContainer
                implicitWidth: chipRow.implicitWidth + 16
                implicitHeight: 24
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 4
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check_circle_outline"
                        size: 14
                        color: Theme.primary
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.screen ? card.screen.reportedText : ""
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                }
            }
        }
    }
}
