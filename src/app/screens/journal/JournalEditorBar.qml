import QtQuick
import Quillo

// The top bar of the journal editors: back, the editor's own middle part and
// its actions on the right.
Rectangle {
    id: root
    property string backText
    default property alias middle: middleArea.data
    property alias actions: actionRow.data
    signal backClicked()

    height: 56
    color: Theme.appBarBackground
    AppIconButton {
        id: back
        objectName: "journalEditorBack"
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        iconName: "arrow_back"
        iconSize: 20
        tooltip: root.backText
        onClicked: root.backClicked()
    }
    Item {
        id: middleArea
        anchors { left: back.right; leftMargin: 8; right: actionRow.left; rightMargin: 8; top: parent.top; bottom: parent.bottom }
    }
    Row {
        id: actionRow
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 2
    }
}
