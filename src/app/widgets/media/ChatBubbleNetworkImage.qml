import QtQuick
import Quillo

// A chat picture through the media cache, decoded at most 720 pixels wide,
// clipped to its corners, with the placeholder while it loads or fails. An
// image falls back to its full file when the thumbnail fails; a video never
// does (only its thumbnail is fetched).
Item {
    id: root

    property string reference
    property string fallbackReference
    property string kind: "image"
    property real topLeftRadius: 10
    property real topRightRadius: 10
    property real bottomRightRadius: 10
    property real bottomLeftRadius: 10
    property color outline: "transparent"
    readonly property int status: picture.status

    RoundedMediaPicture {
        id: picture

        objectName: "networkPicture"
        anchors.fill: parent
        source: MediaImages.url(root.reference, MediaImages.generation)
        fallbackSource: root.kind === "video" ? "" : MediaImages.url(root.fallbackReference, MediaImages.generation)
        decodeWidth: Math.min(720, Math.ceil(root.width * Screen.devicePixelRatio))
        topLeftRadius: root.topLeftRadius
        topRightRadius: root.topRightRadius
        bottomRightRadius: root.bottomRightRadius
        bottomLeftRadius: root.bottomLeftRadius
        outline: root.outline
    }

    OfflineMediaPlaceholder {
        anchors.fill: parent
        visible: picture.status !== RoundedMediaPicture.Ready
        z: -1
        kind: root.kind
        loading: picture.status === RoundedMediaPicture.Loading
        radius: root.topLeftRadius
    }
}
