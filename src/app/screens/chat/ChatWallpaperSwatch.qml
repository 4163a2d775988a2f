import QtQuick
import Quillo

// One tile of the wallpaper picker: a rounded square with the preset's
// gradient (or the plain surface), its icon or the selection check, and the
// label under it.
Item {
    id: swatch

    property string label
    property bool hasGradient: false
    property color topColor: "transparent"
    property color bottomColor: "transparent"
    property string icon
    property bool selected: false
    readonly property color accent: "#7C6FF0"
    readonly property string shownIcon: icon.length > 0 ? icon : (selected ? "check_circle_outline" : "")

    signal tapped()

    implicitHeight: width / 0.78

    Rectangle {
        id: square
        width: swatch.width
        height: width
        radius: 14
        color: Theme.surfaceContainerHighest
    }
    Rectangle {
        objectName: "swatchGradient"
        anchors.fill: square
        radius: square.radius
        visible: swatch.hasGradient
        gradient: Gradient {
            GradientStop { position: 0; color: swatch.topColor }
            GradientStop { position: 1; color: swatch.bottomColor }
        }
    }
    Rectangle {
        anchors.fill: square
        radius: square.radius
        color: "transparent"
        border.width: swatch.selected ? 2.5 : 1
        border.color: swatch.selected ? swatch.accent : Theme.outlineVariant
    }
    AppIcon {
        anchors.centerIn: square
        size: 28
        visible: swatch.shownIcon.length > 0
        name: swatch.shownIcon
        color: swatch.icon.length > 0 ? Theme.onSurfaceVariant : swatch.accent
    }
    Text {
        textFormat: Text.PlainText
        anchors { top: square.bottom; topMargin: 6; left: parent.left; right: parent.right }
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        text: swatch.label
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: swatch.selected ? Font.Bold : Font.Medium
        color: swatch.selected ? swatch.accent : Theme.onSurface
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: swatch.tapped()
    }
}
