import QtQuick
import QtQuick.Controls.Basic
import Quillo

// An app-bar button that lifts capture protection for one screenshot; shown
// while protection is switched on, disabled while an allowance runs.
AppIconButton {
    id: root
    required property ScreenSecurityBadgesModel security

    objectName: "allowOneScreenshotIconButton"
    visible: security.switchedOn
    width: visible ? implicitWidth : 0
    enabled: !security.allowanceRunning
    opacity: enabled ? 1 : 0.45
    iconName: "screenshot_monitor"
    tooltip: security.buttonTooltip
    onClicked: if (enabled) security.allowOneScreenshot(root)
    ToolTip.visible: hovered
    ToolTip.text: tooltip

    readonly property bool hovered: hover.hovered
    HoverHandler { id: hover }
}
