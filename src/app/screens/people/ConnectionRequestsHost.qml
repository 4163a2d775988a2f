pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The connection flow's dialog and the sheet of open requests, placed over
// the screen that hosts them.
Item {
    id: root
    required property ConnectionRequestsModel model

    anchors.fill: parent

    AppChoiceDialog {
        id: dialog
        objectName: "connectionDialog"
        parent: root
        title: root.model.dialogTitle
        body: root.model.dialogBody
        person: root.model.dialogOpen ? root.model.dialogPerson : null
        actions: root.model.dialogActions
        visible: root.model.dialogOpen
        onChosen: value => root.model.answer(value)
        onClosed: if (root.model.dialogOpen) root.model.answer("")
    }

    Popup {
        id: sheet
        objectName: "connectionSheet"
        parent: root
        modal: true
        visible: root.model.sheetOpen
        // Sized from the column itself: left to its implicit size the popup kept
        // only the header above the window edge and the rows fell below it.
        x: 0
        y: root.height - height
        width: root.width
        height: Math.min(root.height, sheet.contentItem ? sheet.contentItem.implicitHeight : 0)
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: root.model.closeSheet()
        background: Rectangle {
            radius: Theme.sheetRadius
            color: Theme.surface
            Rectangle {  // square lower corners
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: Theme.sheetRadius
                color: Theme.surface
            }
        }
        contentItem: Column {
            width: sheet.width
            topPadding: 10
            bottomPadding: 8
            spacing: 4
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36; height: 4; radius: 2
                color: Theme.outlineVariant
            }
            Text {
                textFormat: Text.PlainText
                objectName: "connectionSheetHeader"
                leftPadding: 20
                topPadding: 10
                bottomPadding: 6
                text: root.model.label("sheetHeader")
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: Theme.onSurface
            }
            Repeater {
                model: root.model.sheetRows
                delegate: ConnectionRequestRow {
                    width: sheet.width
                    requests: root.model
                }
            }
        }
    }
}
