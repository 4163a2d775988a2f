import QtQuick
import Quillo

// A section's name over the feedback cards, in capitals.
Item {
    id: root
    property string text

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 8
    Text {
        id: label
        textFormat: Text.PlainText
        text: root.text.toUpperCase()
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.bold: true
        font.letterSpacing: 1.1
        color: "#8A7FC2"
    }
}
