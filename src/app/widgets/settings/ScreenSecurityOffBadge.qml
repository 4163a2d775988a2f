import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The home screen's "Unshielded" pill, shown while capture protection is not
// in force; it takes no space otherwise. A tap opens the privacy settings.
Item {
    id: root
    required property ScreenSecurityBadgesModel security

    objectName: "screenSecurityOffBadge"
    visible: !security.inForce
    implicitWidth: visible ? pill.implicitWidth : 0
    implicitHeight: visible ? pill.implicitHeight : 0
    activeFocusOnTab: visible
    Accessible.role: Accessible.Button
    Accessible.name: security.badgeTooltip
    Keys.onReturnPressed: root.security.openPrivacySettings()

    Rectangle {
        id: pill
        implicitWidth: row.implicitWidth + 16
        implicitHeight: 22
        radius: height / 2
        border.width: 1
        border.color: Qt.rgba(0xF0 / 255, 0xA8 / 255, 0xA8 / 255, 0.7)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#FFF5F5" }
            GradientStop { position: 1; color: "#FFEBEE" }
        }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            PulsingDot { anchors.verticalCenter: parent.verticalCenter; diameter: 5 }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "shield_outline"
                size: 11
                color: Qt.rgba(0xB4 / 255, 0x23 / 255, 0x18 / 255, 0.9)
            }
            Text {
                textFormat: Text.PlainText
                objectName: "screenSecurityOffBadgeText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.security.unshieldedText
                color: "#B42318"
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.Bold
            }
        }
    }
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
