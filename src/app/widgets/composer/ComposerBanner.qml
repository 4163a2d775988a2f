import QtQuick
import Quillo

// The reply and edit banners: a rounded box with a primary bar along its left
// edge, an icon, a title over one line of text, and a close button. The reply
// banner draws emoji tokens in its text as stills, an animated emoji or a
// sticker in place of the text, and a picture's thumbnail at the right.
Rectangle {
    id: banner
    property string iconName
    property string title
    property string text
    property bool richText: false
    property string emojiAsset
    property string stickerUrl
    property string thumbUrl
    property string thumbType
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
        anchors { left: icon.right; leftMargin: 10; right: thumb.visible ? thumb.left : close.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        spacing: 2
        Text {
            textFormat: Text.PlainText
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
            visible: !banner.richText && banner.emojiAsset.length === 0 && banner.stickerUrl.length === 0
            width: parent.width
            text: banner.text
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        InlineEmojiPreviewText {
            objectName: banner.objectName + "Preview"
            visible: banner.richText && banner.emojiAsset.length === 0 && banner.stickerUrl.length === 0
            maxWidth: parent.width
            maxLines: 1
            text: banner.richText ? banner.text : ""
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        EmojiDrawerThumb {
            objectName: banner.objectName + "Emoji"
            visible: banner.emojiAsset.length > 0
            animation: banner.emojiAsset
            size: 20
        }
        ReplyMediaThumb {
            objectName: banner.objectName + "Sticker"
            thumbUrl: banner.stickerUrl
            type: "sticker"
            size: 20
        }
    }
    ReplyMediaThumb {
        id: thumb
        objectName: banner.objectName + "Thumb"
        anchors { right: close.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        thumbUrl: banner.thumbUrl
        type: banner.thumbType
        size: 40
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
