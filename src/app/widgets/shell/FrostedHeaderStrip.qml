import QtQuick
import Quillo

// The blurred background of a page header: fills its parent, blur 14, the
// header tint, square corners.
FrostedSurface {
    objectName: "frostedHeaderStrip"
    anchors.fill: parent
    blur: 14
    tint: headerTint
    borderRadius: 0
}
