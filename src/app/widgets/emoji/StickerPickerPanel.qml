pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Quillo

// The composer's sticker panel: recently sent stickers, then every sticker of
// the server's packs in natural order. A click sends at the standard size, a
// long press opens the size sheet.
Rectangle {
    id: panel

    required property StickerPickerModel model

    implicitHeight: 300
    height: 300
    color: Theme.surface

    Binding {
        target: panel.model
        property: "windowWidth"
        value: panel.Window.width
    }

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.outlineVariant
        z: 1
    }

    AppLoader {
        objectName: "stickerPickerLoader"
        anchors.centerIn: parent
        size: 22
        visible: panel.model.mode === StickerPickerModel.Loading
    }

    Text {
        textFormat: Text.PlainText
        objectName: "stickerPickerMessage"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: panel.model.mode === StickerPickerModel.Message
        text: panel.model.centerText
        color: Theme.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
    }

    ListView {
        id: list
        objectName: "stickerPickerList"
        anchors.fill: parent
        anchors.topMargin: 1
        visible: panel.model.mode === StickerPickerModel.Scroll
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
            readonly property real cellWidth: (width - 32 - (panel.model.columns - 1) * 8)
                                              / panel.model.columns

            width: ListView.view.width
            height: kind === PickerRowsModel.Heading ? 36
                  : kind === PickerRowsModel.Message ? 64 : 92

            Text {
                textFormat: Text.PlainText
                objectName: row.kind === PickerRowsModel.Message ? "stickerPickerEmptyAll"
                                                                  : "stickerPickerHeading"
                visible: row.kind !== PickerRowsModel.Cells
                x: row.kind === PickerRowsModel.Message ? (parent.width - width) / 2 : 16
                anchors.verticalCenter: row.kind === PickerRowsModel.Message ? parent.verticalCenter
                                                                              : undefined
                anchors.bottom: row.kind === PickerRowsModel.Heading ? parent.bottom : undefined
                anchors.bottomMargin: 8
                text: row.text
                color: Theme.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: row.kind === PickerRowsModel.Message ? Theme.bodySize : 12
                font.weight: row.kind === PickerRowsModel.Message ? Font.Normal : Font.DemiBold
            }

            Row {
                x: 16
                spacing: 8
                visible: row.kind === PickerRowsModel.Cells
                Repeater {
                    model: row.kind === PickerRowsModel.Cells ? row.cells : []
                    delegate: Item {
                        id: cell
                        required property var modelData
                        objectName: "stickerCell_" + modelData.grid + "_" + modelData.index
                        width: row.cellWidth
                        height: 84

                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: Theme.onSurface
                            opacity: tap.pressed ? 0.10 : (tap.containsMouse ? 0.05 : 0)
                        }
                        StickerImage {
                            anchors.fill: parent
                            reference: cell.modelData.url
                            brokenIconSize: 28
                        }
                        MouseArea {
                            id: tap
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: panel.model.pick(cell.modelData.grid, cell.modelData.index)
                            onPressAndHold: sheet.openFor(cell.modelData.grid, cell.modelData.index,
                                                          cell.modelData.url)
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: cell.modelData.label
                    }
                }
            }
        }
    }

    StickerSizeSheet {
        id: sheet
        model: panel.model
    }
}
