import QtQuick
import QtQuick.Controls.Basic
import Quillo

// A round floating action button: a circular surface with a shadow, an
// optional border and the icon centred at 0.58 of the diameter.
Item {
    id: root
    property string tooltip
    property string iconName
    property real diameter: 52
    property color iconColor: Theme.onSurface
    property color fillColor: Theme.surface
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real elevation: 6
    property bool stroked: false
    signal clicked()

    implicitWidth: diameter
    implicitHeight: diameter
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Keys.onReturnPressed: root.clicked()
    Keys.onSpacePressed: root.clicked()

    Rectangle {
        // Shadow: black at about a quarter opacity, deeper with elevation.
        anchors.centerIn: parent
        anchors.verticalCenterOffset: root.elevation / 2
        width: root.diameter + root.elevation / 2
        height: width
        radius: width / 2
        color: "#42000000"
        opacity: Math.min(1, root.elevation / 6)
        Behavior on anchors.verticalCenterOffset { NumberAnimation { duration: 200 } }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.fillColor
        border.color: root.borderColor
        border.width: root.borderWidth
        Behavior on color { ColorAnimation { duration: 200 } }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.primary
        opacity: mouse.pressed ? 0.14 : (mouse.containsMouse || root.activeFocus ? 0.07 : 0)
    }
    // The stroked look: a white outline around the icon.
    Repeater {
        model: {
            if (!root.stroked)
                return [];
            const s = root.diameter * 0.58;
            let copies = [];
            for (let i = 0; i < 8; ++i)
                copies.push({ x: (root.diameter - s) / 2 + 0.6 * Math.cos(i * Math.PI / 4),
                              y: (root.diameter - s) / 2 + 0.6 * Math.sin(i * Math.PI / 4),
                              size: s, name: root.iconName });
            return copies;
        }
        AppIcon {
            required property var modelData
            x: modelData.x
            y: modelData.y
            name: modelData.name
            size: modelData.size
            color: "white"
        }
    }
    AppIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: root.diameter * 0.58
        color: root.iconColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    ToolTip.visible: root.tooltip.length > 0 && mouse.containsMouse
    ToolTip.text: root.tooltip
    ToolTip.delay: 600
}
