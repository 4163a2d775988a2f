pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Cards in 3 columns above 560 px of width, else 2; each cell 1.28 times
// as wide as it is high, the grid at its full height.
Grid {
    id: root
    property var cards: []
    readonly property real gap: 10
    readonly property real cellWidth: (width - (columns - 1) * gap) / columns

    columns: width > 560 ? 3 : 2
    spacing: gap
    Repeater {
        model: root.cards
        delegate: StatsCard {
            required property var modelData
            objectName: "statsCard"
            width: root.cellWidth
            height: root.cellWidth / 1.28
            card: modelData
        }
    }
}
