import QtQuick
import Quillo

// While the weather loads: a dark blue gradient, a softly pulsing sun and
// the app's loader.
Rectangle {
    id: root
    property bool animate: true

    gradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0; color: "#1E3A8A" }
        GradientStop { position: 1; color: "#0F172A" }
    }

    Column {
        anchors.centerIn: parent
        spacing: 24
        AppIcon {
            id: sun
            objectName: "weatherLoadingSun"
            anchors.horizontalCenter: parent.horizontalCenter
            name: "sun"
            size: 80
            color: "white"
            SequentialAnimation on opacity {
                running: root.animate
                loops: Animation.Infinite
                NumberAnimation { from: 0.5; to: 1; duration: 2000; easing.type: Easing.InOutQuad }
                NumberAnimation { from: 1; to: 0.5; duration: 2000; easing.type: Easing.InOutQuad }
            }
        }
        AppLoader {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 22
            color: "white"
        }
        Item { width: 1; height: 214 }
    }
}
