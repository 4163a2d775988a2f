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
        x: 0
        y: root.height - height
        width: root.width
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
                objectName: "connectionSheetHeader"
                leftPadding: 20
                topPadding: 10
                bottomPadding: 6
                text: root.model.texts.sheetHeader
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.bold: true
                color: Theme.onSurface
            }
            Repeater {
                model: root.model.sheetRows
                delegate: Item {
                    id: row
                    required property var modelData
                    objectName: "connectionRow_" + modelData.connectionId
                    width: sheet.width
                    height: 64
                    UserAvatar {
                        id: avatar
                        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                        user: row.modelData.person
                        radius: 22
                    }
                    Column {
                        anchors { left: avatar.right; leftMargin: 12; right: buttons.left }
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: row.modelData.displayName
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                        Text {
                            text: root.model.texts.wantsToConnect
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.smallSize
                            color: Theme.muted
                        }
                    }
                    Row {
                        id: buttons
                        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        AppIconButton {
                            objectName: "sheetSilent"
                            iconName: "visibility_off"
                            iconColor: Theme.muted
                            tooltip: root.model.texts.silentlyDecline
                            onClicked: root.model.answerFromSheet(row.modelData.connectionId, "silent")
                        }
                        AppIconButton {
                            objectName: "sheetDecline"
                            iconName: "close"
                            iconColor: Theme.onSurface
                            tooltip: root.model.texts.decline
                            onClicked: root.model.answerFromSheet(row.modelData.connectionId, "decline")
                        }
                        AppIconButton {
                            objectName: "sheetAccept"
                            iconName: "check_circle_outline"
                            iconColor: Theme.primary
                            tooltip: root.model.texts.accept
                            onClicked: root.model.answerFromSheet(row.modelData.connectionId, "accept")
                        }
                    }
                }
            }
        }
    }
}
