import QtQuick
import Quillo

// The text column of a film card.
Column {
    id: column

    property var card: ({})
    property color gold: "#e8b923"

    Row {
        spacing: 6
        width: column.width
        Text {
            objectName: "imdbTitle"
            width: Math.min(implicitWidth, column.width - (badge.visible ? badge.width + 6 : 0))
            text: column.card.title ?? ""
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.bold: true
            color: "#1c1c1e"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Rectangle {
            id: badge
            objectName: "imdbRating"
            visible: (column.card.rating ?? "").length > 0
            width: badgeRow.implicitWidth + 10
            height: badgeRow.implicitHeight + 4
            radius: 6
            color: Qt.rgba(column.gold.r, column.gold.g, column.gold.b, 0.12)
            border.color: Qt.rgba(column.gold.r, column.gold.g, column.gold.b, 0.35)
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 2
                AppIcon { name: "star"; size: 11; color: column.gold; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: column.card.rating ?? ""
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.bold: true
                    color: column.gold
                }
            }
        }
    }
    Item { visible: metaText.visible; width: 1; height: 3 }
    Text {
        id: metaText
        objectName: "imdbMeta"
        visible: text.length > 0
        width: column.width
        text: column.card.metaLine ?? ""
        textFormat: Text.PlainText
        font.pixelSize: 10
        color: "#8e8e93"
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Item { visible: genreText.visible; width: 1; height: 3 }
    Text {
        id: genreText
        objectName: "imdbGenre"
        visible: text.length > 0
        width: column.width
        text: column.card.genre ?? ""
        textFormat: Text.PlainText
        font.pixelSize: 10
        font.weight: Font.DemiBold
        color: Qt.rgba(column.gold.r, column.gold.g, column.gold.b, 0.95)
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Item { visible: actorsText.visible; width: 1; height: 4 }
    Text {
        id: actorsText
        objectName: "imdbActors"
        visible: text.length > 0
        width: column.width
        text: column.card.actors ?? ""
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: "#1c1c1e"
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Item { visible: plotText.visible; width: 1; height: 4 }
    Text {
        id: plotText
        objectName: "imdbPlot"
        visible: text.length > 0
        width: column.width
        text: column.card.plot ?? ""
        textFormat: Text.PlainText
        font.pixelSize: 11
        color: "#8e8e93"
        wrapMode: Text.Wrap
        maximumLineCount: column.card.plotLines ?? 3
        elide: Text.ElideRight
    }
}
