import QtQuick
import Quillo

// One item of the bottom bar: tinted with its label when selected, its icon
// alone otherwise; every change animates over 240 ms.
Item {
    id: root
    property string icon
    property string label
    property color color: "#7C6FF0"
    property real horizontalPadding: 4
    property bool selected: false
    signal tapped()

    Rectangle {
        id: box
        anchors.fill: parent
        anchors.margins: 3
        radius: height / 2
        color: root.selected ? Qt.rgba(root.color.r, root.color.g, root.color.b, 0.14)
                             : "transparent"
        Behavior on color { ColorAnimation { duration: 240; easing.type: Easing.OutCubic } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: root.selected ? 6 : 0
            Behavior on spacing { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
            StrokedMaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                icon: root.icon
                size: 22
                color: root.selected ? root.color : "#8E87A8"
                Behavior on color { ColorAnimation { duration: 240; easing.type: Easing.OutCubic } }
            }
            Text {
                textFormat: Text.PlainText
                id: label
                objectName: "navItemLabel"
                anchors.verticalCenter: parent.verticalCenter
                readonly property real room: Math.max(0, box.width - 2 * root.horizontalPadding - 22 - 6 - 16)
                text: root.label
                color: root.color
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
                // Shrunk (never grown) to fit the room left.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                width: root.selected ? Math.min(implicitWidth, room) : 0
                elide: Text.ElideNone
                clip: true
                opacity: root.selected ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
                Behavior on width { NumberAnimation { duration: 240; easing.type: Easing.OutCubic } }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
