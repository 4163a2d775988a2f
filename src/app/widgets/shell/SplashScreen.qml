import QtQuick
import QtQuick.Shapes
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

    ParallelAnimation {
        id: intro
        running: true
        NumberAnimation { target: splash; property: "fade"; from: 0; to: 1; duration: 720; easing.type: Easing.OutCubic }
        NumberAnimation { target: splash; property: "introScale"; from: 0.82; to: 1; duration: 720; easing.type: Easing.OutBack }
    }

    color: "#FBFAFF"

    // The diagonal wash, top left to bottom right.
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: splash.width
                y2: splash.height
                GradientStop { position: 0; color: "#F3EEFF" }
                GradientStop { position: 0.55; color: "#FBFAFF" }
                GradientStop { position: 1; color: "#EAF3FE" }
            }
            startX: 0
            startY: 0
            PathLine { x: splash.width; y: 0 }
            PathLine { x: splash.width; y: splash.height }
            PathLine { x: 0; y: splash.height }
            PathLine { x: 0; y: 0 }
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

            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: RadialGradient {
                        centerX: 75; centerY: 75; centerRadius: 75
                        focalX: 75; focalY: 75
                        GradientStop { position: 0; color: Qt.rgba(0x7C / 255, 0x6F / 255, 0xF0 / 255, 0.16) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                    PathAngleArc { centerX: 75; centerY: 75; radiusX: 75; radiusY: 75; startAngle: 0; sweepAngle: 360 }
                }
            }

            AppIdentityIcon {
                objectName: "splashIcon"
                anchors.centerIn: parent
                size: 96
                iconAsset: splash.iconAsset
            }
        }

        Text {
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
