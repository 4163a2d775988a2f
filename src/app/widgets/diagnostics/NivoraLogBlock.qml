import QtQuick
import Quillo

// A labelled block of text from the server, in a light grey box.
Column {
    id: root
    property string label
    property string text

    objectName: "nivoraLogBlock"
    spacing: 4
    Text {
        textFormat: Text.PlainText
        text: root.label
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Rectangle {
        width: root.width
        height: body.implicitHeight + 16
        radius: 8
        color: "#F2F2F7"
        Text {
            id: body
            textFormat: Text.PlainText
            objectName: "nivoraLogBlockText"
            x: 8
            y: 8
            width: parent.width - 16
            text: root.text
            wrapMode: Text.Wrap
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
