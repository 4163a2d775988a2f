import QtQuick
import Quillo

// One kitten on the home's weight card: photo on the outer side, then the
// name and the coloured change, and the collar vitals below; the right chip
// is the mirror of the left. While the list loads it holds a small loader.
Item {
    id: chipItem
    // {"name", "diffText", "diffColor", "photoUrl", "initial", "pastel",
    // "vitalsLines", "ageShown", "ageText"}, or null.
    property var chip: null
    property var corners: ({ topLeft: 0, topRight: 0, bottomRight: 0, bottomLeft: 0 })
    property bool mirrored: false
    property bool loading: false
    property bool shownAtAll: true

    readonly property real outerRadius: 10
    readonly property real innerRadius: 2.5

    objectName: chipItem.mirrored ? "kittenWeightDiffChipRight" : "kittenWeightDiffChipLeft"
    visible: chipItem.shownAtAll
    implicitHeight: chipItem.loading ? 44 + 20 : block.implicitHeight + 20

    RoundedMediaPicture {
        id: shell
        anchors.fill: parent
        background: "white"
        outline: "#EDEAF6"
        topLeftRadius: chipItem.corners.topLeft
        topRightRadius: chipItem.corners.topRight
        bottomRightRadius: chipItem.corners.bottomRight
        bottomLeftRadius: chipItem.corners.bottomLeft
        // A light band across the white, kept clear of the corners.
        Rectangle {
            x: 20
            y: 1
            width: parent.width - 40
            height: parent.height - 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "white" }
                GradientStop { position: chipItem.mirrored ? 0.72 : 0.28; color: "#F3F0FF" }
                GradientStop { position: 1; color: "white" }
            }
        }
    }

    AppLoader {
        anchors.centerIn: parent
        visible: chipItem.loading
        size: 18
    }

    Item {
        id: block
        visible: !chipItem.loading && chipItem.chip !== null
        x: 14
        y: 10
        width: chipItem.width - 28
        implicitHeight: Math.max(44, texts.implicitHeight)

        RoundedMediaPicture {
            id: avatar
            objectName: "kittenWeightDiffAvatar"
            x: chipItem.mirrored ? block.width - 44 : 0
            width: 44
            height: 44
            background: chipItem.chip ? chipItem.chip.pastel : "transparent"
            decodeWidth: 88
            topLeftRadius: chipItem.mirrored ? chipItem.innerRadius : chipItem.outerRadius
            bottomLeftRadius: chipItem.mirrored ? chipItem.innerRadius : chipItem.outerRadius
            topRightRadius: chipItem.mirrored ? chipItem.outerRadius : chipItem.innerRadius
            bottomRightRadius: chipItem.mirrored ? chipItem.outerRadius : chipItem.innerRadius
            source: chipItem.chip && chipItem.chip.photoUrl !== ""
                    ? MediaImages.url(chipItem.chip.photoUrl, MediaImages.generation) : ""
            Text {
                objectName: "kittenWeightDiffInitial"
                anchors.centerIn: parent
                visible: avatar.status !== RoundedMediaPicture.Ready
                textFormat: Text.PlainText
                text: chipItem.chip ? chipItem.chip.initial : ""
                font.family: Theme.fontFamily
                font.pixelSize: 17
                font.bold: true
                color: "#5B4B9E"
            }
        }

        Column {
            id: texts
            x: chipItem.mirrored ? 0 : 44 + 8
            width: block.width - 44 - 8
            spacing: 8
            Row {
                id: headline
                width: texts.width
                layoutDirection: chipItem.mirrored ? Qt.RightToLeft : Qt.LeftToRight
                spacing: 10
                Text {
                    id: nameText
                    objectName: "kittenWeightDiffName"
                    width: Math.min(implicitWidth, headline.width - 10 - Math.min(diff.implicitWidth, headline.width / 2))
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: chipItem.chip ? chipItem.chip.name : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: "#1F2937"
                }
                Text {
                    id: diff
                    objectName: "kittenWeightDiffLabel"
                    readonly property real room: headline.width - 10 - nameText.width
                    width: room
                    textFormat: Text.PlainText
                    horizontalAlignment: chipItem.mirrored ? Text.AlignLeft : Text.AlignRight
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 6
                    wrapMode: Text.NoWrap
                    text: chipItem.chip ? chipItem.chip.diffText : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.bold: true
                    color: chipItem.chip ? chipItem.chip.diffColor : "#9CA3AF"
                }
            }
            KittenVitalsCompactColumn {
                width: texts.width
                lines: chipItem.chip ? chipItem.chip.vitalsLines : []
                alignEnd: chipItem.mirrored
            }
        }
    }

    Text {
        objectName: "kittenWeightDiffAge"
        x: 4
        y: chipItem.height - 4 - height
        visible: chipItem.chip !== null && chipItem.chip.ageShown
        textFormat: Text.PlainText
        text: chipItem.chip ? chipItem.chip.ageText : ""
        font.family: Theme.fontFamily
        font.pixelSize: 7
        font.weight: Font.Medium
        lineHeight: 1
        color: "#9E9E9E"
    }
}
