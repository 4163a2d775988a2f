import QtQuick
import Quillo

// A small white-tinted pill with the label in white bold, for stopping a
// share from its map.
Rectangle {
    id: root

    property string label
    signal tapped()

    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 8
    radius: 20
    color: Qt.rgba(1, 1, 1, 0.16)

    Text {
        id: text

        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: root.label
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.bold: true
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
