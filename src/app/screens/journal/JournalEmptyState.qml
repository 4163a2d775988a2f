import QtQuick
import Quillo

// An empty journal section: the section's icon on a tinted disc over a line.
Column {
    id: root
    property string iconName
    property color accent: "#D1348B"
    property string text

    spacing: 14
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 36
        color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.14)
        AppIcon { anchors.centerIn: parent; name: root.iconName; size: 32; color: root.accent }
    }
    Text {
        objectName: "journalEmptyText"
        width: Math.min(320, root.width)
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.onSurfaceVariant
    }
}
