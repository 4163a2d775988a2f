pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import Quillo

// The vaccinations that matter as glowing dots coloured by their state, each
// growing in after the one before; a hollow grey ring when there are none.
Row {
    id: dotsRow
    property var colors: []
    property int cardIndex: 0
    property bool entered: false

    objectName: "kittenVaccinationDots"
    spacing: 4

    Rectangle {
        objectName: "kittenVaccinationEmpty"
        visible: dotsRow.colors.length === 0
        width: 11
        height: 11
        radius: 5.5
        color: "transparent"
        border.width: 1.5
        border.color: "#BDBDBD"
    }
    Repeater {
        model: dotsRow.colors
        Item {
            id: dot
            required property color modelData
            required property int index
            objectName: "kittenVaccinationDot"
            width: 11
            height: 11
            scale: dotsRow.entered ? 1 : 0
            Behavior on scale { NumberAnimation { duration: 350 + 80 * dotsRow.cardIndex + 100 * dot.index; easing.type: Easing.OutElastic } }
            RectangularGlow {
                anchors.fill: parent
                glowRadius: 2
                cornerRadius: 3 + glowRadius
                color: Qt.rgba(dot.modelData.r, dot.modelData.g, dot.modelData.b, 0.45)
            }
            Rectangle {
                anchors.fill: parent
                radius: 3
                color: dot.modelData
            }
        }
    }
}
