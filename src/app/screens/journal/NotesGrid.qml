pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The notes as pastel cards, two or three columns by the window's width.
Item {
    id: root
    property NotesScreenModel model: null
    property real bottomPadding: 0

    JournalEmptyState {
        anchors.centerIn: parent
        width: parent.width - 48
        visible: (root.model?.notes.count ?? 0) === 0
        iconName: "menu_book"
        accent: "#D1348B"
        text: root.model?.texts.notesEmpty ?? ""
    }

    GridView {
        id: grid
        objectName: "notesGrid"
        anchors.fill: parent
        anchors.leftMargin: 14 - 6
        anchors.rightMargin: 14 - 6
        topMargin: 10 - 6
        bottomMargin: root.bottomPadding
        clip: true
        readonly property int columns: root.model?.columns ?? 2
        cellWidth: Math.floor(width / grid.columns)
        cellHeight: (grid.cellWidth - 12) / (grid.columns === 3 ? 0.88 : 1.02) + 12
        model: root.model?.notes ?? null
        reuseItems: true
        delegate: Item {
            id: cell
            required property string rowId
            required property string title
            required property string subtitle
            required property string time
            required property color colour
            required property color colourLight
            width: grid.cellWidth
            height: grid.cellHeight

            Rectangle {
                id: card
                objectName: "noteCard_" + cell.rowId
                anchors.fill: parent
                anchors.margins: 6
                radius: 18
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: cell.colourLight }
                    GradientStop { position: 1; color: cell.colour }
                }
                border.color: Qt.rgba(0, 0, 0, 0.04)
                clip: true

                AppIcon {
                    anchors { right: parent.right; bottom: parent.bottom; rightMargin: 8; bottomMargin: 8 }
                    name: "menu_book"
                    size: 54
                    color: Qt.rgba(0, 0, 0, 0.05)
                }
                Column {
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
                    spacing: 6
                    Text {
                        objectName: "noteCardTitle"
                        width: parent.width
                        text: cell.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: cell.subtitle.length > 0 ? 4 : 12
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.Bold
                        color: "#2A2238"
                    }
                    Text {
                        objectName: "noteCardSubtitle"
                        visible: cell.subtitle.length > 0
                        width: parent.width
                        text: cell.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        color: Qt.rgba(0.16, 0.13, 0.22, 0.72)
                    }
                }
                Rectangle {
                    anchors { left: parent.left; bottom: parent.bottom; leftMargin: 12; bottomMargin: 12 }
                    width: timeText.implicitWidth + 16
                    height: 22
                    radius: 11
                    color: Qt.rgba(1, 1, 1, 0.6)
                    Text {
                        id: timeText
                        objectName: "journalCardTime"
                        anchors.centerIn: parent
                        text: cell.time
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        color: Qt.rgba(0.16, 0.13, 0.22, 0.7)
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    cursorShape: Qt.PointingHandCursor
                    onClicked: (mouse) => {
                        if (mouse.button === Qt.RightButton) {
                            if (root.model?.desktopMenu ?? true)
                                root.model?.showMenu(cell.rowId, card, mouse.x, mouse.y);
                        } else
                            root.model?.openItem(cell.rowId);
                    }
                    onPressAndHold: (mouse) => root.model?.showMenu(cell.rowId, card, mouse.x, mouse.y)
                }
            }
        }
    }
}
