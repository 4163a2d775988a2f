pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The kitten's notes: each title in semibold with its text under it.
Column {
    id: root
    // Objects with "title" and "content".
    property var notes: []

    Repeater {
        model: root.notes
        Column {
            id: note
            required property var modelData
            required property int index
            width: root.width
            spacing: 4
            Rectangle {
                width: parent.width
                height: 1
                visible: note.index > 0
                color: "#EEEEEE"
            }
            Item { width: 1; height: note.index > 0 ? 4 : 0 }
            Text {
                objectName: "kittenDetailNoteTitle"
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: note.modelData.title
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "#1F2937"
            }
            Text {
                width: parent.width
                visible: note.modelData.content.length > 0
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: note.modelData.content
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: "#616161"
            }
            Item { width: 1; height: 4 }
        }
    }
}
