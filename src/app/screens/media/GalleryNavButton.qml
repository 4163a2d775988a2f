import QtQuick
import Quillo

// A round frosted button at the gallery's edge with a white chevron.
FrostedSurface {
    id: root

    property string iconName
    property string tooltip
    property Item behind: null
    signal clicked()

    width: 48
    height: 48
    borderRadius: 24
    backdrop: root.behind
    tint: Qt.rgba(1, 1, 1, 0.14)
    borderColor: Qt.rgba(1, 1, 1, 0.22)
    borderWidth: 0.5

    AppIconButton {
        anchors.fill: parent
        iconName: root.iconName
        iconSize: 32
        iconColor: "white"
        tooltip: root.tooltip
        onClicked: root.clicked()
    }
}
