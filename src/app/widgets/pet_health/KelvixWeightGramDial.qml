pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// A wheel of whole grams from `minimum` to `maximum`, opening on `initialGrams`
// (held inside the range). The value under the selection band is
// `selectedGrams`, shown large above the wheel; each 44 px of travel is one
// gram and a drag, fling or wheel turn ends on a whole row. Rows are made
// only for what the wheel shows.
Column {
    id: root
    property int initialGrams: 2500
    property int minimum: 50
    property int maximum: 15000
    property color accent: "#F38FB6"
    readonly property int selectedGrams: range.gramsAt(wheel.currentIndex)
    // Rows alive now (the wheel shows four and a part).
    property int liveRows: 0

    readonly property real rowHeight: 44

    objectName: "kelvixWeightGramDial"
    spacing: 16

    KelvixGramRangeModel {
        id: range
        minimum: root.minimum
        maximum: root.maximum
    }

    Text {
        objectName: "kelvixWeightGramValue"
        anchors.horizontalCenter: parent.horizontalCenter
        textFormat: Text.PlainText
        text: root.selectedGrams + " g"
        font.family: Theme.fontFamily
        font.pixelSize: 34
        font.weight: Font.ExtraBold
        font.letterSpacing: -0.5
        color: root.accent
    }
    Item {
        width: root.width
        height: 176
        Rectangle {
            objectName: "kelvixWeightGramBand"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: root.rowHeight
            radius: 12
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.08)
            border.width: 1
            border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.22)
        }
        ListView {
            id: wheel
            objectName: "kelvixWeightGramWheel"
            anchors.fill: parent
            clip: true
            focus: true
            model: range
            cacheBuffer: 0
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            snapMode: ListView.SnapToItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            preferredHighlightBegin: (height - root.rowHeight) / 2
            preferredHighlightEnd: (height + root.rowHeight) / 2
            highlightMoveDuration: 120
            // Keys move the current row; the wheel brings it under the band.
            onCurrentIndexChanged: if (!wheel.moving) wheel.positionViewAtIndex(wheel.currentIndex, ListView.Center)
            keyNavigationEnabled: true
            Component.onCompleted: {
                wheel.currentIndex = range.rowOf(root.initialGrams)
                wheel.positionViewAtIndex(wheel.currentIndex, ListView.Center)
            }
            delegate: Text {
                id: row
                required property int grams
                required property int index
                readonly property bool selected: row.index === wheel.currentIndex
                // Rows away from the band lean back, as on a wheel.
                readonly property real offset: (row.y - wheel.contentY + height / 2 - wheel.height / 2)
                                               / wheel.height
                objectName: "kelvixWeightGramRow"
                width: wheel.width
                height: root.rowHeight
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: row.grams
                font.family: Theme.fontFamily
                font.pixelSize: row.selected ? 22 : 17
                font.weight: row.selected ? Font.ExtraBold : Font.Medium
                color: row.selected ? root.accent : "#9E9E9E"
                opacity: 1 - Math.min(0.6, Math.abs(row.offset) * 0.9)
                transform: Scale {
                    origin.y: row.height / 2
                    yScale: 1 - Math.min(0.35, Math.abs(row.offset) * 0.5)
                }
                Component.onCompleted: root.liveRows++
                Component.onDestruction: root.liveRows--
            }
        }
    }
}
