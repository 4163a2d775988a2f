import QtQuick
import Quillo

// One digit box of the PIN entry.
Rectangle {
    id: root
    property string digit
    property bool current: false
    property real boxWidth: 44

    width: boxWidth
    height: boxWidth * 56 / 44
    radius: 10
    color: Theme.surfaceContainerLow
    border.color: current ? Theme.primary : Theme.outline
    border.width: current ? 2.5 : 1

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.digit
        font.family: Theme.fontFamily
        font.pixelSize: root.boxWidth / 2
        font.weight: Font.Bold
        color: Theme.onSurface
    }
}
