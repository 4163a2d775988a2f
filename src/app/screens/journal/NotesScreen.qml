pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// "Notes and more": the journal's notes as cards, checklists and tickets as
// rows, one section at a time over the section bar, the quick-reference
// header above the notes and the add button. Embedded in the home's panel
// (it makes its own model and asks its host to close it).
Rectangle {
    id: root
    property bool embedded: true
    property bool inHomeTabs: false
    property NotesScreenModel model: null
    property AppNavigator navigator
    readonly property var texts: root.model?.texts ?? ({})
    readonly property real windowWidth: Window.window ? Window.window.width : root.width
    signal closeRequested()

    objectName: "notesScreen"
    color: "#FBFAFF"

    Component.onCompleted: {
        if (!root.model)
            root.model = App.createPageModel("NotesScreen", root, {}) as NotesScreenModel;
        if (root.model)
            root.model.windowWidth = root.windowWidth;
    }
    onWindowWidthChanged: if (root.model) root.model.windowWidth = root.windowWidth

    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.appBarBackground
        AppIconButton {
            id: back
            objectName: "notesBack"
            visible: root.embedded
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            iconName: "arrow_back"
            iconSize: 20
            tooltip: root.texts.back ?? ""
            onClicked: root.closeRequested()
        }
        Rectangle {
            id: badge
            anchors { left: back.visible ? back.right : parent.left; leftMargin: back.visible ? 8 : 20; verticalCenter: parent.verticalCenter }
            width: 32
            height: 32
            radius: 16
            gradient: Gradient {
                GradientStop { position: 0; color: "#F06BAE" }
                GradientStop { position: 1; color: "#D1348B" }
            }
            AppIcon { anchors.centerIn: parent; name: "menu_book"; size: 18; color: "white" }
        }
        Text {
            objectName: "notesTitle"
            anchors { left: badge.right; leftMargin: 10; verticalCenter: parent.verticalCenter }
            text: root.texts.title ?? ""
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: Theme.appBarForeground
        }
        AppLoader {
            objectName: "notesReloading"
            visible: root.model?.loading ?? false
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            size: 20
        }
    }

    AppLoader {
        objectName: "notesLoading"
        anchors.centerIn: parent
        visible: (root.model?.loading ?? true) && !(root.model?.hasData ?? false)
        size: 36
    }
    Text {
        objectName: "notesFailed"
        anchors.centerIn: parent
        visible: root.model?.failed ?? false
        text: root.texts.retry ?? ""
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: 15
        color: Theme.onSurfaceVariant
    }

    Item {
        id: content
        visible: root.model?.hasData ?? false
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: sectionBar.top }

        JournalQuickRefHeader {
            id: quickRef
            objectName: "notesQuickRef"
            anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 14; rightMargin: 14; topMargin: quickRef.shown ? 10 : 0 }
            shown: root.model !== null && root.model.section === 0 && (root.model.showPhone || root.model.showAddress)
            showPhone: root.model?.showPhone ?? false
            showAddress: root.model?.showAddress ?? false
            phone: root.model?.phone ?? ""
            address: root.model?.address ?? ""
            texts: root.texts
            onSaveRequested: (field, value) => root.model?.saveProfileField(field, value)
            onCopyRequested: (value) => root.model?.copyText(value)
            backdrop: root
        }

        Item {
            id: lists
            anchors { left: parent.left; right: parent.right; top: quickRef.bottom; bottom: parent.bottom }

            NotesGrid {
                anchors.fill: parent
                visible: root.model?.section === 0
                model: root.model
                bottomPadding: LayoutInsets.journalBottomScrollPadding(root.inHomeTabs)
            }
            JournalRowList {
                objectName: "checklistsList"
                anchors.fill: parent
                visible: root.model?.section === 1
                screen: root.model
                rows: root.model?.checklists ?? null
                fixedIcon: "checklist"
                fixedAccent: "#5CCBB4"
                emptyText: root.texts.checklistsEmpty ?? ""
                bottomPadding: LayoutInsets.journalBottomScrollPadding(root.inHomeTabs)
            }
            JournalRowList {
                objectName: "ticketsList"
                anchors.fill: parent
                visible: root.model?.section === 2
                screen: root.model
                rows: root.model?.tickets ?? null
                fixedIcon: "confirmation_number"
                fixedAccent: "#FF9800"
                emptyText: root.texts.ticketsEmpty ?? ""
                bottomPadding: LayoutInsets.journalBottomScrollPadding(root.inHomeTabs)
            }
        }
    }

    NotesSectionBar {
        id: sectionBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        bottomInset: LayoutInsets.journalSectionNavBottomPadding(root.inHomeTabs)
        labels: [root.texts.notes ?? "", root.texts.checklists ?? "", root.texts.tickets ?? ""]
        selected: root.model?.section ?? 0
        onPicked: (index) => { if (root.model) root.model.section = index; }
    }

    Rectangle {
        id: addButton
        objectName: "notesAdd"
        readonly property var margin: LayoutInsets.journalAddFabMargin(root.inHomeTabs)
        visible: root.model?.hasData ?? false
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: addButton.margin.right; bottomMargin: addButton.margin.bottom }
        width: 52
        height: 52
        radius: 26
        color: addArea.pressed ? "#FDEAF2" : "white"
        border.color: "#D1348B"
        border.width: 1.5
        Accessible.role: Accessible.Button
        Accessible.name: root.texts.add ?? ""
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: 26
            color: Qt.rgba(0.82, 0.2, 0.55, 0.18)
        }
        AppIcon { anchors.centerIn: parent; name: "add"; size: 26; color: "#D1348B" }
        MouseArea {
            id: addArea
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.model?.createNew()
        }
    }
}
