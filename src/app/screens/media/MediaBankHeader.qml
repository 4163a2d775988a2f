import QtQuick
import Quillo

// The media bank's bar: its title with "Select" (and, embedded in the home's
// panel, back and the "Add media" pill), or while selecting the count with
// close, "Save to device" and "Delete".
Rectangle {
    id: bar
    required property MediaBankScreenModel model
    readonly property var texts: bar.model.texts
    signal backRequested()

    height: 56
    color: Theme.appBarBackground

    Row {
        objectName: "mediaBankTitleRow"
        visible: !bar.model.selecting
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                  leftMargin: bar.model.embedded ? 8 : 20; rightMargin: 12 }
        spacing: 8
        AppIconButton {
            id: back
            objectName: "mediaBankBack"
            visible: bar.model.embedded
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            iconSize: 20
            tooltip: bar.texts.back
            onClicked: bar.backRequested()
        }
        Text {
            objectName: "mediaBankTitle"
            width: parent.width - (back.visible ? back.width + parent.spacing : 0)
                   - select.width - parent.spacing - (add.visible ? add.width + parent.spacing : 0)
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: bar.texts.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.appBarForeground
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        AppIconButton {
            id: select
            objectName: "mediaBankSelect"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "checklist"
            tooltip: bar.texts.select
            onClicked: bar.model.enterSelection()
        }
        AppButton {
            id: add
            objectName: "mediaBankAdd"
            visible: bar.model.embedded
            anchors.verticalCenter: parent.verticalCenter
            kind: "tonal"
            iconName: "add"
            text: bar.texts.addMedia
            onClicked: bar.model.pickAndUpload()
        }
    }

    Row {
        objectName: "mediaBankSelectionBar"
        visible: bar.model.selecting
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
                  leftMargin: 8; rightMargin: 12 }
        spacing: 8
        AppIconButton {
            id: close
            objectName: "mediaBankSelectionClose"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 20
            tooltip: bar.texts.cancel
            onClicked: bar.model.exitSelection()
        }
        Text {
            objectName: "mediaBankSelectionTitle"
            width: parent.width - close.width - save.width - remove.width - 3 * parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: bar.model.selectionTitle
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.appBarForeground
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        AppIconButton {
            id: save
            objectName: "mediaBankSaveSelected"
            anchors.verticalCenter: parent.verticalCenter
            enabled: bar.model.selectedCount > 0
            opacity: enabled ? 1 : 0.38
            iconName: "download"
            tooltip: bar.texts.saveToDevice
            onClicked: bar.model.downloadSelected()
        }
        AppIconButton {
            id: remove
            objectName: "mediaBankDeleteSelected"
            anchors.verticalCenter: parent.verticalCenter
            enabled: bar.model.selectedCount > 0
            opacity: enabled ? 1 : 0.38
            iconName: "delete_outline"
            iconColor: "#D32F2F"
            tooltip: bar.texts["delete"]
            onClicked: bar.model.deleteSelected()
        }
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.divider
    }
}
