import QtQuick
import Quillo

// A full-width frosted panel; unless `flat`, a white sheen runs from top to
// bottom over the tint.
FrostedSurface {
    id: shell
    property bool flat: false

    width: parent ? parent.width : implicitWidth
    gradient: shell.flat ? null : sheen

    Gradient {
        id: sheen
        GradientStop { position: 0; color: "#E6FFFFFF" }
        GradientStop { position: 0.42; color: Qt.rgba(1, 1, 1, 0.6) }
        GradientStop { position: 1; color: "#66FFFFFF" }
    }
}
