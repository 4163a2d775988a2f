pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Quillo

// The home's bottom bar: one item per entry ({icon, label, color, flex,
// horizontalPadding}), each its share of the width, in a frosted shell.
FrostedNavShell {
    id: root
    property var items: []
    property int selectedIndex: 0
    signal select(int index)

    implicitHeight: 52

    RowLayout {
        anchors.fill: parent
        anchors.margins: 2
        spacing: 0
        Repeater {
            model: root.items
            NavItem {
                required property var modelData
                required property int index
                objectName: "navItem" + index
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 100 * (modelData.flex || 1)
                icon: modelData.icon
                label: modelData.label
                color: modelData.color
                horizontalPadding: modelData.horizontalPadding
                selected: index === root.selectedIndex
                onTapped: root.select(index)
            }
        }
    }
}
