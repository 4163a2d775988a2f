pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A shared contact card: avatar, name, phone numbers and e-mail addresses.
Column {
    id: root

    property var message
    property color textColour: message.bubble.textColour

    Row {
        spacing: 8

        Rectangle {
            width: 32
            height: 32
            radius: 16
            color: Theme.secondary

            AppIcon {
                anchors.centerIn: parent
                name: "person"
                size: 18
                color: "white"
            }
        }

        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: root.message.content.contactName
            color: root.textColour
            font.pixelSize: 15
            font.bold: true
        }
    }

    Repeater {
        model: root.message.content.phones

        Text {
            textFormat: Text.PlainText
            required property string modelData
            topPadding: 4
            text: modelData
            color: root.textColour
            font.pixelSize: 13
        }
    }

    Repeater {
        model: root.message.content.emails

        Text {
            textFormat: Text.PlainText
            required property string modelData
            topPadding: 2
            text: modelData
            color: root.textColour
            font.pixelSize: 13
        }
    }
}
