import QtQuick
import Quillo

// A video message: its thumbnail with a play badge, or the video placeholder
// when it has none (the video file itself is never fetched for the cell).
ChatMediaOpenContainer {
    id: root

    property bool frameless: false

    implicitWidth: message.content.thumbWidth
    implicitHeight: message.content.thumbHeight

    ChatBubbleNetworkImage {
        objectName: "videoCellPicture"
        visible: root.message.content.mediaReference.length > 0
        anchors.fill: parent
        kind: "video"
        reference: root.message.content.mediaReference
        outline: "#D8D8DC"
        topLeftRadius: root.frameless ? root.message.bubble.radii.topLeft : 10
        topRightRadius: root.frameless ? root.message.bubble.radii.topRight : 10
        bottomRightRadius: root.frameless ? root.message.bubble.radii.bottomRight : 10
        bottomLeftRadius: root.frameless ? root.message.bubble.radii.bottomLeft : 10
    }

    OfflineMediaPlaceholder {
        objectName: "videoCellPlaceholder"
        visible: root.message.content.mediaReference.length === 0
        anchors.fill: parent
        kind: "video"
        radius: root.frameless ? root.message.bubble.radii.topLeft : 10
    }

    Rectangle {
        objectName: "videoPlayBadge"
        visible: root.message.content.playBadge
        anchors.centerIn: parent
        width: 60
        height: 60
        radius: 30
        color: Qt.rgba(0, 0, 0, 0.55)

        AppIcon {
            anchors.centerIn: parent
            name: "play_arrow"
            size: 36
            color: "white"
        }
    }

    VideoThumbBottomBar {
        x: 6
        y: parent.height - height - 6
        mediaUrl: root.message.content.mediaUrl ?? ""
        mediaWidth: root.message.content.mediaWidth ?? -1
        mediaHeight: root.message.content.mediaHeight ?? -1
        durationMs: root.message.content.durationMs
        messageId: root.message.messageId
    }
}
