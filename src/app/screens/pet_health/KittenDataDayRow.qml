import QtQuick
import Quillo

// One day of a data page: the symbol in a tinted square, the value with the
// weekday at the right end, the day, and a bar filled to the day's share of
// the page's largest value. A rule under the text unless it is the last row.
Item {
    id: row
    required property string valueLabel
    required property string weekday
    required property string dayLabel
    required property real fraction
    required property bool divider
    property color accent: "#6FB1F0"
    // "cat" or "scale".
    property string symbol: "cat"

    implicitHeight: 72

    Rectangle {
        id: badge
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        radius: 12
        color: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.10)
        CatIcon {
            anchors.centerIn: parent
            visible: row.symbol === "cat"
            size: 18
            color: row.accent
        }
        AppIcon {
            anchors.centerIn: parent
            visible: row.symbol === "scale"
            name: "weight_scale"
            size: 18
            color: row.accent
        }
    }

    Column {
        anchors { left: badge.right; leftMargin: 16; right: parent.right; rightMargin: 16
                  verticalCenter: parent.verticalCenter }
        spacing: 4
        Item {
            width: parent.width
            height: value.implicitHeight
            Text {
                id: value
                objectName: "kittenDataRowValue"
                anchors.left: parent.left
                textFormat: Text.PlainText
                text: row.valueLabel
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.Bold
                color: "#1F2937"
            }
            Text {
                objectName: "kittenDataRowWeekday"
                anchors { right: parent.right; baseline: value.baseline }
                textFormat: Text.PlainText
                text: row.weekday
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.85)
            }
        }
        Text {
            objectName: "kittenDataRowDay"
            width: parent.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: row.dayLabel
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#757575"
        }
        Rectangle {
            objectName: "kittenDataRowTrack"
            width: parent.width
            height: 5
            radius: 2.5
            color: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.08)
            Rectangle {
                objectName: "kittenDataRowBar"
                width: parent.width * row.fraction
                height: parent.height
                radius: 2.5
                color: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.55)
            }
        }
    }

    Rectangle {
        visible: row.divider
        anchors { left: parent.left; leftMargin: 72; right: parent.right; bottom: parent.bottom }
        height: 1
        color: "#F1EFF6"
    }
}
