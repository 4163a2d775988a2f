import QtQuick

// A white disc holding the active cat's emoji.
Rectangle {
    id: root
    property string emoji
    property real emojiSize: 13

    width: 21.45
    height: 21.45
    radius: width / 2
    color: "white"
    border.color: "white"
    border.width: 2

    Rectangle {
        anchors.fill: parent
        anchors.margins: -1
        z: -1
        radius: width / 2
        color: "#26000000"
    }

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.emoji
        font.pixelSize: root.emojiSize
        lineHeight: 1.0
    }
}
