import QtQuick
import Quillo

// The newest weigh-in in grams and kilograms, when it was recorded, and its
// change since the one before (arrow, grams and percent in the change's colour).
Rectangle {
    id: root
    // "label", "grams", "kilograms", "dateLine", "hasChange", "changeText",
    // "percentText", "direction", "color".
    property var panel: ({})

    objectName: "kittenLastWeightPanel"
    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight) + 28
    height: implicitHeight
    radius: 12
    color: "transparent"
    border.width: 1
    border.color: "#E5E7EB"

    Column {
        id: left
        x: 14
        y: 14
        width: parent.width - 28 - (right.visible ? right.width + 12 : 0)
        spacing: 2
        Text {
            textFormat: Text.PlainText
            text: root.panel.label || ""
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#757575"
        }
        Row {
            spacing: 6
            Text {
                objectName: "kittenLastWeightGrams"
                anchors.baseline: kg.baseline
                textFormat: Text.PlainText
                text: root.panel.grams || ""
                font.family: Theme.fontFamily
                font.pixelSize: 28
                font.bold: true
                color: "#1F2937"
            }
            Text {
                id: kg
                textFormat: Text.PlainText
                topPadding: 12
                text: root.panel.kilograms || ""
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: "#757575"
            }
        }
        Text {
            objectName: "kittenLastWeightDate"
            width: parent.width
            visible: text.length > 0
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: root.panel.dateLine || ""
            font.family: Theme.fontFamily
            font.pixelSize: 11
            color: "#757575"
        }
    }
    Column {
        id: right
        objectName: "kittenLastWeightChange"
        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
        visible: root.panel.hasChange === true
        spacing: 2
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.panel.direction === "up" ? "arrow_upward"
                  : root.panel.direction === "down" ? "arrow_downward" : "dash"
            size: 22
            color: root.panel.color || "#757575"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: root.panel.changeText || ""
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.bold: true
            color: root.panel.color || "#757575"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: text.length > 0
            textFormat: Text.PlainText
            text: root.panel.percentText || ""
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: root.panel.color || "#757575"
        }
    }
}
