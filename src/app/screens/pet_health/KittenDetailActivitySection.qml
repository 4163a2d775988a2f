import QtQuick
import Quillo
// The pager makes the delegate below in its own file, and the delegate
// reaches this file's ids, which qmllint cannot follow (bound components
// may not be made outside their own file).
// qmllint disable unqualified

// Daily activity: this month's and this year's distances as a trend chart
// each, on a pager that follows mouse and touch drags, with its chevrons and
// dots; a page's data button opens the activity screen on that page.
KelvixSectionCard {
    id: root
    required property KittenHealthDetailScreenModel model
    readonly property var pages: root.model.activityPages
    readonly property var texts: root.model.texts

    objectName: "kittenDetailActivity"
    title: root.texts.dailyActivity
    subtitle: root.pages.length > pager.page ? root.pages[pager.page].label : ""
    leading: Component {
        CatIcon { size: 18; color: "#6FB1F0" }
    }

    KelvixPager {
        id: pager
        objectName: "kittenDetailActivityPager"
        width: parent.width
        height: 400
        draggable: true
        model: root.pages
        delegate: Item {
            id: page
            required property var modelData
            required property int index
            width: pager.width
            height: pager.height
            KelvixTrendChart {
                objectName: "kittenDetailActivityChart"
                width: parent.width
                visible: page.modelData.hasChart
                points: page.modelData.points
                statLines: page.modelData.statLines
                axisTitle: root.texts.distanceAxis
                dataButtonLabel: root.texts.showActivityData
                areaLabel: root.texts.areaChart
                barLabel: root.texts.barChart
                accent: root.model.accent
                opensData: true
                onShowData: root.model.openActivityData(page.index)
            }
            Text {
                objectName: "kittenDetailActivityEmpty"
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
        accent: root.model.accent
        previousTooltip: root.texts.thisMonth
        nextTooltip: root.texts.thisYear
        onPageRequested: (page) => pager.goToPage(page)
    }
}
