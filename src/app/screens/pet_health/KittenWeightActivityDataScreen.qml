import QtQuick
import Quillo
// The pager makes the delegate below in its own file, and the delegate
// reaches this file's ids, which qmllint cannot follow.
// qmllint disable unqualified

// A kitten's weigh-ins beside its daily distances and weather, the past two
// or five months a page, in the comparison orange. The pages change only
// through the period selector; the pager follows it.
Rectangle {
    id: root
    required property KittenWeightActivityDataScreenModel model
    property AppNavigator navigator
    readonly property var texts: root.model.texts
    readonly property string title: root.texts.title

    objectName: "kittenWeightActivityDataScreen"
    color: "#FBFAFF"

    DiagnosticsAppBar {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        color: "#FBFAFF"
        title: root.texts.title
        homeTooltip: root.texts.home
        navigator: root.navigator
    }

    KelvixPeriodSelector {
        id: selector
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; margins: 16 }
        labels: root.model.periodLabels
        selected: root.model.page
        accent: root.model.accent
        onSegmentTapped: (index) => {
            root.model.selectPage(index)
            pager.goToPage(index)
        }
    }

    KelvixPager {
        id: pager
        objectName: "kittenComparisonDataPager"
        anchors { left: parent.left; right: parent.right; top: selector.bottom; bottom: parent.bottom }
        anchors.topMargin: 12
        draggable: false
        model: root.model.pages
        // Opens on the page the detail showed, after the view has laid out
        // its pages (a layout pass would undo an earlier move).
        function showModelPage() {
            if (pager.width <= 0 || pager.count <= root.model.page) return
            pager.forceLayout()
            pager.positionViewAtIndex(root.model.page, ListView.Beginning)
        }
        onWidthChanged: afterLayout.restart()
        onCountChanged: afterLayout.restart()
        Timer {
            id: afterLayout
            interval: 0
            onTriggered: pager.showModelPage()
        }
        onPageChanged: root.model.selectPage(pager.page)
        delegate: KittenComparisonDataPage {
            id: period
            required property var modelData
            width: pager.width
            height: pager.height
            label: period.modelData.label
            count: period.modelData.count
            table: period.modelData.table
            accent: root.model.accent
            texts: root.texts
        }
    }
}
