pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The composer's media bank panel: its title over a box 88 high holding the
// loader, Retry, the empty note or the strip of items; a tap sends the item.
Rectangle {
    id: root
    required property MediaBankPickerModel model

    objectName: "mediaBankPicker"
    implicitHeight: column.implicitHeight + 20
    color: Theme.surfaceContainerLow

    Column {
        id: column
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8
        Text {
            objectName: "mediaBankPickerTitle"
            textFormat: Text.PlainText
            text: root.model.title
            color: Theme.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallSize
            font.weight: Font.Bold
        }
        Item {
            width: parent.width
            height: 88
            AppLoader {
                anchors.verticalCenter: parent.verticalCenter
                size: 24
                visible: root.model.phase === MediaBankPickerModel.Loading
            }
            AppButton {
                objectName: "mediaBankPickerRetry"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.model.phase === MediaBankPickerModel.Failed
                kind: "text"
                text: root.model.retryText
                onClicked: root.model.retry()
            }
            Text {
                objectName: "mediaBankPickerEmpty"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.model.phase === MediaBankPickerModel.Empty
                textFormat: Text.PlainText
                text: root.model.emptyText
                color: Theme.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: Theme.bodySize
            }
            ListView {
                objectName: "mediaBankStrip"
                anchors.fill: parent
                visible: root.model.phase === MediaBankPickerModel.Items
                orientation: ListView.Horizontal
                spacing: 4
                clip: true
                model: root.model.items
                delegate: MediaBankPickerThumb {
                    required property string itemId
                    required property string type
                    required property string thumb
                    objectName: "bankThumb_" + itemId
                    width: 88
                    height: 88
                    reference: thumb
                    video: type === "video"
                    onTapped: root.model.pick(itemId)
                }
            }
        }
    }
}
