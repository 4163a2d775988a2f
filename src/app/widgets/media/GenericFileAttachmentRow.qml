import QtQuick
import Quillo

// A file's name and size beside a file icon.
Row {
    id: root

    property string fileName
    property string fileSize
    property bool isMine
    property color textColour: "black"
    property real maxWidth: 240

    spacing: 10

    Rectangle {
        width: 40
        height: 40
        radius: 10
        color: root.isMine ? Qt.rgba(1, 1, 1, 0.2) : "#D8D8DC"

        AppIcon {
            anchors.centerIn: parent
            name: "description"
            size: 22
            color: root.textColour
        }
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(root.maxWidth - 50, Math.max(nameText.implicitWidth, sizeText.implicitWidth))

        Text {
            textFormat: Text.PlainText
            id: nameText

            width: parent.width
            text: root.fileName
            elide: Text.ElideMiddle
            color: root.textColour
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }

        Text {
            textFormat: Text.PlainText
            id: sizeText

            text: root.fileSize
            color: root.textColour
            opacity: 0.7
            font.pixelSize: 12
        }
    }
}
