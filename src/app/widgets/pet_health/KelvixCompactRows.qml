pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Label and value rows with a thin divider between two rows; tappable rows
// get a rounded highlight and report their index.
Column {
    id: root
    // Objects with "label" and "value".
    property var rows: []
    property bool tappable: false
    signal tapped(int index)

    width: parent ? parent.width : 0

    Repeater {
        model: root.rows
        Column {
            id: row
            required property var modelData
            required property int index
            width: root.width
            Rectangle {
                width: parent.width
                visible: row.index > 0
                height: 1
                color: "#EEEEEE"
            }
            Item {
                width: parent.width
                height: Math.max(label.implicitHeight, value.implicitHeight) + 16
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: "#F3F4F6"
                    visible: root.tappable && (tap.containsMouse || tap.pressed)
                }
                Text {
                    id: label
                    objectName: "kelvixCompactLabel"
                    anchors { left: parent.left; leftMargin: 4; right: value.left; rightMargin: 12
                              verticalCenter: parent.verticalCenter }
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: row.modelData.label
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: "#1F2937"
                }
                Text {
                    id: value
                    objectName: "kelvixCompactValue"
                    anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                    textFormat: Text.PlainText
                    text: row.modelData.value
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: "#757575"
                }
                MouseArea {
                    id: tap
                    objectName: "kelvixCompactTap"
                    anchors.fill: parent
                    enabled: root.tappable
                    hoverEnabled: root.tappable
                    cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: root.tapped(row.index)
                }
            }
        }
    }
}
