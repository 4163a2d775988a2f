import QtQuick
import Quillo

// A PDF attachment: a page-shaped card with its name, 148 wide.
Rectangle {
    id: root

    property string fileName
    property string fileSize
    property bool isMine

    signal opened

    implicitWidth: 148
    implicitHeight: 120
    radius: 8
    color: "white"
    border.color: "#D8D8DC"

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 22
        name: "picture_as_pdf"
        size: 40
        color: "#E05252"
    }

    Text {
        textFormat: Text.PlainText
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8
        x: 8
        width: parent.width - 16
        horizontalAlignment: Text.AlignHCenter
        text: root.fileName
        elide: Text.ElideMiddle
        font.pixelSize: 12
        color: "#1C1C1E"
    }

    TapHandler {
        onTapped: root.opened()
    }
}
