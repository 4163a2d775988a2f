pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quillo

// One checklist: its name, a progress header, the entries (tap ticks, a swipe
// to the left removes) and the add row. Every change saves by itself.
Rectangle {
    id: root
    required property JournalChecklistEditorScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property color teal: "#5CCBB4"

    objectName: "journalChecklistEditor"
    color: "#FBFAFF"

    function add() {
        if (root.model.addItem(addField.text))
            addField.text = "";
        addField.forceActiveFocus();
    }

    JournalEditorBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        backText: root.texts.back
        onBackClicked: if (root.navigator) root.navigator.popAppRoute()

        Rectangle {
            id: badge
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            width: 30
            height: 30
            radius: 9
            color: Qt.rgba(0.36, 0.8, 0.71, 0.18)
            AppIcon { anchors.centerIn: parent; name: "checklist"; size: 18; color: root.teal }
        }
        TextField {
            id: nameField
            objectName: "checklistNameField"
            anchors { left: badge.right; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
            text: root.model.title
            placeholderText: root.texts.nameHint
            font.family: Theme.fontFamily
            font.pixelSize: 19
            font.weight: Font.DemiBold
            background: null
            onTextEdited: root.model.title = nameField.text
        }
        actions: [
            AppIconButton {
                objectName: "checklistMenu"
                iconName: "more_vert"
                tooltip: root.texts.menu
                onClicked: root.model.showMenu(root, root.width / 2, root.height / 2)
            }
        ]
    }

    Column {
        id: progress
        objectName: "checklistProgress"
        visible: root.model.total > 0
        anchors { left: parent.left; right: parent.right; top: bar.bottom; margins: 16 }
        spacing: 8
        Item {
            width: parent.width
            height: 26
            Rectangle {
                width: progressText.implicitWidth + 20
                height: 26
                radius: 13
                color: Qt.rgba(0.36, 0.8, 0.71, 0.18)
                Text {
                    id: progressText
                    objectName: "checklistProgressText"
                    anchors.centerIn: parent
                    text: root.model.progress
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: "#3BA894"
                }
            }
            Text {
                objectName: "checklistAllDone"
                visible: root.model.total > 0 && root.model.checkedCount === root.model.total
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                text: root.texts.allDone
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Bold
                color: "#3BA894"
            }
        }
        Rectangle {
            width: parent.width
            height: 6
            radius: 3
            color: Qt.rgba(0.36, 0.8, 0.71, 0.18)
            Rectangle {
                width: root.model.total > 0 ? parent.width * root.model.checkedCount / root.model.total : 0
                height: 6
                radius: 3
                color: root.teal
                Behavior on width { NumberAnimation { duration: 220 } }
            }
        }
    }

    JournalEmptyState {
        anchors.centerIn: entries
        width: entries.width - 32
        visible: root.model.total === 0
        iconName: "checklist"
        accent: root.teal
        text: root.texts.noItems
    }

    ListView {
        id: entries
        objectName: "checklistEntries"
        anchors { left: parent.left; right: parent.right; top: progress.visible ? progress.bottom : bar.bottom; bottom: addRow.top; topMargin: 12 }
        leftMargin: 16
        rightMargin: 16
        bottomMargin: 12
        spacing: 8
        clip: true
        model: root.model.entries
        delegate: SwipeDelegate {
            id: entry
            required property var modelData
            required property int index
            objectName: "checklistEntry_" + entry.index
            width: entries.width - 32
            height: 52
            padding: 0
            Accessible.role: Accessible.CheckBox
            Accessible.checked: entry.modelData.checked
            Accessible.name: entry.modelData.text
            background: Rectangle {
                radius: 14
                color: entry.modelData.checked ? Qt.rgba(0.36, 0.8, 0.71, 0.12) : "white"
                border.color: Qt.rgba(0, 0, 0, 0.05)
                Behavior on color { ColorAnimation { duration: 220 } }
            }
            contentItem: Item {
                Rectangle {
                    anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                    width: 22
                    height: 22
                    radius: 6
                    color: entry.modelData.checked ? root.teal : "transparent"
                    border.color: entry.modelData.checked ? root.teal : Theme.outline
                    border.width: 1.5
                    Behavior on color { ColorAnimation { duration: 220 } }
                    AppIcon {
                        anchors.centerIn: parent
                        visible: entry.modelData.checked
                        name: "check"
                        size: 16
                        color: "white"
                    }
                }
                Text {
                    objectName: "checklistEntryText"
                    // After the 22 px box at 14 px, with 12 px between.
                    anchors { left: parent.left; leftMargin: 48; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                    text: entry.modelData.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.strikeout: entry.modelData.checked
                    color: entry.modelData.checked ? Theme.muted : Theme.onSurface
                }
            }
            swipe.right: Rectangle {
                width: entry.width
                height: entry.height
                radius: 14
                color: "#E05252"
                AppIcon {
                    anchors { right: parent.right; rightMargin: 18; verticalCenter: parent.verticalCenter }
                    name: "delete_outline"
                    size: 22
                    color: "white"
                }
            }
            swipe.onCompleted: root.model.removeItem(entry.index)
            onClicked: root.model.toggle(entry.index)
        }
    }

    Rectangle {
        id: addRow
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 72
        color: "white"
        Rectangle { anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 1
            color: Theme.divider
        }
        AppIcon {
            id: addIcon
            anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
            name: "add"
            size: 22
            color: root.teal
        }
        TextField {
            id: addField
            objectName: "checklistAddField"
            anchors { left: addIcon.right; leftMargin: 8; right: addButton.left; rightMargin: 10; verticalCenter: parent.verticalCenter }
            placeholderText: root.texts.addHint
            font.family: Theme.fontFamily
            font.pixelSize: 15
            background: null
            onAccepted: root.add()
        }
        Rectangle {
            id: addButton
            objectName: "checklistAddButton"
            anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
            width: 44
            height: 44
            radius: 12
            color: root.teal
            Accessible.role: Accessible.Button
            Accessible.name: root.texts.add
            AppIcon { anchors.centerIn: parent; name: "add"; size: 24; color: "white" }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.add()
            }
        }
    }
}
