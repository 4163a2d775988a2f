import QtQuick
import QtQuick.Controls.Basic
import Quillo

// An identity number of the administrator's: masked ("....."), the number
// after Show, "—" when there is none; a spinner while it is fetched.
Column {
    id: root
    // "kind", "label", "value", "toggle", "loading" and "pill".
    property var row: ({})
    signal toggled()

    objectName: "kittenSensitiveRow_" + (root.row.kind || "")

    Rectangle {
        width: parent.width
        height: 1
        color: "#EEEEEE"
    }
    Item {
        width: parent.width
        height: Math.max(label.implicitHeight, 28) + 12
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * 4 / 9
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: root.row.label || ""
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: "#757575"
        }
        Row {
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 8
            Text {
                objectName: "kittenSensitiveValue"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: root.row.value || ""
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: "#1F2937"
            }
            Item {
                objectName: "kittenSensitiveSpinner"
                visible: root.row.toggle === true && root.row.loading === true
                width: 52
                height: 28
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    running: parent.visible
                }
            }
            Rectangle {
                objectName: "kittenSensitivePill"
                visible: root.row.toggle === true && root.row.loading !== true
                anchors.verticalCenter: parent.verticalCenter
                width: pill.implicitWidth + 20
                height: 26
                radius: 13
                color: pillMouse.pressed ? "#E5E7EB" : "#F3F4F6"
                Text {
                    id: pill
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: root.row.pill || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: "#424242"
                }
                MouseArea {
                    id: pillMouse
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.toggled()
                }
            }
        }
    }
}
