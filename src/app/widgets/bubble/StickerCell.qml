import QtQuick
import Quillo

// A sticker at its sender's size, fitted whole, fading in once loaded.
Item {
    id: root

    property var message

    implicitWidth: message.content.stickerSide
    implicitHeight: message.content.stickerSide

    RoundedMediaPicture {
        id: picture

        objectName: "stickerPicture"
        anchors.fill: parent
        contain: true
        source: MediaImages.url(root.message.content.stickerReference, MediaImages.generation)
        decodeWidth: Math.max(64, Math.min(512, Math.round(root.width * Screen.devicePixelRatio)))
        opacity: status === RoundedMediaPicture.Ready ? 1 : 0

        Behavior on opacity {
            NumberAnimation {
                duration: 120
            }
        }
    }

    OfflineMediaPlaceholder {
        anchors.fill: parent
        visible: picture.status !== RoundedMediaPicture.Ready
        kind: "sticker"
        loading: picture.status === RoundedMediaPicture.Loading
    }
}
