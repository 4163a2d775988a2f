pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// A collar pet's vitals in two small lines, heart then breathing, always two
// lines high. `lines` comes from the host's model (kittenVitalsCompactLineMaps):
// objects with "icon", "iconColor", "valueText" and "color".
Column {
    id: column
    objectName: "kittenVitalsCompactColumn"

    property var lines: []
    property bool alignEnd: false
    property real fontSize: 10
    property int fontWeight: Font.DemiBold

    spacing: 0

    Repeater {
        model: column.lines
        KittenVitalMetricLine {
            required property var modelData
            readonly property var lineData: modelData
            width: column.width
            icon: lineData.icon
            iconColor: lineData.iconColor
            valueText: lineData.valueText
            color: lineData.color
            fontSize: column.fontSize
            symbolSize: 11
            fontWeight: column.fontWeight
            keepHeight: true
            alignEnd: column.alignEnd
        }
    }
}
