import QtQuick
import Quillo

// One tile of the media bank strip: the picture decoded at its size (a
// broken-picture mark when it cannot load), a play mark on videos, a thin
// border over small rounded corners.
Item {
    id: root
    property string reference
    property bool video: false
    signal tapped()

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 6
        color: Theme.surfaceContainerHighest
        RoundedMediaPicture {
            id: picture
            objectName: "bankThumbPicture"
            anchors.fill: parent
            topLeftRadius: frame.radius
            topRightRadius: frame.radius
            bottomRightRadius: frame.radius
            bottomLeftRadius: frame.radius
            // The strip's tiles are decoded at their own size.
            decodeWidth: Math.round(88 * Screen.devicePixelRatio)
            source: root.reference ? MediaImages.url(root.reference, MediaImages.generation) : ""
        }
        AppIcon {
            anchors.centerIn: parent
            visible: picture.status === RoundedMediaPicture.Error
            name: "broken_image"
            size: 22
            color: Theme.onSurfaceVariant
        }
        AppIcon {
            anchors.centerIn: parent
            visible: root.video
            name: "play_circle"
            size: 32
            color: Qt.rgba(1, 1, 1, 0.85)
        }
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: tap.pressed ? Qt.rgba(0, 0, 0, 0.12) : "transparent"
            border.color: Qt.rgba(0, 0, 0, 0.1)
            border.width: 1
        }
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
