pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// An icon with a thin outline, for icons over varied backgrounds: eight
// copies in the outline colour shifted by 0.6 around the icon itself.
Item {
    id: root

    property string icon: ""
    property real size: 24
    property color color: Theme.primary
    property color strokeColor: "white"

    implicitWidth: size
    implicitHeight: size

    Repeater {
        model: [[-0.6, 0], [0.6, 0], [0, -0.6], [0, 0.6], [-0.6, -0.6], [0.6, -0.6], [-0.6, 0.6],
            [0.6, 0.6]]
        AppIcon {
            id: copy
            required property var modelData
            x: copy.modelData[0]
            y: copy.modelData[1]
            name: root.icon
            size: root.size
            color: root.strokeColor
        }
    }

    AppIcon {
        objectName: "strokedIconFace"
        name: root.icon
        size: root.size
        color: root.color
    }
}
