import QtQuick
import Quillo

// The reply and edit banners: a rounded box with a primary bar along its left
// edge, an icon, a title over one line of text, and a close button.
Rectangle {
    id: banner
    property string iconName
    property string title
    property string text
    signal closed()

    implicitHeight: 52
    radius: 10
    color: Theme.surfaceContainerHighest
    clip: true

    Rectangle { width: 3; height: parent.height; color: Theme.primary }
    AppIcon {
        id: icon
        anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
        name: banner.iconName
        size: 20
        color: Theme.primary
    }
    Column {
        anchors { left: icon.right; leftMargin: 10; right: close.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            objectName: banner.objectName + "Title"
            width: parent.width
            text: banner.title
            elide: Text.ElideRight
            color: Theme.primary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallSize
            font.weight: Font.Bold
        }
        Text {
            objectName: banner.objectName + "Text"
            width: parent.width
            text: banner.text
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
    AppIconButton {
        id: close
        objectName: banner.objectName + "Close"
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        width: 32; height: 32
        iconName: "close"
        iconSize: 18
        iconColor: "#ff3a3a3c"
        onClicked: banner.closed()
    }
}
