import QtQuick
import Quillo

// Amber while open, green once resolved.
Rectangle {
    id: root
    property bool open: true
    property string text

    objectName: "feedbackStatusChip"
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: 8
    color: root.open ? "#FFF3E0" : "#E6F7F2"
    border.width: 1
    border.color: root.open ? "#E8C878" : "#9ED9C8"
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.bold: true
        color: root.open ? "#8A5A00" : "#1F6B58"
    }
}
