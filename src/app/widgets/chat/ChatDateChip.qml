import QtQuick
import Quillo

// The day above the first message of a day: a small pill, centred.
Item {
    id: root
    property string label

    implicitWidth: pill.width
    implicitHeight: pill.height + 20

    Rectangle {
        objectName: "chatDateChipShadow"
        x: pill.x
        y: pill.y + 1
        width: pill.width
        height: pill.height
        radius: pill.radius
        color: "#14000000"
    }
    Rectangle {
        id: pill
        anchors.centerIn: parent
        width: text.implicitWidth + 24
        height: text.implicitHeight + 8
        radius: height / 2
        color: "#FFECEEF1"

        Text {
            textFormat: Text.PlainText
            id: text
            objectName: "chatDateChipText"
            anchors.centerIn: parent
            text: root.label
            color: "#FF4A4F57"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
