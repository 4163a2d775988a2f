import QtQuick
import Quillo

// A system message: its text centred on a pill, without meta, chips or menu.
Item {
    id: line

    property var message

    implicitHeight: pill.height + 12

    Rectangle {
        id: pill

        objectName: "systemLine"
        anchors.centerIn: parent
        width: Math.min(line.width - 24, systemText.implicitWidth + 20)
        height: systemText.implicitHeight + 8
        radius: 12
        color: Theme.surfaceContainerHighest

        Text {
            textFormat: Text.PlainText
            id: systemText

            anchors.centerIn: parent
            width: Math.min(implicitWidth, line.width - 44)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: line.message.bubble.displayText
            color: Theme.onSurfaceVariant
            font.pixelSize: 12
        }
    }
}
