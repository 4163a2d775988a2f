import QtQuick
import Quillo

// The bar under a chat's messages: one open panel, the queued-messages chip,
// mention suggestions, the reply and edit banners, and the input row (attach,
// emoji, format, the field, stickers). Text is sent with Enter only.
Rectangle {
    id: root
    required property ComposerModel model
    readonly property color darkGrey: "#ff3a3a3c"

    objectName: "chatComposer"
    implicitHeight: column.implicitHeight + 12
    color: "white"

    Rectangle { width: parent.width; height: 1; color: "white"; z: 1 }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: 6 }
        spacing: 6

        ComposerPanelHost { width: parent.width; model: root.model }

        Rectangle {
            objectName: "queuedChip"
            x: 12
            visible: root.model.queuedText.length > 0
            width: queuedRow.implicitWidth + 16
            height: 28
            radius: 8
            color: Theme.surfaceContainerHigh
            Row {
                id: queuedRow
                anchors.centerIn: parent
                spacing: 6
                AppIcon { name: "schedule_send"; size: 16; color: root.darkGrey; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    objectName: "queuedText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model.queuedText
                    color: root.darkGrey
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.smallSize
                }
            }
        }
        ComposerMentionStrip { width: parent.width; composer: root.model }
        ComposerBanner {
            objectName: "replyBanner"
            x: 8
            width: parent.width - 16
            visible: root.model.replying
            iconName: "reply"
            title: root.model.replyTitle
            text: root.model.replyText
            richText: root.model.replyRich
            emojiAsset: root.model.replyEmojiAsset
            stickerUrl: root.model.replyStickerUrl
            thumbUrl: root.model.replyThumbUrl
            thumbType: root.model.replyType
            onClosed: root.model.cancelReply()
        }
        ComposerBanner {
            objectName: "editBanner"
            x: 8
            width: parent.width - 16
            visible: root.model.editing
            iconName: "edit_outline"
            title: root.model.editTitle
            text: root.model.editText
            onClosed: root.model.cancelEdit()
        }
        Item {
            width: parent.width
            height: Math.max(40, field.height)

            Row {
                id: leading
                anchors { left: parent.left; leftMargin: 4; bottom: parent.bottom }
                AppIconButton {
                    objectName: "attachButton"
                    enabled: root.model.canSend
                    opacity: enabled ? 1 : 0.38
                    iconName: root.model.panel === ComposerModel.None ? "add" : "close"
                    iconSize: 26
                    iconColor: root.darkGrey
                    tooltip: root.model.attachTooltip
                    onClicked: root.model.attachButton()
                }
                AppIconButton {
                    objectName: "emojiButton"
                    enabled: root.model.canSend
                    opacity: enabled ? 1 : 0.38
                    iconName: "sentiment_satisfied"
                    iconSize: 24
                    iconColor: root.model.panel === ComposerModel.Emoji ? Theme.primary : root.darkGrey
                    tooltip: root.model.emojiTooltip
                    onClicked: root.model.toggleEmojiPanel()
                }
                AppIconButton {
                    objectName: "formatButton"
                    enabled: root.model.canSend
                    opacity: enabled ? 1 : 0.38
                    iconName: "text_fields"
                    iconColor: root.model.panel === ComposerModel.Format ? Theme.primary : root.darkGrey
                    tooltip: root.model.formatTooltip
                    onClicked: root.model.toggleFormatPanel()
                }
            }
            ComposerField {
                id: field
                objectName: "composerFieldFrame"
                anchors { left: leading.right; leftMargin: 2; right: stickerToggle.left; rightMargin: 2; bottom: parent.bottom }
                model: root.model
            }
            AppIconButton {
                id: stickerToggle
                objectName: "stickerToggle"
                anchors { right: parent.right; rightMargin: 4; bottom: parent.bottom }
                // Clicking it leaves the keyboard focus in the field.
                activeFocusOnTab: false
                enabled: root.model.canSend
                opacity: enabled ? 1 : 0.38
                iconName: root.model.panel === ComposerModel.Stickers ? "vantro_keyboard" : "vantro_sticker"
                iconSize: 24
                iconColor: root.model.panel === ComposerModel.Stickers ? Theme.primary : root.darkGrey
                tooltip: root.model.stickerTooltip
                onClicked: root.model.toggleStickerPanel()
            }
        }
    }
}
