import QtQuick

// The tracked-pets card's skeleton while its pet list loads.
Item {
    id: root

    // The pet-health card follows right below: the gap narrows as the real
    // card's does.
    property bool healthCardBelow: false
    property alias loading: card.loading
    readonly property real marginH: 16
    readonly property real marginBottom: healthCardBelow ? 4 : 8

    implicitHeight: 88 + marginBottom

    PlaceholderCard {
        id: card
        objectName: "kittenPlaceholderCard"
        x: root.marginH
        width: root.width - 2 * root.marginH
        height: 88

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            PlaceholderSlot {
                width: 42
                height: 42
                circle: true
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                PlaceholderSlot {
                    width: 96
                    height: 12
                    cornerRadius: 6
                }
                PlaceholderSlot {
                    width: 140
                    height: 10
                    cornerRadius: 5
                }
            }
        }
    }
}
