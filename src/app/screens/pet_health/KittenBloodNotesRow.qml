import QtQuick
import Quillo

// The lab's notes under the summary, with a document icon; nothing when the
// panel has none.
Item {
    id: root
    property string notes

    visible: root.notes.length > 0
    implicitHeight: visible ? row.height + 12 : 0
    height: implicitHeight

    Row {
        id: row
        objectName: "kittenBloodNotes"
        y: 12
        width: root.width
        spacing: 8
        AppIcon {
            name: "description"
            size: 16
            color: "#6B7280"
            y: 2
        }
        Text {
            objectName: "kittenBloodNotesText"
            width: row.width - 24
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: root.notes
            lineHeight: 1.4
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: "#374151"
        }
    }
}
