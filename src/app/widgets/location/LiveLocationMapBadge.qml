import QtQuick
import Quillo

// A small near-white pill over a map: a 5 px dark dot and, when given, a
// short word in extra-bold capitals ("ENDED").
Rectangle {
    id: root

    property string text

    implicitWidth: row.implicitWidth + 14
    implicitHeight: 18
    radius: 20
    color: Qt.rgba(1, 1, 1, 0.94)
    border.color: Qt.rgba(0, 0, 0, 0.08)
    border.width: 1

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 1
        z: -1
        radius: parent.radius
        color: Qt.rgba(0, 0, 0, 0.10)
    }
    Row {
        id: row

        anchors.centerIn: parent
        spacing: 4

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 5
            height: 5
            radius: 2.5
            color: "#2B2930"
        }
        Text {
            visible: root.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: root.text
            color: "#2B2930"
            font.family: Theme.fontFamily
            font.pixelSize: 8
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.35
        }
    }
}
