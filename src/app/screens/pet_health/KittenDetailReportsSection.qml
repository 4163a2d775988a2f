pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The weekly health reports, newest first: a spinner on the first load, the
// error's text, the Monday sentence when there are none.
KelvixSectionCard {
    id: root
    readonly property var sectionTexts: root.model.texts
    required property KittenHealthDetailScreenModel model
    readonly property var reports: root.model.reports

    objectName: "kittenDetailReports"
    title: root.sectionTexts.pastReports
    iconName: "auto_awesome"
    iconColor: root.model.accent

    Item {
        width: parent.width
        height: 38
        visible: root.reports.state === "loading"
        BusyIndicator {
            anchors.centerIn: parent
            width: 22
            height: 22
            running: parent.visible
        }
    }
    Text {
        objectName: "kittenDetailReportsMessage"
        width: parent.width
        visible: root.reports.state === "error" || root.reports.state === "empty"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: root.reports.message || ""
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.italic: root.reports.state === "empty"
        color: "#757575"
    }
    Repeater {
        model: root.reports.state === "list" ? root.reports.tiles : []
        Column {
            id: tile
            required property var modelData
            required property int index
            objectName: "kittenDetailReportTile"
            width: parent.width
            spacing: 4
            Rectangle {
                width: parent.width
                height: 1
                visible: tile.index > 0
                color: "#EEEEEE"
            }
            Item { width: 1; height: tile.index > 0 ? 6 : 0 }
            Text {
                objectName: "kittenDetailReportHeading"
                textFormat: Text.PlainText
                text: tile.modelData.heading
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.bold: true
                color: "#1F2937"
            }
            Text {
                textFormat: Text.PlainText
                text: tile.modelData.byline
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: "#757575"
            }
            KelvixHealthSummaryBody {
                width: parent.width
                visible: tile.modelData.hasText
                lines: tile.modelData.lines
                pixelSize: 13
                color: "#424242"
                lineHeight: 1.45
            }
            Item { width: 1; height: 6 }
        }
    }
}
