pragma ComponentBehavior: Bound

import QtQuick

// The activity bar's skeleton while its statistics load.
Item {
    id: root

    readonly property real marginH: 16
    readonly property real marginBottom: 8

    implicitHeight: 92 + marginBottom

    PlaceholderCard {
        objectName: "statsPlaceholderCard"
        x: root.marginH
        width: root.width - 2 * root.marginH
        height: 92

        PlaceholderSlot {
            width: 64
            height: 10
            cornerRadius: 4
        }

        Row {
            id: cells
            y: 10 + 12
            width: parent.width
            spacing: 10
            Repeater {
                model: 4
                PlaceholderSlot {
                    width: (cells.width - 3 * cells.spacing) / 4
                    height: 36
                    cornerRadius: 10
                }
            }
        }
    }
}
