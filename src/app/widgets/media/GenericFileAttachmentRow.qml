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
    // Shown for a file without a name ("File").
    property string fallbackName: "File"

    spacing: 10

    Rectangle {
        width: 40
        height: 40
        radius: 10
        color: root.isMine ? Qt.rgba(1, 1, 1, 0.2) : Theme.primary

        AppIcon {
            anchors.centerIn: parent
            name: "insert_drive_file"
            size: 22
            color: "white"
        }
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(root.maxWidth - 50, Math.max(nameText.implicitWidth, sizeText.implicitWidth))

        Text {
            textFormat: Text.PlainText
            id: nameText

            width: parent.width
            text: root.fileName !== "" ? root.fileName : root.fallbackName
            elide: Text.ElideMiddle
            color: root.textColour
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }

        Text {
            textFormat: Text.PlainText
            id: sizeText

            // An empty line keeps the row's height when the size is unknown.
            text: root.fileSize !== "" ? root.fileSize : " "
            color: root.textColour
            opacity: 0.7
            font.pixelSize: 12
        }
    }
}
