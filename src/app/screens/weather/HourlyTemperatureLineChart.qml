import QtQuick
import Quillo

// The rest of today as a temperature line with dots, values and hour marks.
// No room at all with fewer than two points.
Item {
    id: root
    property var points: []
    property string title
    property real entrance: 0
    readonly property real progress: Math.max(0, Math.min(1, (root.entrance - 0.15) / 0.85))

    objectName: "weatherLaterToday"
    visible: root.points.length > 1
    implicitHeight: visible ? column.implicitHeight + 20 : 0
    opacity: root.entrance
    transform: Translate { y: Math.pow(1 - root.progress, 3) * 0.2 * root.height }

    Column {
        id: column
        y: 20
        width: root.width
        spacing: 10
        WeatherSectionTitle { text: root.title }
        Rectangle {
            width: parent.width
            height: 176
            radius: 20
            color: Qt.rgba(1, 1, 1, 0.1)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.18)
            TemperatureLineChartItem {
                objectName: "weatherChart"
                anchors { fill: parent; leftMargin: 13; topMargin: 13; rightMargin: 13; bottomMargin: 9 }
                points: root.points
            }
        }
    }
}
