pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// This device's figures: a header, then label and value rows (values in a
// monospace font), and an optional note under them.
Rectangle {
    id: root
    property string title
    // [{label, value}]
    property var rows: []
    property string note

    objectName: "debugDeviceCard"
    implicitHeight: column.implicitHeight + 32
    color: "white"
    radius: 20
    border.width: 1
    border.color: "#EDEAF6"

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 10
        Row {
            spacing: 12
            SettingsPastelIcon { iconName: "phone_iphone"; key: "DeviceDiag" }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
        }
        Repeater {
            model: root.rows
            delegate: Row {
                id: row
                required property var modelData
                width: column.width
                Text {
                    textFormat: Text.PlainText
                    objectName: "debugDeviceLabel"
                    width: 88
                    text: row.modelData.label
                    wrapMode: Text.Wrap
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "debugDeviceValue"
                    width: column.width - 88
                    text: row.modelData.value
                    wrapMode: Text.WrapAnywhere
                    color: Theme.onSurface
                    font.family: "monospace"
                    font.pixelSize: 12
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "debugMemoryNote"
            visible: root.note.length > 0
            width: column.width
            text: root.note
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
