pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// The column titles of the weight-versus-activity table on a light band of
// the accent: date, weight, distance, temperature, and wind over "mph".
Rectangle {
    id: header
    property color accent: "#F97316"
    property var texts: ({})

    objectName: "kittenComparisonTableHeader"
    height: 40
    color: Qt.rgba(header.accent.r, header.accent.g, header.accent.b, 0.06)

    Row {
        id: columns
        x: 8
        width: header.width - 16
        height: header.height
        Repeater {
            model: 5
            Item {
                id: column
                required property int index
                readonly property var shares: [26, 18, 18, 18, 20]
                readonly property var titles: [header.texts.date, header.texts.weight,
                                               header.texts.distance, header.texts.temperature,
                                               header.texts.wind]
                width: columns.width * column.shares[column.index] / 100
                height: columns.height
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    Text {
                        width: parent.width
                        horizontalAlignment: column.index === 0 ? Text.AlignLeft : Text.AlignRight
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: column.titles[column.index]
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        font.weight: Font.Bold
                        color: "#757575"
                    }
                    Text {
                        visible: column.index === 4
                        width: parent.width
                        horizontalAlignment: Text.AlignRight
                        textFormat: Text.PlainText
                        text: header.texts.mph
                        font.family: Theme.fontFamily
                        font.pixelSize: 9
                        color: "#9E9E9E"
                    }
                }
            }
        }
    }
}
