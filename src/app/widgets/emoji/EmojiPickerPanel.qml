pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// The composer's animated-emoji panel: recent emoji and the six pack
// sections as grids of still thumbnails. A tap hands the emoji to the model's
// pick action; the panel stays open.
Rectangle {
    id: panel

    required property EmojiPickerModel model

    implicitHeight: 300
    height: 300
    color: Theme.surface

    Binding {
        target: panel.model
        property: "gridWidth"
        value: Math.max(0, list.width - 24)
    }

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.outlineVariant
        z: 1
    }

    AppLoader {
        objectName: "emojiPickerLoader"
        anchors.centerIn: parent
        size: 22
        visible: panel.model.status === EmojiPickerModel.Loading
    }

    Text {
        textFormat: Text.PlainText
        objectName: "emojiPickerError"
        anchors.centerIn: parent
        visible: panel.model.status === EmojiPickerModel.Failed
        text: panel.model.errorText
        color: Theme.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
    }

    ListView {
        id: list
        objectName: "emojiPickerList"
        anchors.fill: parent
        anchors.topMargin: 1
        visible: panel.model.status === EmojiPickerModel.Loaded
        clip: true
        // Scrolls (and overshoots) even when everything fits.
        boundsBehavior: Flickable.DragAndOvershootBounds
        bottomMargin: 8
        model: panel.model.rows

        delegate: Item {
            id: row
            required property int kind
            required property string text
            required property var cells

            width: ListView.view.width
            height: kind === PickerRowsModel.Heading ? 34 : 46

            Text {
                textFormat: Text.PlainText
                objectName: "emojiPickerHeading"
                visible: row.kind === PickerRowsModel.Heading
                x: 14
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                text: row.text
                color: Theme.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }

            Row {
                x: 12
                spacing: 2
                visible: row.kind === PickerRowsModel.Cells
                Repeater {
                    model: row.kind === PickerRowsModel.Cells ? row.cells : []
                    delegate: Item {
                        id: cell
                        required property var modelData
                        objectName: "emojiCell_" + modelData.packId + "_" + modelData.id
                        width: 44
                        height: 44

                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: Theme.onSurface
                            opacity: tap.pressed ? 0.12 : (tap.containsMouse ? 0.06 : 0)
                        }
                        EmojiDrawerThumb {
                            objectName: "emojiCellThumb"
                            anchors.centerIn: parent
                            size: 44
                            animation: cell.modelData.animation
                            still: cell.modelData.still
                        }
                        MouseArea {
                            id: tap
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: panel.model.pick(cell.modelData.packId, cell.modelData.id,
                                                        cell.modelData.label)
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: cell.modelData.label
                    }
                }
            }
        }
    }
}
