import QtQuick
import Quillo

// An unblurred bar surface: white at 0.96 fading to a faint white.
Rectangle {
    property real borderRadius: 0
    default property alias content: inner.data

    radius: borderRadius
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.96) }
        GradientStop { position: 1; color: "#28FFFFFF" }
    }

    Item {
        id: inner
        anchors.fill: parent
    }
}
