import QtQuick
import Quillo

// A square thumbnail of a quoted picture, video or sticker; nothing without
// a URL or for another type.
Item {
    id: root

    property string thumbUrl
    property string type
    property real size: 24
    property real radius: 6

    readonly property bool shown: thumbUrl.length > 0 && (type === "image" || type === "video" || type === "sticker")

    implicitWidth: shown ? size : 0
    implicitHeight: shown ? size : 0
    visible: shown

    RoundedMediaPicture {
        id: picture

        objectName: "replyThumbPicture"
        anchors.fill: parent
        source: root.shown ? MediaImages.url(root.thumbUrl, MediaImages.generation) : ""
        decodeWidth: Math.max(48, Math.min(256, Math.round(root.size * Screen.devicePixelRatio)))
        contain: root.type === "sticker"
        background: root.type === "sticker" ? "transparent" : Theme.surfaceContainerHighest
        topLeftRadius: root.radius
        topRightRadius: root.radius
        bottomRightRadius: root.radius
        bottomLeftRadius: root.radius
    }

    OfflineMediaPlaceholder {
        anchors.fill: parent
        visible: picture.status !== RoundedMediaPicture.Ready
        kind: root.type === "sticker" ? "sticker" : root.type === "video" ? "video" : "image"
        loading: picture.status === RoundedMediaPicture.Loading
        compact: true
        radius: root.radius
    }

    AppIcon {
        visible: root.type === "video"
        anchors.centerIn: parent
        name: "play_circle"
        size: root.size * 0.42
        color: Qt.rgba(1, 1, 1, 0.7)
    }
}
