pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A MessageParagraph with its emoji slots filled: the paragraph lays the text
// out and reports where each emoji goes; a still picture stands there (the
// playing emoji takes the animated slots' place once it exists).
Item {
    id: root

    property alias text: paragraph.text
    property alias mode: paragraph.mode
    property alias font: paragraph.font
    property alias color: paragraph.color
    property alias linkColor: paragraph.linkColor
    property alias maxWidth: paragraph.maxWidth
    property alias maxLinkWidth: paragraph.maxLinkWidth
    property alias horizontalAlignment: paragraph.horizontalAlignment
    property alias maxLines: paragraph.maxLines
    property alias trailingReserve: paragraph.trailingReserve
    readonly property alias paragraph: paragraph

    implicitWidth: paragraph.implicitWidth
    implicitHeight: paragraph.implicitHeight

    MessageParagraph {
        id: paragraph
        objectName: root.objectName.length > 0 ? root.objectName + "Paragraph" : ""
        width: implicitWidth
        height: implicitHeight
    }

    Repeater {
        model: paragraph.emojiSlots

        MessageEmojiStill {
            required property var modelData
            objectName: "emojiSlot_" + modelData.emojiId
            x: modelData.x
            y: modelData.y
            width: modelData.size
            height: modelData.size
            asset: modelData.asset
        }
    }
}
