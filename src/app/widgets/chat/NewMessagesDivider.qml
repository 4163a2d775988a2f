import QtQuick
import Quillo

// A thin line, a "New messages" pill, a thin line.
Item {
    id: root
    property string text

    implicitHeight: pill.height + 12

    Rectangle {
        anchors { left: parent.left; leftMargin: 12; right: pill.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        height: 1
        color: "#FFD5D8DD"
    }
    Rectangle {
        id: pill
        anchors.centerIn: parent
        width: label.implicitWidth + 20
        height: label.implicitHeight + 8
        radius: height / 2
        color: "white"
        border.color: "#FFD5D8DD"

        Text {
            textFormat: Text.PlainText
            id: label
            objectName: "newMessagesText"
            anchors.centerIn: parent
            text: root.text
            color: "#FF6B7280"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
    Rectangle {
        anchors { left: pill.right; leftMargin: 8; right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        height: 1
        color: "#FFD5D8DD"
    }
}
