pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The panel at a glance: the kitten, the date, the lab, its number, how the
// results were read, the kitten's age at the test and the result counts, in
// a row that wraps. Items come from the model with their kind.
Rectangle {
    id: root
    property var items: []
    property color accent: "#6FB1F0"

    objectName: "kittenBloodSummary"
    implicitHeight: flow.height + 32
    height: implicitHeight
    radius: 14
    color: "white"
    border.width: 1
    border.color: "#EDEAF6"

    Flow {
        id: flow
        x: 16
        y: 16
        width: root.width - 32
        // 12 px between lines; each item carries 4 more px after it, so
        // items stand 16 px apart.
        spacing: 12

        Repeater {
            model: root.items
            delegate: Item {
                id: item
                required property var modelData
                readonly property string kind: modelData.kind
                readonly property bool badge: kind === "count" || kind === "abnormal"
                readonly property bool pill: kind === "ocr"

                objectName: "kittenBloodSummaryItem"
                width: Math.min(shape.width, flow.width) + 4
                height: shape.height

                Row {
                    id: labelled
                    objectName: "kittenBloodSummaryLabel"
                    visible: !item.badge && !item.pill
                    spacing: 6
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: item.modelData.icon
                        size: 16
                        color: item.kind === "name" ? root.accent : "#6B7280"
                    }
                    Text {
                        objectName: "kittenBloodSummaryText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, flow.width - 26)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: item.modelData.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: item.kind === "name" ? Font.Bold : Font.Medium
                        color: "#1F2937"
                    }
                    HoverHandler { id: hover }
                    ToolTip.visible: hover.hovered && item.modelData.tooltip.length > 0
                    ToolTip.text: item.modelData.tooltip
                }
                Rectangle {
                    id: rounded
                    objectName: item.pill ? "kittenBloodOcrPill" : "kittenBloodCountBadge"
                    visible: item.badge || item.pill
                    width: Math.min(roundedText.implicitWidth + (item.pill ? 12 : 20), flow.width)
                    height: item.pill ? 20 : 26
                    radius: item.pill ? 6 : height / 2
                    color: item.kind === "abnormal" ? "#FEE2E2"
                                                    : (item.pill ? "#F3F4F6" : "#F5F5F5")
                    border.width: item.pill ? 1 : 0
                    border.color: "#D1D5DB"
                    Text {
                        id: roundedText
                        objectName: "kittenBloodSummaryText"
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 8)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        text: item.modelData.text
                        font.family: Theme.fontFamily
                        font.pixelSize: item.pill ? 11 : 12
                        font.weight: item.pill ? Font.Bold : Font.DemiBold
                        font.letterSpacing: item.pill ? 0.4 : 0
                        color: item.kind === "abnormal" ? "#DC2626"
                                                        : (item.pill ? "#4B5563" : "#1F2937")
                    }
                }
                readonly property Item shape: labelled.visible ? labelled : rounded
            }
        }
    }
}
