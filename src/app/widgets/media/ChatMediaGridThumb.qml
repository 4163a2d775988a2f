import QtQuick
import Quillo

// A shared-media thumbnail filling its cell: the thumbnail, once the full
// file when the thumbnail fails, else the placeholder. Videos get a play
// mark and their quality and length badges.
Item {
    id: root
    property var cell: ({})
    property int decodeWidth: 200

    readonly property bool video: root.cell.type === "video"

    Rectangle {
        anchors.fill: parent
        visible: picture.status === RoundedMediaPicture.Loading
        color: Theme.surfaceContainerHighest
    }
    OfflineMediaPlaceholder {
        anchors.fill: parent
        visible: picture.status !== RoundedMediaPicture.Ready
        kind: root.video ? "video" : "image"
        loading: picture.status === RoundedMediaPicture.Loading
        compact: true
    }
    RoundedMediaPicture {
        id: picture
        objectName: "mediaCellPicture"
        anchors.fill: parent
        decodeWidth: root.decodeWidth
        source: root.cell.thumb ? MediaImages.url(root.cell.thumb, MediaImages.generation) : ""
        fallbackSource: root.cell.fallback ? MediaImages.url(root.cell.fallback, MediaImages.generation) : ""
    }
    Rectangle {
        anchors.centerIn: parent
        visible: root.video
        width: 36
        height: 36
        radius: 18
        color: Qt.rgba(0, 0, 0, 0.38)
        AppIcon {
            anchors.centerIn: parent
            name: "play_arrow"
            size: 24
            color: Qt.rgba(1, 1, 1, 0.9)
        }
    }
    VideoThumbBottomBar {
        objectName: "gridVideoBar"
        x: 5
        y: root.height - height - 4
        visible: root.video && (implicitWidth > 0)
        mediaUrl: root.cell.mediaUrl ?? ""
        mediaWidth: root.cell.mediaWidth ?? -1
        mediaHeight: root.cell.mediaHeight ?? -1
        durationMs: root.cell.durationMs ?? 0
    }
}
