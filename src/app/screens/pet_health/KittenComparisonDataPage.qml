pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// One period of the weight-versus-activity table: a white card with the
// period and its number of days, the column titles, then the days under
// their month and age headers; the empty view when the period has none.
Item {
    id: page
    property string label
    property int count
    property KittenComparisonTableModel table
    property color accent: "#F97316"
    property var texts: ({})

    objectName: "kittenComparisonDataPage"

    Column {
        objectName: "kittenComparisonDataEmpty"
        visible: page.count === 0
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        CatIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 96
            color: "#E0E0E0"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: page.texts.empty
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: "#424242"
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: page.label
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: "#9E9E9E"
        }
    }

    Flickable {
        objectName: "kittenComparisonDataFlick"
        visible: page.count > 0
        anchors.fill: parent
        contentHeight: card.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        KelvixSurfaceCard {
            id: card
            objectName: "kittenComparisonDataCard"
            x: 16
            y: 4
            width: page.width - 32
            spacing: 0

            Item {
                width: parent.width
                height: 36
                AppIcon {
                    id: tableIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "table_rows"
                    size: 18
                    color: page.accent
                }
                Text {
                    anchors { left: tableIcon.right; leftMargin: 8; right: countText.left; verticalCenter: parent.verticalCenter }
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: page.label
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Bold
                    color: "#212121"
                }
                Text {
                    id: countText
                    objectName: "kittenComparisonDataCount"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    textFormat: Text.PlainText
                    text: page.count
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: "#9E9E9E"
                }
            }
            Rectangle { width: parent.width; height: 1; color: "#EEEEEE" }
            KittenComparisonTableHeader {
                width: parent.width
                accent: page.accent
                texts: page.texts
            }
            Repeater {
                model: page.table
                delegate: KittenComparisonTableLine {
                    width: card.width - 32
                    accent: page.accent
                }
            }
        }
    }
}
