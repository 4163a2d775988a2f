pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The bank's items in day sections of three to a row, built as they scroll
// into view; always scrollable, however short.
ListView {
    id: grid
    required property MediaBankScreenModel bank
    property real bottomPadding: 8

    readonly property real gap: 2
    readonly property real side: Math.floor((grid.width - grid.leftMargin - grid.rightMargin - 2 * grid.gap) / 3)
    // A third of the width in device pixels, kept between 120 and 400.
    readonly property int decodeWidth: Math.max(120, Math.min(400, Math.round(grid.width / 3 * Screen.devicePixelRatio)))

    objectName: "mediaBankGrid"
    clip: true
    leftMargin: 4
    rightMargin: 4
    boundsBehavior: Flickable.DragOverBounds
    cacheBuffer: 400
    bottomMargin: grid.bottomPadding
    model: grid.bank.lines
    delegate: Item {
        id: line
        required property string heading
        required property var cells
        width: grid.width - grid.leftMargin - grid.rightMargin
        height: line.heading.length > 0 ? 38 : grid.side + grid.gap

        Text {
            objectName: "bankDayHeading"
            visible: line.heading.length > 0
            anchors { left: parent.left; leftMargin: 6; bottom: parent.bottom; bottomMargin: 8 }
            textFormat: Text.PlainText
            text: line.heading
            color: Theme.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Row {
            visible: line.heading.length === 0
            spacing: grid.gap
            Repeater {
                model: line.cells
                delegate: MediaBankCell {
                    id: bankCell
                    required property var modelData
                    width: grid.side
                    height: grid.side
                    cell: bankCell.modelData
                    decodeWidth: grid.decodeWidth
                    selecting: grid.bank.selecting
                    selected: grid.bank.selectedIds[bankCell.modelData.messageId] === true
                    onTapped: grid.bank.tapCell(bankCell.modelData.messageId, bankCell.modelData.index)
                    onLongPressed: (scenePoint) => grid.bank.pressCell(bankCell, bankCell.modelData.messageId, scenePoint)
                    onRightClicked: (scenePoint) => grid.bank.rightClickCell(bankCell, bankCell.modelData.messageId, scenePoint)
                }
            }
        }
    }
}
