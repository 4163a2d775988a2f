import QtQuick
import Quillo

// The raised violet pill that leads to the oldest unread message.
Item {
    id: root
    property string text
    signal tapped()

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 34
    width: implicitWidth
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        radius: height / 2
        color: "#33000000"
    }
    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 2
        radius: height / 2
        color: "#FF7C6FF0"
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_upward"
                size: 18
                color: "white"
            }
            Text {
                textFormat: Text.PlainText
                objectName: "jumpToUnreadText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Bold
            }
        }
    }
    TapHandler { onTapped: root.tapped() }
}
