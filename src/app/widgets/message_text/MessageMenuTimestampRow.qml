import QtQuick
import Quillo

// One line of the menu's header: a badge (icon or receipt ticks), what
// happened, and when; a line for an event that has not happened is muted.
Item {
    id: stamp

    property var line
    readonly property color accent: line ? line.accent : "black"
    readonly property real markAlpha: line && line.pending ? 0.55 : 1

    // A label longer than its room ("Delivered to you" beside a full date)
    // takes a second line rather than being cut.
    implicitHeight: Math.max(26, label.implicitHeight)

    Rectangle {
        id: badge

        width: 26
        height: 26
        radius: 9
        color: Qt.rgba(stamp.accent.r, stamp.accent.g, stamp.accent.b, stamp.line.pending ? 0.10 : 0.16)

        AppIcon {
            visible: stamp.line.receiptState < 0
            anchors.centerIn: parent
            name: stamp.line.icon
            size: 15
            color: Qt.rgba(stamp.accent.r, stamp.accent.g, stamp.accent.b, stamp.markAlpha)
        }

        VantroReceiptIcon {
            objectName: "timestampTicks"
            visible: stamp.line.receiptState >= 0
            anchors.centerIn: parent
            width: implicitWidth
            height: implicitHeight
            receiptState: Math.max(0, stamp.line.receiptState)
            colour: Qt.rgba(stamp.accent.r, stamp.accent.g, stamp.accent.b, stamp.markAlpha)
        }
    }

    Text {
        id: label
        objectName: "timestampLabel"
        textFormat: Text.PlainText
        anchors.left: badge.right
        anchors.leftMargin: 10
        anchors.right: time.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: stamp.line.label
        color: "#1A1430"
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: 2
    }

    Text {
        textFormat: Text.PlainText
        id: time

        objectName: "time"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        // As wide as the time needs, so that the label keeps the rest.
        width: Math.min(implicitWidth, 118)
        horizontalAlignment: Text.AlignRight
        text: stamp.line.time
        color: stamp.line.pending ? "#9A93B5" : "#1A1430"
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.italic: stamp.line.pending
        font.weight: stamp.line.pending ? Font.Medium : Font.Bold
        lineHeight: 1.2
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
