import QtQuick
import Quillo

// The page the root view shows until the session has started: the current
// identity's icon in a soft halo, its name and a loader, animated in once.
Rectangle {
    id: splash

    // The current app identity: its name and icon asset.
    property string label: "Quillo"
    property string iconAsset: "assets/icon/app_icon.png"

    // Runs once over 720 ms: an ease-out fade and a scale from 0.82 that
    // overshoots 1 slightly before it settles.
    property real fade: 0
    property real introScale: 0.82
    readonly property bool introRunning: intro.running

    // Hidden before it ends (the session decided early), it ends at once: an
    // animation left running under a hidden splash keeps the window drawing.
    onVisibleChanged: if (!visible) intro.complete()

    ParallelAnimation {
        id: intro
        running: true
        NumberAnimation { target: splash; property: "fade"; from: 0; to: 1; duration: 720; easing.type: Easing.OutCubic }
        NumberAnimation { target: splash; property: "introScale"; from: 0.82; to: 1; duration: 720; easing.type: Easing.OutBack }
    }

    color: "#FBFAFF"

    // The diagonal wash, top left to bottom right: a horizontal gradient as
    // long as the diagonal, turned onto it. Plain rectangles share the
    // frame's shaders; a shape would bring its own module and shaders into
    // the first frame.
    Item {
        anchors.fill: parent
        clip: true

        Rectangle {
            readonly property real diagonal: Math.sqrt(splash.width * splash.width
                                                       + splash.height * splash.height)
            x: (splash.width - width) / 2
            y: (splash.height - height) / 2
            width: diagonal
            height: diagonal
            rotation: Math.atan2(splash.height, splash.width) * 180 / Math.PI
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#F3EEFF" }
                GradientStop { position: 0.55; color: "#FBFAFF" }
                GradientStop { position: 1; color: "#EAF3FE" }
            }
        }
    }

    Column {
        objectName: "splashCentre"
        anchors.centerIn: parent
        spacing: 26
        opacity: splash.fade
        scale: splash.introScale

        // The halo: a violet glow fading to nothing at its rim.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            height: 150

            // Drawn ahead: #7C6FF0 at 16 % in the centre, linearly to nothing
            // at the rim. A painted item has a texture of its own: a plain
            // Image would go into the scene graph's shared atlas, which is
            // allocated whole (8 MB) for it.
            RoundedImage {
                anchors.fill: parent
                source: "qrc:/qt/qml/Quillo/assets/icon/splash_halo.png"
                radius: 0
            }

            AppIdentityIcon {
                objectName: "splashIcon"
                anchors.centerIn: parent
                size: 96
                iconAsset: splash.iconAsset
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "splashLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: splash.label
            color: Qt.rgba(0x1A / 255, 0x14 / 255, 0x30 / 255, 0.9)
            font.pixelSize: 26
            font.bold: true
            font.letterSpacing: 0.2
        }
    }

    AppLoader {
        objectName: "splashLoader"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 56
        size: 30
        opacity: splash.fade
    }
}
