pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A weekly health summary's text: one block, or one line per non-blank line
// 3 px apart (the host's model splits it).
Column {
    id: root
    property var lines: []
    property color color: "#616161"
    property real pixelSize: 11
    property real lineHeight: 1.45

    objectName: "kelvixHealthSummaryBody"
    spacing: 3

    Repeater {
        model: root.lines
        Text {
            required property string modelData
            objectName: "kelvixHealthSummaryLine"
            width: root.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: modelData
            font.family: Theme.fontFamily
            font.pixelSize: root.pixelSize
            lineHeight: root.lineHeight
            color: root.color
        }
    }
}
