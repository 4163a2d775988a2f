import QtQuick
import Quillo

// Edited badge, time, web-search badge and receipt ticks at the end of a
// message; empty (zero size) when neither the time nor an edit shows.
Item {
    id: root

    // A MessageMetaRowModel, or a row's meta map with the same keys.
    required property var model

    visible: !model.empty
    implicitWidth: model.empty ? 0 : row.implicitWidth
    implicitHeight: model.empty ? 0 : row.implicitHeight

    Row {
        id: row

        anchors.verticalCenter: parent.verticalCenter

        MetaRowBadge {
            objectName: "metaEditedBadge"
            visible: root.model.edited
            icon: "edit_outline"
            text: root.model.editedText
            colour: root.model.rowColour
            fontSize: 9
            fontWeight: Font.DemiBold
        }

        Item {
            width: 4
            height: 1
            visible: root.model.edited && root.model.showTime
        }

        Text {
            textFormat: Text.PlainText
            objectName: "metaTime"
            visible: root.model.showTime
            anchors.verticalCenter: parent.verticalCenter
            text: root.model.timeText
            color: root.model.rowColour
            font.pixelSize: 10
            lineHeight: 1.0
            // Over an image or a map the white text needs a shadow to stay legible.
            style: root.model.overMedia ? Text.Raised : Text.Normal
            styleColor: Qt.rgba(0, 0, 0, 0.45)
        }

        Item {
            width: 6
            height: 1
            visible: root.model.webSearch
        }

        MetaRowBadge {
            objectName: "metaWebSearchBadge"
            visible: root.model.webSearch
            icon: "travel_explore"
            text: root.model.webSearchText
            colour: root.model.rowColour
            fontSize: 10
        }

        Item {
            width: 4
            height: 1
            visible: root.model.receiptState >= 0
        }

        VantroReceiptIcon {
            objectName: "metaReceipt"
            visible: root.model.receiptState >= 0
            anchors.verticalCenter: parent.verticalCenter
            width: implicitWidth
            height: implicitHeight
            receiptState: Math.max(0, root.model.receiptState)
            light: root.model.lightTicks
        }
    }
}
