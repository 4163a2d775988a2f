pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Checklists or tickets as rows: a tinted icon square, title, subtitle and a
// chevron; tickets carry their group's caption on the group's first row.
Item {
    id: root
    property NotesScreenModel screen: null
    property JournalRowsModel rows: null
    property string fixedIcon
    property color fixedAccent
    property string emptyText
    property real bottomPadding: 0

    JournalEmptyState {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: (root.rows?.count ?? 0) === 0
        iconName: root.fixedIcon
        accent: root.fixedAccent
        text: root.emptyText
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        topMargin: 10
        bottomMargin: root.bottomPadding
        spacing: 10
        clip: true
        model: root.rows
        reuseItems: true
        delegate: Column {
            id: entry
            required property var model
            readonly property string rowId: entry.model.rowId
            readonly property string caption: entry.model.caption ?? ""
            readonly property string icon: entry.model.icon ?? root.fixedIcon
            readonly property color accent: entry.model.accent ?? root.fixedAccent
            width: list.width
            spacing: 6

            Text {
                objectName: "journalCaption"
                visible: entry.caption.length > 0
                leftPadding: 4
                topPadding: 4
                text: entry.caption
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Bold
                font.letterSpacing: 0.8
                color: Theme.onSurfaceVariant
            }
            Rectangle {
                id: row
                objectName: "journalRow_" + entry.rowId
                width: entry.width
                height: 68
                radius: 16
                color: rowArea.pressed ? Theme.surfaceContainerHigh : "white"
                border.color: Qt.rgba(0, 0, 0, 0.05)
                Rectangle {
                    id: iconBox
                    anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                    width: 44
                    height: 44
                    radius: 12
                    color: Qt.rgba(entry.accent.r, entry.accent.g, entry.accent.b, 0.16)
                    AppIcon { anchors.centerIn: parent; name: entry.icon; size: 22; color: entry.accent }
                }
                Column {
                    anchors { left: iconBox.right; leftMargin: 12; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    spacing: 3
                    Text {
                        objectName: "journalRowTitle"
                        width: parent.width
                        text: entry.model.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Text {
                        objectName: "journalRowSubtitle"
                        width: parent.width
                        text: entry.model.subtitle
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: Theme.onSurfaceVariant
                    }
                }
                AppIcon {
                    id: chevron
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    name: "chevron_right"
                    size: 20
                    color: Theme.onSurfaceVariant
                }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    cursorShape: Qt.PointingHandCursor
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton) {
                            if (root.screen?.desktopMenu ?? true)
                                root.screen?.showMenu(entry.rowId, row, mouse.x, mouse.y);
                        } else
                            root.screen?.openItem(entry.rowId);
                    }
                    onPressAndHold: (mouse) => root.screen?.showMenu(entry.rowId, row, mouse.x, mouse.y)
                }
            }
        }
    }
}
