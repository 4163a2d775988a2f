import QtQuick
import Quillo

// The brand mark: a white speech bubble on a gradient rounded square with a
// soft shadow. The shadow is painted outside the icon's own square.
Item {
    id: root
    property real size: 72

    implicitWidth: size
    implicitHeight: size

    BrandBubble {
        // Room for the shadow: its 0.06 offset plus its 0.18 blur, with some spare.
        readonly property real margin: root.size * 0.30
        x: -margin
        y: -margin
        width: root.size + 2 * margin
        height: root.size + 2 * margin
        iconSize: root.size
    }
}
