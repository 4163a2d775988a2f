pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The four ticket categories as pills, wrapping on a narrow screen; the
// chosen one in its category's colours.
Flow {
    id: root
    property var categories: []
    property int selected: 3
    signal picked(int category)

    spacing: 8
    Repeater {
        model: root.categories
        delegate: Rectangle {
            id: pill
            required property var modelData
            readonly property bool current: pill.modelData.category === root.selected
            objectName: "ticketCategory_" + pill.modelData.category
            width: pillRow.implicitWidth + 28
            height: 38
            radius: 19
            color: pill.current ? pill.modelData.tint : Qt.rgba(pill.modelData.tint.r, pill.modelData.tint.g, pill.modelData.tint.b, 0.35)
            border.width: pill.current ? 1.5 : 1
            border.color: Qt.rgba(pill.modelData.accent.r, pill.modelData.accent.g, pill.modelData.accent.b, pill.current ? 0.5 : 0.18)
            Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
            Accessible.role: Accessible.RadioButton
            Accessible.checked: pill.current
            Accessible.name: pill.modelData.label
            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 6
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: pill.modelData.icon
                    size: 18
                    color: pill.current ? pill.modelData.deep : Qt.rgba(pill.modelData.accent.r, pill.modelData.accent.g, pill.modelData.accent.b, 0.85)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pill.modelData.label
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: pill.current ? Font.Bold : Font.Normal
                    color: pill.current ? pill.modelData.deep : Theme.onSurface
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.picked(pill.modelData.category)
            }
        }
    }
}
