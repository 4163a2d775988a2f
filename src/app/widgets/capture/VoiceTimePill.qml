import QtQuick
import Quillo

// A rounded label with a time in tabular digits.
Rectangle {
    property alias text: label.text

    implicitWidth: Math.max(46, label.implicitWidth + 20)
    implicitHeight: 28
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.8)
    border.width: 1
    border.color: Qt.rgba(0.42, 0.36, 0.94, 0.16)
    Text {
        id: label
        objectName: "voiceTimePill"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        color: "#FF3A2E6B"
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
}
