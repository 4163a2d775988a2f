import QtQuick
import QtQuick.Window
import Quillo

// A sticker's picture through the media cache (with the bearer), fitted
// inside the item without cropping and decoded at 84 px wide in device
// pixels; nothing while it loads, a broken-image icon when it fails.
Item {
    id: root

    property string reference
    property real brokenIconSize: 28
    readonly property int status: image.status

    Image {
        id: image
        objectName: "stickerImage"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        sourceSize.width: Math.round(Screen.devicePixelRatio * 84)
        source: root.reference.length > 0
                ? MediaImages.url(root.reference, MediaImages.generation) : ""
    }

    AppIcon {
        objectName: "stickerBroken"
        anchors.centerIn: parent
        visible: image.status === Image.Error
        name: "broken_image"
        size: root.brokenIconSize
        color: Theme.onSurfaceVariant
    }
}
