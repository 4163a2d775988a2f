import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The chat app bar's small shield mark, shown while capture protection is
// not in force; it takes no space otherwise. A tap opens the privacy settings.
Item {
    id: root
    required property ScreenSecurityBadgesModel security

    objectName: "screenSecurityOffInlineBadge"
    visible: !security.inForce
    implicitWidth: visible ? 16 : 0
    implicitHeight: visible ? 16 : 0
    Accessible.role: Accessible.Button
    Accessible.name: security.badgeTooltip

    AppIcon {
        anchors.centerIn: parent
        name: "shield_outline"
        size: 16
        color: "#B42318"
    }
    PulsingDot { anchors.centerIn: parent; diameter: 4 }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.security.openPrivacySettings()
    }
    ToolTip.visible: mouse.containsMouse
    ToolTip.text: security.badgeTooltip
}
