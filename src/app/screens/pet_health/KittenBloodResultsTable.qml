pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The results of one category in five columns: parameter, value, unit,
// reference and flag, under a header row. Abnormal rows are tinted red,
// every second row shaded; sub-parameters sit indented behind an arrow.
Column {
    id: root
    property KittenBloodRowsModel rows
    property var texts: ({})

    // Relative column widths: parameter, value, unit, reference, flag.
    readonly property var shares: [0.33, 0.14, 0.15, 0.22, 0.16]
    function columnWidth(i: int): real { return (root.width - 24) * root.shares[i] }

    objectName: "kittenBloodTable"

    Rectangle {
        width: root.width
        height: 34
        color: "#F9FAFB"
        Row {
            x: 12
            height: parent.height
            Repeater {
                model: [
                    { text: root.texts.parameter, right: false },
                    { text: root.texts.value, right: true },
                    { text: root.texts.unit, right: false },
                    { text: root.texts.reference, right: false },
                    { text: root.texts.flag, right: true }
                ]
                delegate: Text {
                    required property var modelData
                    required property int index
                    objectName: "kittenBloodHeaderCell"
                    width: root.columnWidth(index)
                    height: parent.height
                    leftPadding: modelData.right ? 0 : 4
                    rightPadding: modelData.right ? 4 : 0
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: modelData.right ? Text.AlignRight : Text.AlignLeft
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: modelData.text || ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.bold: true
                    font.letterSpacing: 0.2
                    color: "#6B7280"
                }
            }
        }
    }

    Repeater {
        model: root.rows
        delegate: KittenBloodResultRow {
            width: root.width
            shares: root.shares
        }
    }
}
