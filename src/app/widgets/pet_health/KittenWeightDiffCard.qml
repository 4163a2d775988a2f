pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The home's pet-health card under the tracking card: the latest weight
// change of up to two kittens side by side, with photo and collar vitals and
// how old those are. The whole row opens the health list. The row is a layer
// of its own, so the ages ticking every 30 s repaint only the row.
Item {
    id: root
    property KittenWeightDiffCardModel card

    readonly property string view: root.card ? root.card.view : "none"
    readonly property var squareCorners: ({ topLeft: 0, topRight: 0, bottomRight: 0, bottomLeft: 0 })

    objectName: "kittenWeightDiffCard"
    implicitHeight: root.view === "none" ? 0 : row.height + 8

    Item {
        id: row
        objectName: "kittenWeightDiffRow"
        visible: root.view !== "none"
        x: 16
        width: root.width - 32
        height: Math.max(left.implicitHeight, right.implicitHeight)
        layer.enabled: true

        KittenWeightDiffChip {
            id: left
            width: (row.width - 4) / 2
            loading: root.view === "loading"
            chip: root.view === "chips" ? root.card.chips[0] : null
            corners: root.card ? root.card.leftCorners : root.squareCorners
            shownAtAll: true
        }
        KittenWeightDiffChip {
            id: right
            x: left.width + 4
            width: left.width
            mirrored: true
            loading: root.view === "loading"
            chip: root.view === "chips" && root.card.chips.length > 1 ? root.card.chips[1] : null
            corners: root.card ? root.card.rightCorners : root.squareCorners
            shownAtAll: root.view === "loading" || (root.view === "chips" && root.card.chips.length > 1)
        }

        MouseArea {
            objectName: "kittenWeightDiffTap"
            anchors.fill: parent
            enabled: root.view === "chips"
            cursorShape: Qt.PointingHandCursor
            onClicked: root.card.open()
        }
    }
}
