pragma ComponentBehavior: Bound

import QtQuick
import Quillo

// The frame of the two data screens: the app bar with back and home, the
// period selector and the pager of the periods, which follow each other: a
// tap slides the pager, a swipe moves the selector. Opens on the model's
// page. While the kitten's record loads, the loader; when it cannot be read,
// why.
Rectangle {
    id: root
    required property KelvixDataScreenModel model
    property AppNavigator navigator
    // "cat" for distances, "scale" for weigh-ins.
    property string symbol: "cat"
    // False: only `emptyText`, centred, in place of the selector and pages.
    property bool hasData: true
    readonly property var texts: root.model.texts

    color: "#FBFAFF"

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        color: "#FBFAFF"
        title: root.texts.title
        homeTooltip: root.texts.home
        navigator: root.navigator
    }

    AppLoader {
        objectName: "kittenDataLoader"
        anchors.centerIn: parent
        visible: root.model.loading
        size: 48
    }

    Text {
        objectName: "kittenDataMessage"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom
                  margins: 24 }
        visible: !root.model.loading && (root.model.message.length > 0 || !root.hasData)
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.model.message.length > 0 ? root.model.message : root.texts.empty
        font.family: Theme.fontFamily
        font.pixelSize: 15
        color: "#757575"
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: !root.model.loading && root.model.message.length === 0 && root.hasData

        KelvixPeriodSelector {
            id: selector
            objectName: "kittenDataPeriods"
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
            labels: root.model.periodLabels
            selected: root.model.page
            accent: root.model.accent
            onSegmentTapped: (index) => root.model.selectPage(index)
        }

        KelvixPager {
            id: pager
            objectName: "kittenDataPager"
            anchors { left: parent.left; right: parent.right; top: selector.bottom; topMargin: 8
                      bottom: parent.bottom }
            draggable: true
            slideDuration: 240
            model: root.model.pages
            delegate: KittenDataPeriodPage {
                required property var modelData
                width: pager.width
                height: pager.height
                page: modelData
                accent: root.model.accent
                symbol: root.symbol
                emptyText: root.texts.empty
                todayTitle: root.texts.todaysDistance ?? ""
            }
            onPageChanged: if (pager.moving) root.model.selectPage(pager.page)
            onMovementEnded: root.model.selectPage(pager.page)
            // Opening, and after a resize: straight onto the model's page.
            function holdModelPage() {
                if (pager.width <= 0 || pager.count <= root.model.page) return
                pager.forceLayout()
                pager.positionViewAtIndex(root.model.page, ListView.Beginning)
            }
            // After the view has laid out its pages, which would undo it.
            onWidthChanged: holdLater.restart()
            onCountChanged: holdLater.restart()
        }
        Timer {
            id: holdLater
            interval: 0
            onTriggered: pager.holdModelPage()
        }

        Connections {
            target: root.model
            function onPageChanged() {
                if (pager.page !== root.model.page && !pager.moving)
                    pager.goToPage(root.model.page)
            }
        }
    }
}
