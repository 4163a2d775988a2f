import QtQuick
import Quillo

// A job's 52 px thumbnail: the photo itself, a video's still frame, or the
// kind's icon on a tint of the accent colour.
Item {
    id: root
    property string kind
    property string localPath
    property bool showStill: false
    property color accent: Theme.primary

    implicitWidth: 52
    implicitHeight: 52
    clip: true

    readonly property bool photoShown: photo.visible && photo.ready
    readonly property bool stillShown: still.visible && still.ready

    Rectangle {
        objectName: "thumbFallback"
        anchors.fill: parent
        radius: 10
        color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.14)
        visible: !root.photoShown && !root.stillShown
        AppIcon {
            anchors.centerIn: parent
            size: 24
            color: root.accent
            name: root.kind === "image" ? "image"
                  : root.kind === "video" ? "videocam"
                  : root.kind === "audio" ? "mic" : "description"
        }
    }
    UploadPhotoThumb {
        id: photo
        anchors.fill: parent
        visible: root.kind === "image"
        path: visible ? root.localPath : ""
    }
    UploadVideoStill {
        id: still
        objectName: "videoStill"
        anchors.fill: parent
        visible: root.kind === "video" && root.showStill
        path: visible ? root.localPath : ""
    }
}
