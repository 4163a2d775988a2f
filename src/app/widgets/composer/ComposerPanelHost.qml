import QtQuick
import Quillo

// The one panel open above the bar.
Item {
    id: host
    required property ComposerModel model

    objectName: "composerPanel"
    implicitHeight: loader.item ? loader.implicitHeight : 0
    height: implicitHeight
    visible: loader.item !== null

    // Components made by the Loader cannot be bound to this file in Qt 6.4,
    // so the linter cannot see that `host` resolves.
    // qmllint disable unqualified
    Component { id: emoji; EmojiPickerPanel { model: host.model.emojiPicker } }
    Component { id: stickers; StickerPickerPanel { model: host.model.stickerPicker } }
    Component { id: attach; ComposerAttachPanel { model: host.model } }
    Component { id: format; ComposerFormatToolbar { model: host.model } }
    Component { id: mediaBank; MediaBankPickerPanel { model: host.model.mediaBankPicker } }
    // qmllint enable unqualified

    Loader {
        id: loader
        width: parent.width
        sourceComponent: {
            switch (host.model.panel) {
            case ComposerModel.Emoji: return emoji;
            case ComposerModel.Stickers: return stickers;
            case ComposerModel.Attach: return attach;
            case ComposerModel.Format: return format;
            case ComposerModel.MediaBank: return mediaBank;
            default: return null;
            }
        }
    }
}
