import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The home footer's "allow one screenshot" button with the allowance's
// countdown on its corner; shown while protection is switched on.
Item {
    id: root
    required property ScreenSecurityBadgesModel security
    readonly property int seconds: security.secondsRemaining

    objectName: "allowOneScreenshotFooterButton"
    visible: security.switchedOn
    implicitWidth: visible ? 44 : 0
    implicitHeight: visible ? 44 : 0
    enabled: !security.allowanceRunning
    activeFocusOnTab: visible && enabled
    Accessible.role: Accessible.Button
    Accessible.name: security.buttonTooltip
    Keys.onReturnPressed: if (root.enabled) root.security.allowOneScreenshot(root)
    Keys.onSpacePressed: if (root.enabled) root.security.allowOneScreenshot(root)

    AppIcon {
        id: icon
        anchors.centerIn: parent
        name: "screenshot_monitor"
        size: 24
        color: "#6B6390"
        opacity: root.enabled ? 1 : 0.45
    }
    Rectangle {
        objectName: "allowOneScreenshotCountdown"
        visible: root.seconds > 0
        x: icon.x + icon.width + 6 - width
        y: icon.y - 4
        width: root.seconds >= 10 ? 18 : 16
        height: 16
        radius: 8
        color: "#DC2626"
        Text {
            textFormat: Text.PlainText
            objectName: "allowOneScreenshotCountdownText"
            anchors.centerIn: parent
            text: root.seconds
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 9
            font.weight: Font.Bold
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (root.enabled) root.security.allowOneScreenshot(root)
    }
    ToolTip.visible: mouse.containsMouse
    ToolTip.text: security.buttonTooltip
}
