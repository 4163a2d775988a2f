pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// One run of the persona: status dot and label, time, duration and trigger;
// a tap unfolds its details, raw and sent replies and phases.
Rectangle {
    id: root
    // See nivoraLogCard(): {label, color, subtitle, concurrent, rows, raw, hasSent, sent, phases}
    property var log: ({})
    property var texts: ({})
    property bool expanded: false

    objectName: "nivoraLogCard"
    implicitHeight: column.implicitHeight + 24
    color: "white"
    radius: 14
    border.width: 1
    border.color: "#EDEAF6"

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.expanded = !root.expanded
    }

    Column {
        id: column
        x: 14
        y: 12
        width: root.width - 28
        spacing: 8
        Row {
            spacing: 10
            width: column.width
            Rectangle {
                y: 5
                width: 10
                height: 10
                radius: 5
                color: root.log.color || "#8E8E93"
            }
            Column {
                width: column.width - 20 - 20
                Text {
                    textFormat: Text.PlainText
                    objectName: "nivoraLogLabel"
                    width: parent.width
                    text: root.log.label || ""
                    color: Theme.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "nivoraLogSubtitle"
                    width: parent.width
                    text: root.log.subtitle || ""
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
            AppIcon {
                name: root.expanded ? "expand_less" : "expand_more"
                size: 20
                color: Theme.onSurfaceVariant
            }
        }
        Column {
            width: column.width
            spacing: 8
            visible: root.expanded
            Rectangle {
                visible: root.log.concurrent === true
                width: warn.implicitWidth + 16
                height: warn.implicitHeight + 8
                radius: 8
                color: Qt.rgba(1, 0.584, 0, 0.15)
                Text {
                    id: warn
                    textFormat: Text.PlainText
                    objectName: "nivoraLogConcurrent"
                    anchors.centerIn: parent
                    text: root.texts.concurrent || ""
                    color: "#B86E00"
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
            Repeater {
                model: root.log.rows || []
                delegate: Text {
                    required property var modelData
                    textFormat: Text.PlainText
                    objectName: "nivoraLogRow"
                    width: column.width
                    wrapMode: Text.Wrap
                    text: modelData.label + ": " + modelData.value
                    color: modelData.error ? "#D32F2F" : "#3C3C43"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
            NivoraLogBlock {
                width: column.width
                visible: (root.log.raw || "").length > 0
                label: root.texts.raw || ""
                text: root.log.raw || ""
            }
            NivoraLogBlock {
                objectName: "nivoraLogSent"
                width: column.width
                visible: root.log.hasSent === true
                label: root.texts.sent || ""
                text: root.log.sent || ""
            }
            Text {
                textFormat: Text.PlainText
                visible: (root.log.phases || []).length > 0
                text: root.texts.phases || ""
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Repeater {
                model: root.log.phases || []
                delegate: Text {
                    required property string modelData
                    textFormat: Text.PlainText
                    objectName: "nivoraLogPhase"
                    width: column.width
                    wrapMode: Text.WrapAnywhere
                    text: modelData
                    color: "#3C3C43"
                    font.family: "monospace"
                    font.pixelSize: 11
                }
            }
        }
    }
}
