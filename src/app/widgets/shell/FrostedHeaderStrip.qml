import QtQuick
import Quillo

// The blurred background of a page header: fills its parent, blur 14, the
// header tint, square corners. `backdrop` is what scrolls under the header
// (a sibling below it, never its ancestor); `contentBehind` says whether
// anything but the page's background lies under the header now, and the
// blur is made only then. Without a blur at all (no backdrop, or a scene
// graph that draws in software) the tint alone would let rows scrolling
// under it read through sharply, so it is nearly opaque then.
FrostedSurface {
    property bool contentBehind: true

    objectName: "frostedHeaderStrip"
    anchors.fill: parent
    blur: 14
    blurLive: contentBehind
    tint: blurs ? headerTint : solidHeaderTint
    borderRadius: 0

    readonly property color solidHeaderTint: Qt.rgba(1, 1, 1, 0.94)
}
