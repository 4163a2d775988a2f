import QtQuick
import Qt5Compat.GraphicalEffects
import Quillo

// The brand mark at the tip of the refresh drop; grows in each time it shows.
Item {
    id: root
    property real size: 40
    property bool darkBackground: false
    property bool shown: false
    property real grow: 0

    width: size
    height: size
    visible: shown || grow > 0
    scale: 0.4 + 0.6 * grow
    opacity: Math.max(0, Math.min(1, grow))

    onShownChanged: {
        if (shown) {
            grow = 0
            growIn.restart()
        } else {
            growIn.stop()
            grow = 0
        }
    }
    NumberAnimation {
        id: growIn
        target: root
        property: "grow"
        from: 0
        to: 1
        duration: 460
        easing.type: Easing.OutBack
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.darkBackground ? Qt.rgba(1, 1, 1, 0.12) : "#FFFFFF"
        border.width: 0
    }
    Rectangle {  // the soft shadow
        anchors.fill: parent
        anchors.margins: -2
        z: -1
        radius: width / 2
        color: Qt.rgba(0x7C / 255, 0x6F / 255, 0xF0 / 255, 0.12)
    }
    // The white bubble shows the brand gradient.
    AppSpeechBubbleIcon {
        id: bubble
        visible: false
        anchors.centerIn: parent
        size: root.size * 0.64
        color: "#FFFFFF"
    }
    LinearGradient {
        visible: !root.darkBackground
        anchors.fill: bubble
        source: bubble
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0; color: "#5FA8F5" }
            GradientStop { position: 0.5; color: "#8B7CF8" }
            GradientStop { position: 1; color: "#C77AE8" }
        }
    }
    AppSpeechBubbleIcon {
        visible: root.darkBackground
        anchors.centerIn: parent
        size: root.size * 0.62
        color: Qt.rgba(1, 1, 1, 0.95)
    }
}
