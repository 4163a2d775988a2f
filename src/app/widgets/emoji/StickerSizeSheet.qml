import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Window
import Quillo

// The size sheet of the sticker panel: a preview at the chosen size and a
// slider from 80 to 240 px starting at 150. "Send" passes the slider's exact
// value; "Cancel", Escape, a tap outside or dragging the sheet down send
// nothing.
Popup {
    id: sheet

    required property StickerPickerModel model
    property string grid
    property int index: -1
    property string reference
    readonly property real chosenSize: slider.value

    function openFor(grid, index, reference) {
        sheet.grid = grid;
        sheet.index = index;
        sheet.reference = reference;
        slider.value = 150;
        open();
    }

    objectName: "stickerSizeSheet"
    parent: T.Overlay.overlay
    modal: true
    focus: true
    width: parent ? Math.min(parent.width, 560) : 560
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: Theme.surface
        radius: Theme.sheetRadius
        Rectangle {
            // Square bottom corners.
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
    }

    Column {
        width: sheet.availableWidth
        spacing: 0
        transform: Translate { y: drag.active ? Math.max(0, drag.translation.y) : 0 }

        Item {
            // The drag handle: pulled down far enough, the sheet closes.
            objectName: "stickerSheetHandle"
            width: parent.width
            height: 24
            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: 2
                color: Theme.outline
            }
            DragHandler {
                id: drag
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onActiveChanged: if (!active && translation.y > 60) sheet.close()
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "stickerSheetTitle"
            x: 20
            text: sheet.model.resizeTitle
            color: Theme.dialogTitle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.titleSize
            font.weight: Font.Bold
        }
        Item {
            objectName: "stickerSheetPreview"
            width: parent.width
            height: 248
            StickerImage {
                objectName: "stickerSheetImage"
                anchors.centerIn: parent
                width: sheet.chosenSize
                height: sheet.chosenSize
                reference: sheet.reference
                brokenIconSize: 48
                Behavior on width { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
                Behavior on height { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            }
        }
        Row {
            x: 20
            width: parent.width - 40
            height: 48
            spacing: 10
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "photo_size_small"
                size: 18
                color: Theme.onSurfaceVariant
            }
            Slider {
                id: slider
                objectName: "stickerSheetSlider"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18 - 24 - 60 - 3 * parent.spacing
                from: 80
                to: 240
                value: 150
                stepSize: 0
            }
            Text {
                textFormat: Text.PlainText
                objectName: "stickerSheetSizeLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: 60
                horizontalAlignment: Text.AlignRight
                text: Math.round(slider.value) + " px"
                color: Theme.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
            }
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "photo_size_large"
                size: 24
                color: Theme.onSurfaceVariant
            }
        }
        Row {
            x: 20
            width: parent.width - 40
            topPadding: 12
            bottomPadding: 20
            spacing: 12
            AppButton {
                objectName: "stickerSheetCancel"
                width: (parent.width - parent.spacing) / 2
                kind: "outlined"
                text: sheet.model.cancelText
                onClicked: sheet.close()
            }
            AppButton {
                objectName: "stickerSheetSend"
                width: (parent.width - parent.spacing) / 2
                kind: "filled"
                iconName: "send"
                text: sheet.model.sendText
                onClicked: {
                    const grid = sheet.grid;
                    const index = sheet.index;
                    const size = slider.value;
                    sheet.close();
                    sheet.model.sendResized(grid, index, size);
                }
            }
        }
    }
}
