import QtQuick
import Quillo

// The neutral box that stands in for chat media while it loads or when it
// cannot be shown: the loader while loading; a dark box with a play circle
// for a video; otherwise the kind's faint glyph (a sticker's without a box).
// It never shows text.
Item {
    id: root

    property string kind: "image"
    property bool loading: false
    property bool compact: false
    property real radius: 0

    readonly property bool darkVideo: !root.loading && root.kind === "video" && !root.compact
    readonly property bool boxed: root.loading || root.kind !== "sticker"

    Rectangle {
        objectName: "placeholderBox"
        anchors.fill: parent
        visible: root.boxed
        radius: root.radius
        color: root.darkVideo ? "#2C2838" : Theme.surfaceContainerHighest
        border.width: 1
        border.color: Qt.rgba(0x7C / 255, 0x6F / 255, 0xF0 / 255, root.loading ? 0.08 : 0.05)
    }
    AppLoader {
        objectName: "placeholderLoader"
        anchors.centerIn: parent
        visible: root.loading
        size: root.compact ? 18 : 22
    }
    AppIcon {
        objectName: "placeholderPlay"
        anchors.centerIn: parent
        visible: root.darkVideo
        name: "play_circle"
        size: 44
        color: Qt.rgba(1, 1, 1, 0.52)
    }
    AppIcon {
        objectName: "placeholderGlyph"
        anchors.centerIn: parent
        visible: !root.loading && !root.darkVideo
        name: root.kind === "video" ? "videocam" : root.kind === "sticker" ? "sentiment_satisfied" : "image"
        size: root.compact ? 20 : root.kind === "sticker" ? 36 : 28
        color: Theme.onSurfaceVariant
        opacity: 0.34
    }
}
