pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The notes screen's three sections: an icon over a label each; the selected
// one pink and bold on a raised surface.
Rectangle {
    id: root
    property var labels: []
    property int selected: 0
    property real bottomInset: 4
    signal picked(int index)

    readonly property var icons: ["menu_book", "checklist", "confirmation_number"]

    implicitHeight: 64 + root.bottomInset
    color: "white"

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.divider
    }
    Row {
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 6; leftMargin: 12; rightMargin: 12 }
        height: 52
        Repeater {
            model: 3
            delegate: Item {
                id: tab
                required property int index
                readonly property bool current: root.selected === tab.index
                objectName: "notesSection" + tab.index
                width: (root.width - 24) / 3
                height: 52
                Accessible.role: Accessible.PageTab
                Accessible.name: root.labels[tab.index] ?? ""
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: 14
                    color: tab.current ? "#FDEAF2" : "transparent"
                    Behavior on color { ColorAnimation { duration: 220 } }
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: root.icons[tab.index]
                        size: 20
                        color: tab.current ? "#D1348B" : Theme.muted
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.labels[tab.index] ?? ""
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: tab.current ? Font.Bold : Font.Normal
                        color: tab.current ? "#D1348B" : Theme.muted
                        elide: Text.ElideRight
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.picked(tab.index)
                }
            }
        }
    }
}
