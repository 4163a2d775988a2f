pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// The people to talk to: room kept while they load, nothing when there is
// nobody (or the list failed), else "People" over a row of chips.
Item {
    id: root
    required property HomeScreenModel home
    readonly property string status: root.home.tab.peopleStatus

    objectName: "peopleStrip"
    implicitHeight: status === "loading" ? 112 : status === "shown" ? 26 + 104 : 0
    height: implicitHeight
    visible: status !== "none"

    Text {
        textFormat: Text.PlainText
        objectName: "peopleTitle"
        visible: root.status === "shown"
        x: 24
        y: 4
        text: root.home.tab.peopleTitle
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: "#374151"
    }
    ListView {
        objectName: "peopleRow"
        visible: root.status === "shown"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 104
        orientation: ListView.Horizontal
        leftMargin: 24
        rightMargin: 24
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.home.tab.people
        delegate: PersonChip {
            onTapped: (userId) => root.home.tapPerson(userId)
        }
    }
}
