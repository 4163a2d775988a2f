import QtQuick
import Quillo

// The grey box a chat picture shows while it loads or when it cannot: an
// image, sticker or video glyph, and a small spinner while loading.
RoundedMediaPicture {
    id: root

    property string kind: "image"
    property bool loading: false
    property bool compact: false
    property real radius: 0

    topLeftRadius: radius
    topRightRadius: radius
    bottomLeftRadius: radius
    bottomRightRadius: radius
    background: kind === "sticker" ? "transparent" : "#E3E3E8"

    AppIcon {
        anchors.centerIn: parent
        name: root.kind === "video" ? "videocam" : root.kind === "sticker" ? "image" : "image"
        size: root.compact ? Math.min(16, root.width * 0.5) : Math.min(36, root.width * 0.4)
        color: "#8E8E93"
        opacity: root.loading ? 0.5 : 0.9
    }
}
