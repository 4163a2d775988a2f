import QtQuick
import Quillo
// The pager makes the delegate below in its own file, and the delegate
// reaches this file's ids, which qmllint cannot follow (bound components
// may not be made outside their own file).
// qmllint disable unqualified

// Weight against activity over the past two and five months: a comparison
// chart per window on pages that change only through the chevrons and dots,
// and the button that opens the comparison's data screen on the shown page.
KelvixSectionCard {
    id: root
    required property KittenHealthDetailScreenModel model
    readonly property var pages: root.model.comparisonPages
    readonly property var texts: root.model.texts
    readonly property var chartTexts: root.model.comparisonTexts

    objectName: "kittenDetailComparison"
    title: root.texts.comparison
    subtitle: root.pages.length > pager.page ? root.pages[pager.page].label : ""
    iconName: "chart_line"
    iconColor: "#F97316"

    KelvixPager {
        id: pager
        objectName: "kittenDetailComparisonPager"
        width: parent.width
        height: 356
        draggable: false
        model: root.pages
        delegate: Item {
            id: page
            required property var modelData
            width: pager.width
            height: pager.height
            KelvixWeightActivityComparisonChart {
                objectName: "kittenDetailComparisonChart"
                width: parent.width
                visible: page.modelData.hasChart
                series: page.modelData.series
                birthDate: root.model.birthDate
                weightAxisTitle: root.chartTexts.weightAxis
                activityAxisTitle: root.chartTexts.distanceAxis
                weightLegend: root.chartTexts.weightLegend
                activityLegend: root.chartTexts.activityLegend
                ageFormat: root.chartTexts.ageFormat
            }
            Text {
                objectName: "kittenDetailComparisonEmpty"
                visible: !page.modelData.hasChart
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: page.modelData.emptyText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: "#757575"
            }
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
