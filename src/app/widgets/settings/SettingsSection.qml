import QtQuick
import Quillo

// A captioned group of a settings page: the caption in capitals, then the
// card (or column of cards) given as its child.
Column {
    id: root
    property string caption
    default property alias content: holder.data

    spacing: 8

    Text {
        textFormat: Text.PlainText
        objectName: "settingsSectionCaption"
        leftPadding: 4
        text: SettingsStyle.caption(root.caption)
        color: "#8A7FC2"
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.Bold
        font.letterSpacing: 1.1
    }
    Item {
        id: holder
        width: root.width
        implicitHeight: childrenRect.height
        height: implicitHeight
    }
}
