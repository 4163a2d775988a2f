import QtQuick
import Quillo

// One result in the table's columns (see KittenBloodResultsTable).
Rectangle {
    id: root
    required property string name
    required property string secondName
    required property bool subParameter
    required property string value
    required property string unit
    required property string reference
    required property string flag
    required property bool flagNormal
    required property bool abnormal
    required property bool shaded
    // The table's relative column widths.
    property var shares: []
    function columnWidth(i: int): real { return (root.width - 24) * (root.shares[i] || 0) }

    objectName: "kittenBloodRow"
    height: Math.max(nameCell.height, 20) + 20
    color: root.abnormal ? "#FFF1F2" : (root.shaded ? "#FAFAFA" : "white")

    Row {
        x: 12
        y: 10
        Item {
            id: nameCell
            width: root.columnWidth(0)
            height: nameColumn.height
            AppIcon {
                objectName: "kittenBloodSubArrow"
                visible: root.subParameter
                x: 4
                y: 2
                name: "subdirectory_arrow_right"
                size: 13
                color: "#9CA3AF"
            }
            Column {
                id: nameColumn
                x: root.subParameter ? 4 + 14 + 4 : 4
                width: nameCell.width - x - 6
                Text {
                    objectName: "kittenBloodRowName"
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: root.name
                    lineHeight: 1.3
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: "#1F2937"
                }
                Text {
                    objectName: "kittenBloodRowSecondName"
                    visible: root.secondName.length > 0
                    width: parent.width
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    text: root.secondName
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    color: "#6B7280"
                }
            }
        }
        Text {
            objectName: "kittenBloodRowValue"
            width: root.columnWidth(1)
            rightPadding: 4
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: root.value
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: root.abnormal ? "#DC2626" : "#1F2937"
        }
        Text {
            objectName: "kittenBloodRowUnit"
            width: root.columnWidth(2)
            leftPadding: 10
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: root.unit
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#6B7280"
        }
        Text {
            objectName: "kittenBloodRowReference"
            width: root.columnWidth(3)
            leftPadding: 4
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: root.reference
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#6B7280"
        }
        Item {
            width: root.columnWidth(4)
            height: 20
            Rectangle {
                objectName: "kittenBloodFlag"
                visible: root.flag.length > 0
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                width: Math.min(flagText.implicitWidth + 16, parent.width - 4)
                height: 20
                radius: 10
                color: root.flagNormal ? "#D1FAE5" : "#FEE2E2"
                Text {
                    id: flagText
                    objectName: "kittenBloodFlagText"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 12)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: root.flag
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
                    font.bold: true
                    font.letterSpacing: 0.3
                    color: root.flagNormal ? "#059669" : "#DC2626"
                }
            }
        }
    }
}
