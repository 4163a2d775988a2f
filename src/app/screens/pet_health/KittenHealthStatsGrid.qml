pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A card's statistics, two tiles a row: vaccinations, age (when known), the
// last weight with its change, and the collar vitals. Each tile fades and
// rises in; its delay grows with the card and the tile.
Grid {
    id: grid
    property int cardIndex: 0
    property bool entered: false
    property var tiles: []
    property var dots: []
    property string weightText
    property string weightDate
    property bool diffShown: false
    property string diffText
    property color diffColor
    property string sinceText
    property var vitalsLines: []

    objectName: "kittenHealthStatsGrid"
    columns: 2
    columnSpacing: 8
    rowSpacing: 6

    Repeater {
        model: grid.tiles
        Column {
            id: tile
            required property var modelData
            required property int index
            readonly property string kind: modelData.kind

            objectName: "kittenHealthTile_" + tile.kind
            width: (grid.width - grid.columnSpacing) / 2
            spacing: 2
            opacity: grid.entered ? 1 : 0
            transform: Translate {
                y: grid.entered ? 0 : 6
                Behavior on y { NumberAnimation { duration: 380 + 60 * grid.cardIndex + 50 * tile.index; easing.type: Easing.OutCubic } }
            }
            Behavior on opacity { NumberAnimation { duration: 380 + 60 * grid.cardIndex + 50 * tile.index; easing.type: Easing.OutCubic } }

            Text {
                width: tile.width
                visible: tile.kind !== "vitals"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                text: tile.modelData.label
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: "#757575"
            }
            KittenVaccinationDots {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: tile.kind === "vaccinations"
                colors: grid.dots
                cardIndex: grid.cardIndex
                entered: grid.entered
            }
            Text {
                objectName: "kittenHealthAgeText"
                width: tile.width
                visible: tile.kind === "age"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                text: tile.modelData.value
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.bold: true
                color: "#1F2937"
            }
            KittenHealthWeightBlock {
                width: tile.width
                visible: tile.kind === "weight"
                weightText: grid.weightText
                weightDate: grid.weightDate
                diffShown: grid.diffShown
                diffText: grid.diffText
                diffColor: grid.diffColor
                sinceText: grid.sinceText
            }
            KittenVitalsCompactColumn {
                width: tile.width
                visible: tile.kind === "vitals"
                lines: grid.vitalsLines
                fontSize: 12
                fontWeight: Font.Bold
            }
        }
    }
}
