pragma ComponentBehavior: Bound

import QtQuick

// Start-up splash: the app's mark and name on the dark window background.
Rectangle {
    id: splash

    // The app identity the window presents: its name and icon.
    property string label: "Quillo"
    property string iconAsset: ""

    readonly property color accentFrom: "#2dd4bf"
    readonly property color accentTo: "#7c5cff"

    // One clock drives every movement: 0 to 2π per cycle, read through sines
    // so the motion eases in and out on its own.
    property real phase

    NumberAnimation on phase {
        from: 0
        to: 2 * Math.PI
        duration: 2200
        loops: Animation.Infinite
    }

    gradient: Gradient {
        GradientStop {
            position: 0.0
            color: "#131a2a"
        }
        GradientStop {
            position: 1.0
            color: "#0b0f17"
        }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -24
        spacing: 18

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 184
            height: 184

            Glow {
                anchors.fill: parent
                color: splash.accentTo
                opacity: 0.55 + 0.15 * Math.sin(splash.phase)
            }

            Logo {
                anchors.centerIn: parent
                width: 112
                height: 112
                visible: splash.iconAsset === ""
                accentFrom: splash.accentFrom
                accentTo: splash.accentTo
                scale: 1.0 + 0.02 * (1 - Math.cos(splash.phase))
            }

            AppIdentityIcon {
                objectName: "splashIcon"
                anchors.centerIn: parent
                size: 112
                visible: splash.iconAsset !== ""
                iconAsset: splash.iconAsset
                scale: 1.0 + 0.02 * (1 - Math.cos(splash.phase))
            }
        }

        Text {
            objectName: "splashLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            text: splash.label
            color: "#f3f4f6"
            font.pixelSize: 44
            font.weight: Font.DemiBold
            font.letterSpacing: 1.5
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10

            Repeater {
                model: 3

                Rectangle {
                    required property int index

                    width: 8
                    height: 8
                    radius: 4
                    color: splash.accentFrom
                    // A wave running left to right across the three dots.
                    opacity: 0.3 + 0.35 * (1 + Math.sin(splash.phase - index * 0.9))
                }
            }
        }
    }
}
