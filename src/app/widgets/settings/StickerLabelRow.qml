import QtQuick
import Quillo

// One sticker with its meaning (or the prompt to add one); a tap edits it.
Item {
    id: root
    // {packId, file, url, label, labelled}
    property var sticker: ({})
    property string prompt
    signal editRequested()

    objectName: "stickerLabelRow_" + (root.sticker.file || "")
    implicitHeight: 48 + 16
    activeFocusOnTab: true
    Keys.onReturnPressed: root.editRequested()
    Keys.onSpacePressed: root.editRequested()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.primary
        opacity: tap.pressed ? 0.1 : (tap.containsMouse || root.activeFocus ? 0.05 : 0)
    }
    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.editRequested()
    }
    StickerImage {
        id: image
        x: 4
        y: 8
        width: 48
        height: 48
        reference: root.sticker.url || ""
        brokenIconSize: 28
    }
    Text {
        textFormat: Text.PlainText
        objectName: "stickerLabelText"
        anchors { left: image.right; leftMargin: 14; right: icon.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: root.sticker.labelled ? root.sticker.label : root.prompt
        elide: Text.ElideRight
        color: root.sticker.labelled ? Theme.onSurface : Theme.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: root.sticker.labelled ? 15 : 14
    }
    AppIcon {
        id: icon
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        name: root.sticker.labelled ? "edit_outline" : "add_circle_outline"
        size: 20
        color: Theme.primary
    }
}
