import QtQuick
import Quillo

// The app's loading indicator: orbiting dots when small, pastel rings around
// the brand emblem when large or `spectacular`, a ring when a progress is
// given. Animates only while it is visible.
Item {
    id: root

    property real size: 24
    // undefined: the form's own colours.
    property var color: undefined
    // undefined: no progress known; a number draws the determinate ring.
    property var progress: undefined
    property bool spectacular: false

    readonly property int form: painter.form
    readonly property bool whiteForm: painter.whiteForm
    readonly property bool animating: clock.running

    implicitWidth: size
    implicitHeight: size

    AppLoaderItem {
        id: painter
        objectName: "loaderPainter"
        anchors.centerIn: parent
        width: root.size
        height: root.size
        size: root.size
        color: root.color
        progress: typeof root.progress === "number" ? root.progress : NaN
        spectacular: root.spectacular

        NumberAnimation on t {
            id: clock
            from: 0
            to: 1
            duration: 1400
            loops: Animation.Infinite
            running: root.visible && painter.form !== AppLoaderItem.DeterminateRing
        }
    }

    // The emblem breathes with the rings: 0.9 + 0.1 sin θ.
    Item {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        visible: painter.form === AppLoaderItem.Spectacular
        scale: 0.9 + 0.1 * Math.sin(2 * Math.PI * painter.t)

        AppBrandBubbleIcon {
            anchors.centerIn: parent
            visible: !painter.whiteForm
            size: 0.48 * root.size
        }

        Rectangle {
            anchors.centerIn: parent
            visible: painter.whiteForm
            width: 0.46 * root.size
            height: width
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.12)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.35)

            AppSpeechBubbleIcon {
                anchors.centerIn: parent
                size: 0.28 * root.size
                color: "white"
            }
        }
    }
}
