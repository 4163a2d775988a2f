import QtQuick
import Quillo

// "12.50 MB / 80.00 MB · ETA 1m 5s": the two counts in fixed boxes in a
// monospace font, so the line does not jump while they change.
Row {
    id: root
    property string received
    property string total
    property string eta
    property real pixelSize: 12

    objectName: "updateByteFigures"
    spacing: 0

    Text {
        objectName: "updateBytesReceived"
        textFormat: Text.PlainText
        width: 76
        horizontalAlignment: Text.AlignRight
        text: root.received
        font.family: "monospace"
        font.pixelSize: root.pixelSize
        color: Theme.onSurfaceVariant
    }
    Text {
        textFormat: Text.PlainText
        text: " / "
        font.family: "monospace"
        font.pixelSize: root.pixelSize
        color: Theme.onSurfaceVariant
    }
    Text {
        objectName: "updateBytesTotal"
        textFormat: Text.PlainText
        width: 76
        horizontalAlignment: Text.AlignLeft
        text: root.total
        font.family: "monospace"
        font.pixelSize: root.pixelSize
        color: Theme.onSurfaceVariant
    }
    Text {
        objectName: "updateEta"
        textFormat: Text.PlainText
        text: root.eta
        font.family: Theme.fontFamily
        font.pixelSize: root.pixelSize
        color: Theme.onSurfaceVariant
    }
}
