import QtQuick
import Quillo

// One vital in a line: the kind's symbol and the value in its status colour.
// With keepHeight an empty value still takes the line's height, so columns
// side by side line up.
Item {
    id: line

    property string icon
    property color iconColor: "#DC2626"
    property string valueText
    property color color: "#757575"
    property real fontSize: 10
    property real symbolSize: 11
    property int fontWeight: Font.DemiBold
    property bool keepHeight: true
    property bool alignEnd: false

    readonly property bool empty: valueText.length === 0

    implicitWidth: empty ? 0 : row.implicitWidth
    implicitHeight: empty && !keepHeight ? 0 : Math.round(fontSize * 1.2)
    visible: !empty || keepHeight

    Row {
        id: row
        visible: !line.empty
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: line.alignEnd ? undefined : parent.left
        anchors.right: line.alignEnd ? parent.right : undefined
        width: Math.min(implicitWidth, line.width)
        spacing: 2
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: line.icon
            size: line.symbolSize
            color: line.iconColor
        }
        Text {
            objectName: "kittenVitalLineText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, line.width - line.symbolSize - row.spacing)
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            horizontalAlignment: line.alignEnd ? Text.AlignRight : Text.AlignLeft
            lineHeight: 1.1
            text: line.valueText
            color: line.color
            font.pixelSize: line.fontSize
            font.weight: line.fontWeight
        }
    }
}
