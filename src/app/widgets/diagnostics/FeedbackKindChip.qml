import QtQuick
import Quillo

// Orange for a bug, violet for a feature request.
Rectangle {
    id: root
    property bool bug: true
    property string text

    objectName: "feedbackKindChip"
    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6
    radius: 8
    color: root.bug ? "#FFF0E6" : "#F3F0FF"
    border.width: 1
    border.color: root.bug ? "#E8B896" : "#D4CCF5"
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.bold: true
        color: root.bug ? "#D9783A" : "#7C6FF0"
    }
}
