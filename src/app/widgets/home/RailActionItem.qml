import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A rail button that opens a page: a 45-pixel outlined circle with an
// icon, a tooltip, and optional counts on its corners (features orange on
// the left, bugs red on the right).
Item {
    id: action
    property string tooltip
    property string iconName
    property string bugText: ""
    property string featureText: ""
    signal tapped()

    implicitWidth: 49
    implicitHeight: 49 + 16
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    Item {
        id: box
        width: 49
        height: 49
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8

        Rectangle {
            anchors.centerIn: parent
            width: 45
            height: 45
            radius: 22.5
            color: Theme.surface
            border.width: 1
            border.color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.55)

            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: Theme.primary
                opacity: mouse.pressed ? 0.16 : (mouse.containsMouse ? 0.06 : 0)
                Behavior on opacity { NumberAnimation { duration: 150 } }
            }

            AppIcon {
                anchors.centerIn: parent
                name: action.iconName
                size: 22
                color: Theme.onSurfaceVariant
            }
        }

        RailCornerBadge {
            objectName: "featureBadge"
            visible: action.featureText !== ""
            text: action.featureText
            color: "#EF8A2E"
            x: 2 - 1
            y: 2 - 1
        }
        RailCornerBadge {
            objectName: "bugBadge"
            visible: action.bugText !== ""
            text: action.bugText
            color: "#E53935"
            x: 47 - width + 1
            y: 2 - 1
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: box
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: action.tapped()
    }

    ToolTip.visible: mouse.containsMouse && action.tooltip !== ""
    ToolTip.text: action.tooltip
    ToolTip.delay: 500
}
