import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The app's on/off switch: a switched-on track in the theme's primary colour
// with a white thumb, a switched-off one outlined on a pale track. Behaves as
// the Basic style's Switch (checked, toggled, keyboard).
Switch {
    id: control
    padding: 4
    spacing: 0
    // No label: the switch is as big as its track, so rows can lay it out.
    implicitWidth: indicator.implicitWidth + leftPadding + rightPadding
    implicitHeight: indicator.implicitHeight + topPadding + bottomPadding

    indicator: Rectangle {
        objectName: "appSwitchTrack"
        implicitWidth: 52
        implicitHeight: 32
        x: control.leftPadding + (control.availableWidth - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        opacity: control.enabled ? 1 : 0.38
        color: control.checked ? Theme.primary : Theme.surfaceContainerHighest
        border.width: control.checked ? 0 : 2
        border.color: Theme.outline
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            objectName: "appSwitchThumb"
            readonly property real side: control.checked || control.pressed ? 24 : 16
            width: side
            height: side
            radius: side / 2
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - 4 : (parent.height - height) / 2
            color: control.checked ? Theme.onPrimary : Theme.outline
            Behavior on x { NumberAnimation { duration: 120 } }
            Behavior on width { NumberAnimation { duration: 120 } }
            Behavior on height { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Item {}
}
