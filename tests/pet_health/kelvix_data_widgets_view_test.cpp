// The data screens' period switch and summary card offscreen: the chosen
// segment tinted and every tap reported, also out of range; the card's
// figures in equal shares with a rule between neighbours, with and without
// a header, and the figures in a dark shade of the accent.
#include "view_fixture.h"

#include <gtest/gtest.h>

namespace {

// Loads small QML pages from text into the fixture's view, finds their items by objectName and
// checks colours, positions and recorded taps. Each page must load before an item can be looked
// up, so the tests assert that first. The selector page only appends tapped indexes to its taps
// list and leaves the selected property alone, which means the tint changes when a test sets that
// property, not through a click.
const QByteArray kSelectorPage = R"(import QtQuick
import Quillo
Rectangle {
    id: page
    property var labels: ["This month", "This year"]
    property int selected: 1
    property var taps: []
    color: "white"
    KelvixPeriodSelector {
        x: 16; y: 16
        width: page.width - 32
        labels: page.labels
        selected: page.selected
        accent: "#F38FB6"
        onSegmentTapped: index => page.taps = page.taps.concat([index])
    }
})";

// One card has three figures and no header, the other a header and a single figure with an almost
// white accent, so both layouts and the darkening can be checked on one loaded page.
const QByteArray kCardPage = R"(import QtQuick
import Quillo
Rectangle {
    id: page
    property bool withHeader: false
    color: "white"
    Column {
        x: 16; y: 16
        width: page.width - 32
        spacing: 16
        KelvixDataSummaryCard {
            objectName: "plainCard"
            width: parent.width
            accent: "#6FB1F0"
            KelvixDataSummaryStat { objectName: "statA"; icon: "expand_more"; label: "Total"; value: "12.4 km"; accent: "#6FB1F0" }
            KelvixDataSummaryStat { objectName: "statB"; icon: "expand_more"; label: "Average"; value: "1.8 km"; accent: "#6FB1F0" }
            KelvixDataSummaryStat { objectName: "statC"; icon: "expand_more"; label: "Days"; value: "7"; accent: "#6FB1F0" }
        }
        KelvixDataSummaryCard {
            objectName: "headedCard"
            width: parent.width
            accent: "#FCE7F3"
            header: Text { objectName: "cardHeader"; text: "May 2024"; font.pixelSize: 15; font.bold: true }
            KelvixDataSummaryStat { objectName: "lightStat"; icon: "expand_more"; label: "Last"; value: "3250 g"; accent: "#FCE7F3" }
        }
    }
})";

// The colour is read by property name because the segment is a QML type without a C++ class here;
// the item must not be null.
QColor segmentColour(QQuickItem* segment) {
    return segment->property("color").value<QColor>();
}

// Walks the visual tree through childItems, not QObject ownership, starting with the given item
// itself. Hidden items are counted too, as visibility is not looked at.
QList<QQuickItem*> separatorsIn(QQuickItem* from) {
    QList<QQuickItem*> found;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        if (at->objectName() == QLatin1String("kelvixSummarySeparator")) found << at;
        for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(from);
    return found;
}

}  // namespace

class KelvixDataWidgetsTest : public ViewTest {};

TEST_F(KelvixDataWidgetsTest, TheChosenSegmentIsTintedAndEveryTapIsReported) {
    view->resize(420, 120);
    ASSERT_TRUE(showText(kSelectorPage));
    QQuickItem* left = item("kelvixPeriodSegment0");
    QQuickItem* right = item("kelvixPeriodSegment1");
    // Stops the test here if a segment is missing, since both pointers are used right below.
    ASSERT_TRUE(left && right);
    EXPECT_EQ(segmentColour(left).alpha(), 0);
    EXPECT_GT(segmentColour(right).alpha(), 0);
    EXPECT_NEAR(left->width(), right->width(), 0.5);
    grab(QStringLiteral("kelvix_period_selector.png"));

    click(QStringLiteral("kelvixPeriodSegment0"));
    // This segment is already the chosen one, and tapping it must still be reported.
    click(QStringLiteral("kelvixPeriodSegment1"));
    // The key goes to the item with active focus, so the focus has to move before Space is sent.
    right->forceActiveFocus();
    QTest::keyClick(view.get(), Qt::Key_Space);
    // Click on 0, click on 1 and Space on 1, in that order.
    EXPECT_EQ(root->property("taps").toList(), (QVariantList{0, 1, 1}));

    // Outside the labels: nothing tinted, taps still report their segment.
    root->setProperty("selected", 5);
    EXPECT_EQ(segmentColour(left).alpha(), 0);
    EXPECT_EQ(segmentColour(right).alpha(), 0);
    click(QStringLiteral("kelvixPeriodSegment0"));
    EXPECT_EQ(root->property("taps").toList(), (QVariantList{0, 1, 1, 0}));
}

TEST_F(KelvixDataWidgetsTest, FiguresShareTheRowWithARuleBetweenNeighbours) {
    view->resize(420, 420);
    ASSERT_TRUE(showText(kCardPage));
    settle(50);
    QQuickItem* plain = item("plainCard");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(separatorsIn(plain).size(), 2);
    // A single figure has no neighbour, hence no rule, while three figures have two.
    EXPECT_EQ(separatorsIn(item("headedCard")).size(), 0);

    const double a = item("statA")->width();
    // Keeps the equal-width checks below from passing on figures that have collapsed to nothing.
    EXPECT_GT(a, 100);
    EXPECT_NEAR(item("statB")->width(), a, 1);
    EXPECT_NEAR(item("statC")->width(), a, 1);
    // Each rule stands on the border of two shares.
    for (QQuickItem* rule : separatorsIn(plain)) {
        // Rule and figures are mapped into the card's coordinates, so they can be compared
        // whatever their direct parents are. The left edges of the second and third figure are the
        // two inner borders.
        const double x = rule->mapToItem(plain, QPointF()).x();
        const double b = item("statB")->mapToItem(plain, QPointF()).x();
        const double c = item("statC")->mapToItem(plain, QPointF()).x();
        EXPECT_TRUE(std::abs(x - b) <= 1 || std::abs(x - c) <= 1) << x;
    }

    // Without a header the figures start at the card's top padding; with one
    // they sit under it.
    const double plainTop = item("statA")->mapToItem(plain, QPointF()).y();
    EXPECT_NEAR(plainTop, 16, 1);
    QQuickItem* headed = item("headedCard");
    // The bottom left corner of the header text in card coordinates; the figure is expected 12
    // below it.
    const double headerBottom =
        item("cardHeader")->mapToItem(headed, QPointF(0, item("cardHeader")->height())).y();
    EXPECT_NEAR(item("lightStat")->mapToItem(headed, QPointF()).y(), headerBottom + 12, 1);

    // A very light accent still gives a dark figure.
    QQuickItem* lightValue = nullptr;
    // Searches below the one figure instead of the whole page, since the other figures have value
    // items as well.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        if (at->objectName() == QLatin1String("kelvixSummaryStatValue")) lightValue = at;
        for (QQuickItem* child : at->childItems()) walk(child);
    };
    walk(item("lightStat"));
    ASSERT_NE(lightValue, nullptr);
    // The accent #FCE7F3 has a lightness of about 0.95, so 0.32 can only come from the darkening.
    EXPECT_NEAR(lightValue->property("color").value<QColor>().lightnessF(), 0.32, 0.01);
    grab(QStringLiteral("kelvix_summary_card.png"));
}
