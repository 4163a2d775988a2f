import QtQuick
import QtQuick.Controls.Basic
import Quillo

// The empty home: the header, the people strip, and the cards column resting
// on the bottom edge (a tall column scrolls).
Item {
    id: root
    required property HomeScreenModel home

    objectName: "desktopEmptyHome"

    HomeHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        tab: root.home.tab
    }
    PeopleStrip {
        id: people
        anchors { left: parent.left; right: parent.right; top: header.bottom }
        home: root.home
    }
    Flickable {
        id: scroller
        objectName: "homeCardsScroller"
        anchors { left: parent.left; right: parent.right; top: people.bottom; bottom: parent.bottom }
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, cards.implicitHeight + 67)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        HomeCardsColumn {
            id: cards
            width: scroller.width
            y: scroller.contentHeight - 67 - implicitHeight
            home: root.home
        }
    }
}
