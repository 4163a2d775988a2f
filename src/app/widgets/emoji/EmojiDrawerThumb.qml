import QtQuick
import Quillo

// A small emoji that never plays: the still PNG when it passes validation,
// otherwise the animation held on its rest frame.
Item {
    id: root

    // "assets/emoji/<pack>/<file>.json"
    property string animation
    // "" takes the still beside the animation ("<pack>/stills/<id>.png").
    property string still: ""
    property real size: 44

    readonly property bool showingStill: resolver.usable && stillImage.status !== Image.Error
    readonly property bool showingRestFrame: restFrame.visible && restFrame.loaded

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    EmojiStillResolver {
        id: resolver
        animation: root.animation
        still: root.still
    }

    Image {
        id: stillImage
        objectName: "thumbStill"
        anchors.fill: parent
        visible: root.showingStill
        source: resolver.usable ? resolver.stillUrl : ""
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
    }

    // The rest frame: no usable still, or a still that did not decode. Without
    // an animation path the item reads and draws nothing.
    EmojiLottieItem {
        id: restFrame
        objectName: "thumbRestFrame"
        readonly property bool wanted: resolver.resolved
                                       && (!resolver.usable || stillImage.status === Image.Error)
        anchors.fill: parent
        visible: wanted
        animation: wanted ? root.animation : ""
        frame: EmojiAssets.restFrame(root.animation)
    }
}
