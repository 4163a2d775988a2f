import QtQuick
import QtQuick.Layouts
import Quillo

// One figure of a data screen's summary card: its symbol, the figure in a
// dark shade of the accent and its label, centred in an equal share of the
// card's row.
Item {
    id: stat

    property string icon
    property string label
    property string value
    property color accent: "#6FB1F0"

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 0

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: stat.icon
            size: 18
            color: stat.accent
        }
        Item { width: 1; height: 6 }
        Text {
            objectName: "kelvixSummaryStatValue"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: stat.value
            color: KelvixHealthStyle.dataStatValueColor(stat.accent)
            font.pixelSize: 22
            font.weight: Font.ExtraBold
        }
        Item { width: 1; height: 2 }
        Text {
            objectName: "kelvixSummaryStatLabel"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: stat.label
            color: "#757575"
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
    }
}
