import QtQuick
import Quillo

// The last translation under a message: divider, "Translated" and the text.
Column {
    id: root

    property var message

    readonly property var b: message.bubble

    visible: b.translation.length > 0
    topPadding: 6
    spacing: 6

    Rectangle {
        width: Math.max(translated.implicitWidth, label.implicitWidth)
        height: 1
        color: root.b.textColour
        opacity: 0.18
    }

    Row {
        id: label

        spacing: 4
        opacity: 0.6

        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "translate"
            size: 13
            color: root.b.textColour
        }

        Text {
            textFormat: Text.PlainText
            text: root.message.chat.texts.translated
            color: root.b.textColour
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }

    BubbleText {
        id: translated

        objectName: "translationText"
        maxWidth: root.b.textMaxWidth
        color: root.b.translatedColour
        linkColor: root.b.linkColour
        textMode: "formatted"
        text: root.b.translation
    }
}
