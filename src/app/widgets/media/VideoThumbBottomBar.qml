import QtQuick

// The duration of a video under its thumbnail.
Rectangle {
    property real durationMs: 0
    property string messageId

    readonly property int seconds: Math.round(durationMs / 1000)

    visible: durationMs > 0
    implicitWidth: label.implicitWidth + 10
    implicitHeight: label.implicitHeight + 4
    radius: 6
    color: Qt.rgba(0, 0, 0, 0.55)

    Text {
        textFormat: Text.PlainText
        id: label

        anchors.centerIn: parent
        text: Math.floor(parent.seconds / 60) + ":" + String(parent.seconds % 60).padStart(2, "0")
        color: "white"
        font.pixelSize: 11
        font.weight: Font.DemiBold
    }
}
