import QtQuick
import Quillo

// The blurred background of a page header: fills its parent, blur 14, the
// header tint, square corners. Without a blur behind it (no backdrop, or a
// scene graph that draws in software) the tint alone would let the rows
// scrolling under it read through sharply, so it is nearly opaque then.
FrostedSurface {
    objectName: "frostedHeaderStrip"
    anchors.fill: parent
    blur: 14
    tint: blurs ? headerTint : solidHeaderTint
    borderRadius: 0

    readonly property color solidHeaderTint: Qt.rgba(1, 1, 1, 0.94)
}
