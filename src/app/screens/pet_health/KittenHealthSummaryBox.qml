import QtQuick
import Quillo

// The latest weekly summary under a card, with its by-line; a grey note when
// there is none yet or it has no text.
Rectangle {
    id: box
    property color accent
    property string title
    property bool hasText: false
    property var lines: []
    property string byline
    property string placeholder

    function tint(c: color, a: real): color { return Qt.rgba(c.r, c.g, c.b, a) }

    objectName: "kittenHealthSummaryBox"
    implicitHeight: column.implicitHeight + 8 + 9
    radius: 10
    color: box.tint(box.accent, 0.08)
    border.width: 1
    border.color: box.tint(box.accent, 0.18)

    Column {
        id: column
        x: 10
        y: 8
        width: box.width - 20
        Text {
            width: column.width
            textFormat: Text.PlainText
            text: box.title
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.ExtraBold
            color: box.tint(box.accent, 0.95)
        }
        Item { width: 1; height: 4 }
        KelvixHealthSummaryBody {
            width: column.width
            visible: box.hasText
            lines: box.lines
        }
        Item { width: 1; height: 6; visible: box.hasText }
        Text {
            objectName: "kittenHealthSummaryByline"
            width: column.width
            visible: box.hasText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: box.byline
            font.family: Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: "#757575"
        }
        Text {
            objectName: "kittenHealthSummaryPlaceholder"
            width: column.width
            visible: !box.hasText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: box.placeholder
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.italic: true
            lineHeight: 1.4
            color: "#616161"
        }
    }
}
