import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One result category: a white card with its title and parameter count over
// the results table, followed by the gap to the next card. Narrower than the
// table's 640 px the table keeps that width and scrolls sideways.
Item {
    id: root
    required property string title
    required property string countText
    required property KittenBloodRowsModel rows
    property var texts: ({})

    readonly property int minimumTableWidth: 640

    objectName: "kittenBloodCategory"
    implicitHeight: card.height + 14
    height: implicitHeight

    Rectangle {
        id: card
        width: root.width
        height: content.height + 8
        radius: 14
        color: "white"
        border.width: 1
        border.color: "#EDEAF6"

        Column {
            id: content
            x: 1
            y: 1
            width: card.width - 2

            Column {
                x: 15
                width: content.width - 30
                topPadding: 14
                bottomPadding: 12
                spacing: 2
                Text {
                    objectName: "kittenBloodCategoryTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    text: root.title
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.bold: true
                    color: "#1F2937"
                }
                Text {
                    objectName: "kittenBloodCategoryCount"
                    textFormat: Text.PlainText
                    text: root.countText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: "#6B7280"
                }
            }
            Rectangle {
                width: content.width
                height: 1
                color: "#E5E7EB"
            }
            Flickable {
                id: sideways
                objectName: "kittenBloodTableScroll"
                width: content.width
                height: table.height + (bar.visible ? bar.height : 0)
                contentWidth: table.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentWidth > width
                clip: true

                KittenBloodResultsTable {
                    id: table
                    width: Math.max(sideways.width, root.minimumTableWidth)
                    rows: root.rows
                    texts: root.texts
                }

                ScrollBar.horizontal: ScrollBar {
                    id: bar
                    objectName: "kittenBloodTableBar"
                    visible: sideways.interactive
                    policy: ScrollBar.AlwaysOn
                }
            }
        }
    }
}
