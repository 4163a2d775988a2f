pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// One ticket in the list; resolved ones are pale green.
Rectangle {
    id: root
    required property string ticketId
    required property bool isBug
    required property bool isOpen
    required property string kindText
    required property string statusText
    required property string title
    required property bool awaitsSummary
    required property string author
    required property string timeText
    required property string resolvedLine
    property string summarizingText
    signal tapped()

    objectName: "feedbackTile_" + ticketId
    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: content.implicitHeight + 28
    radius: 18
    color: root.isOpen ? "#FFFFFF" : "#F3FAF7"
    border.width: 1
    border.color: root.isOpen ? "#EDEAF6" : "#D8EDE6"

    TapHandler { onTapped: root.tapped() }

    Column {
        id: content
        x: 14; y: 14
        width: parent.width - 28
        spacing: 6
        Item {
            width: parent.width
            height: Math.max(kindChip.height, statusChip.height)
            FeedbackKindChip { id: kindChip; bug: root.isBug; text: root.kindText }
            FeedbackStatusChip {
                id: statusChip
                anchors.right: parent.right
                open: root.isOpen
                text: root.statusText
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "feedbackTileTitle"
            width: parent.width
            text: root.title
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Text {
            textFormat: Text.PlainText
            visible: root.awaitsSummary
            text: root.summarizingText
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: Theme.muted
        }
        Item {
            width: parent.width
            height: authorText.implicitHeight
            AppIcon { id: personIcon; name: "person"; size: 14; color: Theme.muted; anchors.verticalCenter: parent.verticalCenter }
            Text {
                id: authorText
                textFormat: Text.PlainText
                anchors { left: personIcon.right; leftMargin: 4; right: timeLabel.left; rightMargin: 8 }
                text: root.author
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            Text {
                id: timeLabel
                textFormat: Text.PlainText
                anchors.right: parent.right
                text: root.timeText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: Theme.muted
            }
        }
        Text {
            textFormat: Text.PlainText
            visible: root.resolvedLine !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: root.resolvedLine
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#1F6B58"
        }
    }
}
