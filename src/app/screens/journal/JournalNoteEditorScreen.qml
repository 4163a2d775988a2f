import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One note: read with live links, or written with autosave; no save button.
Rectangle {
    id: root
    required property JournalNoteEditorScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts

    objectName: "journalNoteEditor"
    color: "#FBFAFF"

    function openMenu() {
        root.model.showMenu(root, root.width / 2, root.height / 2);
    }

    JournalEditorBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        backText: root.texts.back
        onBackClicked: if (root.navigator) root.navigator.popAppRoute()

        Text {
            objectName: "noteViewTitle"
            visible: !root.model.editing
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            text: root.model.viewTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 19
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        TextField {
            id: titleField
            objectName: "noteTitleField"
            visible: root.model.editing
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter }
            text: root.model.title
            placeholderText: root.texts.titleHint
            font.family: Theme.fontFamily
            font.pixelSize: 19
            font.weight: Font.DemiBold
            background: null
            onTextEdited: root.model.title = titleField.text
        }

        actions: [
            AppIconButton {
                objectName: "noteEdit"
                visible: !root.model.editing
                iconName: "edit_outline"
                tooltip: root.texts.edit
                onClicked: {
                    root.model.enterEditMode();
                    bodyArea.forceActiveFocus();
                }
            },
            AppIconButton {
                objectName: "noteMenu"
                iconName: "more_vert"
                tooltip: root.texts.menu
                onClicked: root.openMenu()
            }
        ]
    }

    Flickable {
        id: reading
        objectName: "noteReading"
        visible: !root.model.editing
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        contentHeight: readColumn.implicitHeight + 32
        clip: true
        Column {
            id: readColumn
            x: 16
            y: 16
            width: reading.width - 32
            LinkifyText {
                objectName: "noteBodyText"
                visible: root.model.body.trim().length > 0
                width: parent.width
                maxWidth: parent.width
                maxLinkWidth: parent.width
                text: root.model.body
                font.family: Theme.fontFamily
                font.pixelSize: 16
                color: "#2A2238"
                linkColor: "#7C6FF0"
            }
            Text {
                objectName: "notePlaceholder"
                visible: root.model.body.trim().length === 0
                text: root.texts.bodyHint
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                color: Theme.muted
            }
        }
    }

    ScrollView {
        visible: root.model.editing
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom; margins: 16 }
        TextArea {
            id: bodyArea
            objectName: "noteBodyField"
            textFormat: TextEdit.PlainText
            text: root.model.body
            placeholderText: root.texts.bodyHint
            wrapMode: TextEdit.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 16
            background: null
            onTextChanged: if (root.model.editing && bodyArea.text !== root.model.body) root.model.body = bodyArea.text
            Component.onCompleted: if (root.model.focusBody) bodyArea.forceActiveFocus()
        }
    }
}
