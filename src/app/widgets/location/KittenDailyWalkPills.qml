pragma ComponentBehavior: Bound
import QtQuick

// Today's walk, one pill per cat in name order, all the same width so that
// the distances line up; the columns are measured in C++.
Column {
    id: root
    // kittenWalkPillsVariant: {pillWidth, nameWidth, distanceWidth, pills}
    property var layout: ({ pills: [] })

    padding: 8
    spacing: 4
    visible: root.layout.pills.length > 0

    Repeater {
        model: root.layout.pills
        delegate: Rectangle {
            id: pill
            required property var modelData
            objectName: "kittenWalkPill"
            width: root.layout.pillWidth
            height: label.implicitHeight + 10
            radius: 16
            color: "transparent"

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: pill.modelData.background
                opacity: 0.92
            }
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "transparent"
                border.color: pill.modelData.text
                border.width: 1
                opacity: 0.28
            }

            Text {
                id: label
                objectName: "kittenWalkPillName"
                x: 11
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(root.layout.nameWidth, pill.width - 22)
                clip: true
                textFormat: Text.PlainText
                text: pill.modelData.name
                color: pill.modelData.text
                font.pointSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "kittenWalkPillDistance"
                x: pill.width - 11 - width
                anchors.verticalCenter: parent.verticalCenter
                width: root.layout.distanceWidth
                clip: true
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                text: pill.modelData.distance
                color: pill.modelData.text
                font.pointSize: 12
                font.weight: Font.DemiBold
            }
        }
    }
}
