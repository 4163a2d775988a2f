import QtQuick

// Start-up splash: the app's mark and name on the dark window background.
Rectangle {
    id: splash

    readonly property color accentFrom: "#2dd4bf"
    readonly property color accentTo: "#7c5cff"

    gradient: Gradient {
        GradientStop {
            position: 0.0
            color: "#111827"
        }
        GradientStop {
            position: 1.0
            color: "#0b0f17"
        }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -24
        spacing: 28

        Item {
            id: mark

            anchors.horizontalCenter: parent.horizontalCenter
            width: 168
            height: 168

            // Soft halo behind the mark.
            Rectangle {
                anchors.centerIn: parent
                width: parent.width
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 0
                gradient: Gradient {
                    GradientStop {
                        position: 0.0
                        color: "#00000000"
                    }
                    GradientStop {
                        position: 0.5
                        color: "#1a7c5cff"
                    }
                    GradientStop {
                        position: 1.0
                        color: "#00000000"
                    }
                }
                opacity: 0.9
            }

            Logo {
                id: logo

                anchors.centerIn: parent
                width: 112
                height: 112
                accentFrom: splash.accentFrom
                accentTo: splash.accentTo

                SequentialAnimation on scale {
                    loops: Animation.Infinite
                    NumberAnimation {
                        from: 1.0
                        to: 1.04
                        duration: 1100
                        easing.type: Easing.InOutSine
                    }
                    NumberAnimation {
                        from: 1.04
                        to: 1.0
                        duration: 1100
                        easing.type: Easing.InOutSine
                    }
                }
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Quillo"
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
                    id: dot

                    required property int index

                    width: 8
                    height: 8
                    radius: 4
                    color: splash.accentFrom
                    opacity: 0.25

                    SequentialAnimation on opacity {
                        loops: Animation.Infinite
                        PauseAnimation {
                            duration: dot.index * 180
                        }
                        NumberAnimation {
                            to: 1.0
                            duration: 360
                            easing.type: Easing.OutQuad
                        }
                        NumberAnimation {
                            to: 0.25
                            duration: 360
                            easing.type: Easing.InQuad
                        }
                        PauseAnimation {
                            duration: (2 - dot.index) * 180 + 300
                        }
                    }
                }
            }
        }
    }
}
