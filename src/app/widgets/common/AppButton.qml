import QtQuick
import Quillo

// The app's buttons: "filled" (primary), "tonal", "outlined" and "text".
// While busy a small loader stands in for the label.
Item {
    id: root
    property string text
    property string kind: "filled"
    property string iconName
    property bool busy: false
    property color accent: Theme.primary
    signal clicked()

    readonly property bool filled: kind === "filled"
    readonly property color foreground: filled ? Theme.onPrimary : accent

    implicitWidth: Math.max(64, content.implicitWidth + 2 * Theme.buttonPaddingH)
    implicitHeight: 48
    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: text

    Keys.onReturnPressed: if (root.enabled) root.clicked()
    Keys.onEnterPressed: if (root.enabled) root.clicked()
    Keys.onSpacePressed: if (root.enabled) root.clicked()

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: Theme.buttonRadius
        color: root.filled ? root.accent
                           : (root.kind === "tonal" ? Theme.primaryContainer : "transparent")
        border.width: root.kind === "outlined" ? 1.2 : 0
        border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.45)
    }
    Rectangle {
        // Hover, focus and press wash.
        anchors.fill: parent
        radius: Theme.buttonRadius
        color: root.filled ? "white" : root.accent
        opacity: !root.enabled ? 0 : mouse.pressed ? 0.18 : (mouse.containsMouse ? 0.08 : 0)
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: Theme.buttonRadius + 3
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.35)
        visible: root.activeFocus
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 10
        visible: !root.busy
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName.length > 0
            name: root.iconName
            size: 22
            color: root.foreground
        }
        Text {
            textFormat: Text.PlainText
            objectName: "buttonLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.foreground
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
    AppLoader {
        anchors.centerIn: parent
        visible: root.busy
        size: 20
        color: root.foreground
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
