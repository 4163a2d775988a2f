import QtQuick
import QtQuick.Shapes
import Quillo

// The illustrated block of a list that has nothing yet: the icon on a disc
// in a soft halo, an optional badge, a title and an optional subtitle.
Item {
    id: root

    // App icon names (assets/icons/<name>.svg).
    property string icon: ""
    property string badgeIcon: ""
    property string title: ""
    property string subtitle: ""
    property real paddingH: 28
    property real paddingV: 48

    implicitWidth: column.implicitWidth + 2 * paddingH
    implicitHeight: column.implicitHeight + 2 * paddingV

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, Math.min(implicitWidthHint, root.width - 2 * root.paddingH))
        readonly property real implicitWidthHint: Math.max(120, titleText.implicitWidth,
                                                           subtitleText.implicitWidth)

        Item {
            objectName: "emptyStatePicture"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120

            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: LinearGradient {
                        x1: 0
                        y1: 0
                        x2: 120
                        y2: 120
                        GradientStop { position: 0; color: Qt.rgba(0x7C / 255, 0x6F / 255, 0xF0 / 255, 0.16) }
                        GradientStop { position: 1; color: Qt.rgba(0x6F / 255, 0xB1 / 255, 0xF0 / 255, 0.12) }
                    }
                    PathAngleArc { centerX: 60; centerY: 60; radiusX: 60; radiusY: 60; startAngle: 0; sweepAngle: 360 }
                }
                // The disc's shadow: 8 down, fading over 18.
                ShapePath {
                    strokeColor: "transparent"
                    fillGradient: RadialGradient {
                        centerX: 60; centerY: 68; centerRadius: 48
                        focalX: 60; focalY: 68
                        GradientStop { position: 0.8; color: Qt.rgba(0x7C / 255, 0x6F / 255, 0xF0 / 255, 0.12) }
                        GradientStop { position: 1; color: "transparent" }
                    }
                    PathAngleArc { centerX: 60; centerY: 68; radiusX: 48; radiusY: 48; startAngle: 0; sweepAngle: 360 }
                }
            }

            Rectangle {
                anchors.centerIn: parent
                width: 78
                height: 78
                radius: 39
                color: Theme.surface

                AppIcon {
                    anchors.centerIn: parent
                    name: root.icon
                    size: 38
                    color: "#7C6FF0"
                }
            }

            Rectangle {
                objectName: "emptyStateBadge"
                visible: root.badgeIcon !== ""
                width: 14 + 2 * 5 + 2 * 2
                height: width
                radius: width / 2
                x: parent.width - 14 - width
                y: parent.height - 16 - height
                color: "#5CCBB4"
                border.width: 2
                border.color: Theme.surface

                AppIcon {
                    anchors.centerIn: parent
                    name: root.badgeIcon
                    size: 14
                    color: "white"
                }
            }
        }

        Item { width: 1; height: 18 }

        Text {
            textFormat: Text.PlainText
            id: titleText
            objectName: "emptyStateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.title
            color: Theme.onSurface
            font.pixelSize: 16
            font.weight: Font.Bold
        }

        Item { width: 1; height: 6; visible: root.subtitle !== "" }

        Text {
            textFormat: Text.PlainText
            id: subtitleText
            objectName: "emptyStateSubtitle"
            visible: root.subtitle !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.subtitle
            color: Theme.onSurfaceVariant
            font.pointSize: 13.5 * 0.75
            lineHeight: 1.35
        }
    }
}
