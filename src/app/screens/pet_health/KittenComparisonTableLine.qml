import QtQuick
import Quillo

// One line of the weight-versus-activity table: a month band, an age band
// or a day with its weight, distance, temperature and wind.
Item {
    id: line
    required property string kind
    required property string header
    required property string date
    required property string weight
    required property bool hasWeight
    required property string distance
    required property bool hasDistance
    required property string temperature
    required property string wind
    required property bool divider
    property color accent: "#F97316"

    readonly property var shares: [26, 18, 18, 18, 20]
    readonly property real inner: line.width - 16

    objectName: line.kind === "row" ? "kittenComparisonRow"
              : line.kind === "month" ? "kittenComparisonMonth" : "kittenComparisonAge"
    height: line.kind === "row" ? 40 : 30

    Rectangle {
        visible: line.kind !== "row"
        anchors.fill: parent
        color: Qt.rgba(line.accent.r, line.accent.g, line.accent.b, line.kind === "month" ? 0.08 : 0.04)
        Text {
            objectName: "kittenComparisonHeaderText"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            textFormat: Text.PlainText
            text: line.header
            font.family: Theme.fontFamily
            font.pixelSize: line.kind === "month" ? 13 : 12
            font.weight: Font.ExtraBold
            color: line.kind === "month" ? "#212121"
                                         : Qt.rgba(line.accent.r, line.accent.g, line.accent.b, 0.95)
        }
    }

    Row {
        visible: line.kind === "row"
        x: 8
        width: line.inner
        height: line.height
        Text {
            objectName: "kittenComparisonCellDate"
            width: line.inner * line.shares[0] / 100
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: line.date
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: "#212121"
        }
        Text {
            objectName: "kittenComparisonCellWeight"
            width: line.inner * line.shares[1] / 100
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            text: line.weight
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: line.hasWeight ? Font.DemiBold : Font.Normal
            color: line.hasWeight ? line.accent : "#BDBDBD"
        }
        Text {
            objectName: "kittenComparisonCellDistance"
            width: line.inner * line.shares[2] / 100
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            text: line.distance
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: line.hasDistance ? "#6FB1F0" : "#BDBDBD"
        }
        Text {
            objectName: "kittenComparisonCellTemperature"
            width: line.inner * line.shares[3] / 100
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            text: line.temperature
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#757575"
        }
        Text {
            objectName: "kittenComparisonCellWind"
            width: line.inner * line.shares[4] / 100
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            text: line.wind
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#757575"
        }
    }

    Rectangle {
        visible: line.kind === "row" && line.divider
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 12; rightMargin: 12 }
        height: 1
        color: "#F0F0F0"
    }
}
