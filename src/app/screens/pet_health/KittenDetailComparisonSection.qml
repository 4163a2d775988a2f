pragma ComponentBehavior: Bound
import QtQuick
import Quillo

// Weight against activity over the past two and five months: pages that
// change only through the chevrons and dots, and the button that opens the
// comparison's data screen on the shown page.
KelvixSectionCard {
    id: root
    required property KittenHealthDetailScreenModel model
    readonly property var pages: root.model.comparisonPages
    readonly property var texts: root.model.texts

    objectName: "kittenDetailComparison"
    title: root.texts.comparison
    subtitle: root.pages.length > pager.page ? root.pages[pager.page].label : ""
    iconName: "chart_line"
    iconColor: "#F97316"

    // The pages hold the comparison chart of their period once it is built;
    // until then the period shows as the subtitle only.
    KelvixPager {
        id: pager
        objectName: "kittenDetailComparisonPager"
        width: parent.width
        height: 1
        draggable: false
        model: root.pages
        delegate: Item {
            width: pager.width
            height: pager.height
        }
    }
    KelvixPagerDots {
        anchors.horizontalCenter: parent.horizontalCenter
        count: root.pages.length
        current: pager.page
        accent: "#F97316"
        previousTooltip: root.texts.pastTwoMonths
        nextTooltip: root.texts.pastFiveMonths
        onPageRequested: (page) => pager.goToPage(page)
    }
    AppButton {
        objectName: "kittenDetailComparisonData"
        anchors.horizontalCenter: parent.horizontalCenter
        kind: "outlined"
        accent: "#F97316"
        iconName: "open_in_new"
        text: root.texts.showData
        onClicked: root.model.openComparisonData(pager.page)
    }
}
