pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A ticket's attachments as tiles, two to a row, 12 px apart.
Grid {
    id: root
    property var tiles: []
    property color accent: "#FF9800"
    signal opened(string attachmentId)

    columns: 2
    columnSpacing: 12
    rowSpacing: 12
    readonly property real tileWidth: (root.width - 12) / 2

    Repeater {
        model: root.tiles
        delegate: JournalAttachmentThumb {
            required property var modelData
            tile: modelData
            accent: root.accent
            width: root.tileWidth
            height: root.tileWidth / 0.78
            onTapped: root.opened(modelData.attachmentId)
        }
    }
}
