// The trend chart as it is seen offscreen: pixel probes find the normal band
// between its bounds with the series over it and a reference line only where
// it shows; the pointer's reading gets its tooltip and loses it on leaving;
// a mode switch keeps the chart's state and clears the touched bar; the
// button opens the data screen or unfolds the readings; a wheel over the
// chart still scrolls the page around it.

#include "view_fixture.h"
#include "widgets/pet_health/kelvix_trend_plot.h"

#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A chart in a scrolling page, as the health screens place it.
const QByteArray kTrendPage = R"(import QtQuick
import Quillo
Rectangle {
    id: page
    property var points: []
    property var safeZoneMin: undefined
    property var safeZoneMax: undefined
    property var baselineLower: undefined
    property var baselineUpper: undefined
    property int axisUnit: KelvixTrendPlot.Automatic
    property bool opensData: false
    property int dataShown: 0
    color: "white"
    Flickable {
        objectName: "trendPage"
        anchors.fill: parent
        contentHeight: content.height + 600
        Column {
            id: content
            x: 16; y: 16
            width: page.width - 32
            KelvixTrendChart {
                width: parent.width
                points: page.points
                axisTitle: "Heart rate"
                dataButtonLabel: "Show activity data"
                areaLabel: "Area chart"
                barLabel: "Bar chart"
                lowLabel: "LOW"
                accent: "#6FB1F0"
                safeZoneMin: page.safeZoneMin
                safeZoneMax: page.safeZoneMax
                baselineLower: page.baselineLower
                baselineUpper: page.baselineUpper
                axisUnit: page.axisUnit
                opensData: page.opensData
                onShowData: page.dataShown++
            }
        }
    }
})";

// Makes readings in the form the page hands to the chart: maps with a date text, a number and
// ready-made labels. The month is fixed, so a list may hold at most 31 values.
QVariantList trendViewPoints(std::initializer_list<double> values, const QString& unit = "bpm") {
    QVariantList points;
    int day = 1;
    for (double v : values) {
        // The day is padded to two digits with a zero because the ISO form needs it: day 3 becomes
        // 2024-05-03. The label below leaves it unpadded.
        const QString date =
            QStringLiteral("2024-05-%1T12:00:00").arg(day, 2, 10, QLatin1Char('0'));
        points << QVariantMap{{"date", date},
                              {"value", v},
                              {"valueLabel", QString::number(v) + ' ' + unit},
                              {"dayLabel", QStringLiteral("May %1, 2024").arg(day)}};
        ++day;
    }
    return points;
}

// How far a pixel is from a colour, channel by channel.
int trendColourDistance(QRgb pixel, const QColor& colour) {
    // The largest difference of the three channels counts, so a tolerance of 3 means that no
    // channel is off by more than 3. Alpha is ignored.
    return std::max({std::abs(qRed(pixel) - colour.red()), std::abs(qGreen(pixel) - colour.green()),
                     std::abs(qBlue(pixel) - colour.blue())});
}

// Red has to lead both other channels by more than 60. White and greys have equal channels and
// fail, and so does the blue accent, which leaves the baseline's colour to be found.
bool trendReddish(QRgb pixel) {
    return qRed(pixel) > qGreen(pixel) + 60 && qRed(pixel) > qBlue(pixel) + 60;
}

// Loads the page and hands out the plot for the tests, which then work on its real geometry
// instead of fixed pixel positions.
class KelvixTrendChartViewTest : public ViewTest {
protected:
    KelvixTrendPlot* showChart(const QVariantMap& properties) {
        view->resize(420, 620);
        // A page that fails to load gives a null pointer, so each test checks the result before
        // using it.
        if (!showText(kTrendPage, properties)) return nullptr;
        auto* plot = qobject_cast<KelvixTrendPlot*>(item("kelvixTrendPlot"));
        // Jumps to the end of the opening animation. Pixels probed midway would not match the
        // positions that the geometry reports.
        if (plot) plot->finishAnimation();
        settle(20);
        return plot;
    }

    // A point of the plot in window pixels.
    QPoint at(KelvixTrendPlot* plot, const QPointF& local) const {
        // Rounds to whole pixels, so a probe can be half a pixel off; comparisons with positions
        // on screen allow for that.
        return plot->mapToScene(local).toPoint();
    }

    bool waitFor(const std::function<bool()>& done) {
        // Polls every 10 milliseconds for up to 5 seconds while events keep being handled, so a
        // test goes on as soon as the state is reached.
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) QTest::qWait(10);
        // Asks once more instead of reporting the timeout, so a state reached in the last moment
        // still counts.
        return done();
    }
};

}  // namespace

TEST_F(KelvixTrendChartViewTest, TheBandLiesBetweenItsBoundsWithTheSeriesOverIt) {
    KelvixTrendPlot* plot = showChart({{"points", trendViewPoints({110, 130, 120, 125})},
                                       {"safeZoneMin", 100},
                                       {"safeZoneMax", 140}});
    ASSERT_NE(plot, nullptr);
    const KelvixTrendGeometry frame = plot->geometry();
    const QImage shot = grab(QStringLiteral("kelvix_trend_band.png"));
    const QColor band(0xEB, 0xF3, 0xEB);
    const QColor accent(0x6F, 0xB1, 0xF0);
    // Halfway between two readings, where no dot covers the colour being probed.
    const double midX = (frame.x(1) + frame.x(2)) / 2;

    // Above every reading but under the upper bound: the band alone.
    const QPoint inBand = at(plot, QPointF(midX, (frame.y(140) + frame.y(131)) / 2));
    EXPECT_LE(trendColourDistance(shot.pixel(inBand), band), 3);
    // Above the band and below it (left of the first reading's fill): white.
    const QPoint above = at(plot, QPointF(midX, (frame.y(140) + frame.plot().top()) / 2));
    EXPECT_LE(trendColourDistance(shot.pixel(above), Qt::white), 3);
    // The height of 95 lies between the range's minimum of 90 and the band's lower bound of 100;
    // the probe is one pixel to the left of the plot.
    const QPoint belowBand = at(plot, QPointF(frame.plot().left() - 1, frame.y(95)));
    EXPECT_NE(trendColourDistance(shot.pixel(belowBand), band), 0);
    // Each reading's dot sits over the band in the accent.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The spot needs the value as well as the index, so this list has to match the readings
        // given to the chart above.
        const double value = QList<double>{110, 130, 120, 125}[i];
        // Looser than the band's tolerance of 3, because the dots are only a few pixels across and
        // their smoothed edges may mix into the probed pixel.
        EXPECT_LE(trendColourDistance(shot.pixel(at(plot, frame.spot(i, value))), accent), 12);
    }
    // The band's lines carry their labels, which push aside the grid label
    // next to 140.
    EXPECT_FALSE(trendReddish(shot.pixel(inBand)));
}

TEST_F(KelvixTrendChartViewTest, AReferenceLineShowsOnlyWhereItsRuleLetsIt) {
    struct Case {
        const char* name;
        QVariantList points;
        QVariant lower;
        QVariant upper;
        std::optional<double> lineAt;
    };
    // The limits are those of the scale rules: 0.9 × 3600 = 3240 for the lower baseline and 1.12 ×
    // 4900 = 5488 for the upper. One case at or inside each limit and one just past it show that
    // the drawing follows the rule.
    const Case cases[] = {
        {"lower just inside", trendViewPoints({3600, 4000}, "g"), 3240, {}, 3240.0},
        {"lower just outside", trendViewPoints({3600, 4000}, "g"), 3239, {}, std::nullopt},
        {"upper inside", trendViewPoints({4000, 4900}, "g"), {}, 5400, 5400.0},
        {"upper just outside", trendViewPoints({4000, 4900}, "g"), {}, 5489, std::nullopt},
    };
    // Starts without readings; the cases then change the same chart in place, as a screen with new
    // data would.
    KelvixTrendPlot* plot = showChart({{"axisUnit", int(KelvixTrendPlot::Grams)}});
    ASSERT_NE(plot, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both baselines are written for every case, the unused one as an empty value, so that a
        // line from the case before cannot remain.
        root->setProperty("baselineLower", c.lower);
        root->setProperty("baselineUpper", c.upper);
        root->setProperty("points", c.points);
        // New readings start the animation again, and it has to be finished before the picture is
        // taken.
        plot->finishAnimation();
        // Read only now, because the range depends on the readings and baselines just set: with
        // 3240 let in it is 2916 to 4480.
        const KelvixTrendGeometry frame = plot->geometry();
        const QImage shot = grab();
        const QRect plotRect = plot->mapRectToScene(frame.plot()).toAlignedRect();
        int redRows = 0;
        std::optional<int> redRow;
        for (int y = plotRect.top(); y <= plotRect.bottom(); ++y) {
            // Right of any label, so only a line can be red there.
            const QRgb pixel = shot.pixel(plotRect.right() - 20, y);
            if (trendReddish(pixel)) {
                ++redRows;
                redRow = y;
            }
        }
        if (c.lineAt) {
            ASSERT_TRUE(redRow);
            // A thin line that falls between two pixel rows may colour both of them, so two red
            // rows still mean one line.
            EXPECT_LE(redRows, 2);
            EXPECT_NEAR(*redRow, at(plot, QPointF(0, frame.y(*c.lineAt))).y(), 1.5);
        } else {
            EXPECT_EQ(redRows, 0);
        }
    }
}

TEST_F(KelvixTrendChartViewTest, HoveringAReadingShowsItsTooltipAndLeavingHidesIt) {
    QVariantList points = trendViewPoints({0.8, 1.23, 2.1}, "km");
    QVariantMap weather = points[1].toMap();
    // toMap gave a copy, so the changed map has to be put back into the list to take effect.
    weather["weatherLabel"] = QStringLiteral("55–72°F · wind 4 mph");
    points[1] = weather;
    KelvixTrendPlot* plot = showChart({{"points", points}});
    ASSERT_NE(plot, nullptr);
    EXPECT_FALSE(shown("kelvixTrendTooltip"));

    const KelvixTrendGeometry frame = plot->geometry();
    // Six pixels beside the reading is within the touch radius of 10, and at half height the
    // pointer is not on the spot itself: only the horizontal distance counts in the area chart.
    QTest::mouseMove(view.get(), at(plot, QPointF(frame.x(1) + 6, frame.plot().center().y())));
    ASSERT_TRUE(waitFor([&] { return shown("kelvixTrendTooltip"); }));
    EXPECT_EQ(plot->touchedIndex(), 1);
    EXPECT_EQ(textOf("kelvixTrendTooltipText"),
              QStringLiteral("May 2\n1.23 km\n55–72°F · wind 4 mph"));
    // The bubble stands above its reading.
    QQuickItem* bubble = item("kelvixTrendTooltip");
    const QRectF bubbleRect = bubble->mapRectToScene(bubble->boundingRect());
    // The bubble is centred on the reading and not on the pointer, which stands 6 pixels to the
    // right.
    EXPECT_NEAR(bubbleRect.center().x(), at(plot, frame.spot(1, 1.23)).x(), 1.5);
    EXPECT_LT(bubbleRect.bottom(), at(plot, frame.spot(1, 1.23)).y());
    grab(QStringLiteral("kelvix_trend_tooltip.png"));

    // Between readings, further than the touch radius: nothing.
    QTest::mouseMove(view.get(), at(plot, QPointF((frame.x(0) + frame.x(1)) / 2, 40)));
    ASSERT_TRUE(waitFor([&] { return !shown("kelvixTrendTooltip"); }));
    // Touches another reading first, so that the tooltip is there again and its disappearance
    // below can only come from leaving the plot.
    QTest::mouseMove(view.get(), at(plot, QPointF(frame.x(2), 40)));
    ASSERT_TRUE(waitFor([&] { return plot->touchedIndex() == 2; }));
    // Off the plot altogether.
    QTest::mouseMove(view.get(), QPoint(5, 600));
    ASSERT_TRUE(waitFor([&] { return !shown("kelvixTrendTooltip"); }));
    // −1 is the index for no reading touched.
    EXPECT_EQ(plot->touchedIndex(), -1);
}

TEST_F(KelvixTrendChartViewTest, SwitchingModesKeepsTheStateAndClearsTheTouchedBar) {
    KelvixTrendPlot* plot = showChart({{"points", trendViewPoints({3, 5, 4, 6})}});
    ASSERT_NE(plot, nullptr);
    click(QStringLiteral("kelvixTrendBarChip"));
    ASSERT_FALSE(plot->area());
    // Switching modes animates too; the bars have to be at full height before their rectangles are
    // probed.
    plot->finishAnimation();

    KelvixTrendGeometry frame = plot->geometry();
    const QRectF bar = frame.bar(2, 4);
    // Just beside the bar still touches it.
    QTest::mouseMove(view.get(), at(plot, QPointF(bar.right() + 3, bar.center().y())));
    ASSERT_TRUE(waitFor([&] { return plot->touchedIndex() == 2; }));
    const QImage touched = grab(QStringLiteral("kelvix_trend_bar_touched.png"));
    // Both colours come from the same picture. The accent has little red (0x6F), so a bar mixed
    // with the white page has more of it, and the lower red value marks the fuller colour.
    const QRgb full = touched.pixel(at(plot, bar.center()));
    const QRgb calm = touched.pixel(at(plot, frame.bar(1, 5).center()));
    EXPECT_LT(qRed(full), qRed(calm));  // the touched bar in the full accent

    // The keyboard switches back while the pointer still rests on the bar.
    QQuickItem* areaChip = item("kelvixTrendAreaChip");
    // The keyboard is used because a click on the chip would move the pointer off the bar, and
    // that alone would clear the touched index.
    areaChip->forceActiveFocus();
    QTest::keyClick(view.get(), Qt::Key_Space);
    ASSERT_TRUE(plot->area());
    EXPECT_EQ(plot->touchedIndex(), -1);
    EXPECT_FALSE(shown("kelvixTrendTooltip"));

    // New readings keep the mode and the folded list.
    click(QStringLiteral("kelvixTrendBarChip"));
    root->setProperty("points", trendViewPoints({3, 5, 4, 6, 7, 8}));
    // Checked straight after the change, without waiting, since the animation starts with the new
    // readings. This time it runs to its end by itself.
    EXPECT_TRUE(plot->animating());
    ASSERT_TRUE(waitFor([&] { return !plot->animating(); }));
    EXPECT_FALSE(plot->area());
    EXPECT_EQ(plot->count(), 6);
    EXPECT_FALSE(shown("kelvixTrendReadingList"));
}

TEST_F(KelvixTrendChartViewTest, TheButtonOpensTheDataScreenOrUnfoldsTheReadings) {
    KelvixTrendPlot* plot = showChart({{"points", trendViewPoints({120, 118, 125})}});
    ASSERT_NE(plot, nullptr);
    EXPECT_FALSE(shown("kelvixTrendReadingList"));
    click(QStringLiteral("kelvixTrendDataButton"));
    ASSERT_TRUE(shown("kelvixTrendReadingList"));
    // Newest first.
    QQuickItem* list = item("kelvixTrendReadingList");
    QStringList days;
    // Goes through the list's rows and each row's own children, and keeps the texts that start
    // with the month. That picks the day labels and passes over the values, such as "120 bpm".
    for (QQuickItem* row : list->childItems())
        for (QQuickItem* child : row->childItems()) {
            const QString text = child->property("text").toString();
            if (text.startsWith(QLatin1String("May"))) days << text;
        }
    EXPECT_EQ(days, (QStringList{"May 3, 2024", "May 2, 2024", "May 1, 2024"}));
    // The same button folds the list again, which also gives the next part a closed list to start
    // from.
    click(QStringLiteral("kelvixTrendDataButton"));
    EXPECT_FALSE(shown("kelvixTrendReadingList"));

    // With this set, the same click raises the showData signal, which the page counts, and leaves
    // the list folded.
    root->setProperty("opensData", true);
    click(QStringLiteral("kelvixTrendDataButton"));
    EXPECT_EQ(root->property("dataShown").toInt(), 1);
    EXPECT_FALSE(shown("kelvixTrendReadingList"));
}

TEST_F(KelvixTrendChartViewTest, NoReadingsShowNothingAndUnreadableOnesAreLeftOut) {
    KelvixTrendPlot* plot = showChart({{"points", QVariantList{}}});
    // The plot item exists even while the chart is hidden, so the later steps can use the same
    // pointer.
    ASSERT_NE(plot, nullptr);
    EXPECT_FALSE(shown("kelvixTrendChart"));
    // Hidden is not enough: without readings the chart must take up no height either, or it would
    // leave a gap in the page.
    EXPECT_EQ(item("kelvixTrendChart")->height(), 0);

    QVariantList points = trendViewPoints({4, 5});
    // One entry has an unreadable date, the other a good date but text for its value. Either one
    // is enough to drop the reading, and the two good readings before them stay.
    points << QVariantMap{{"date", "not a date"}, {"value", 9}};
    points << QVariantMap{{"date", "2024-05-09"}, {"value", "heavy"}};
    root->setProperty("points", points);
    EXPECT_EQ(plot->count(), 2);
    EXPECT_TRUE(shown("kelvixTrendChart"));
}

TEST_F(KelvixTrendChartViewTest, AWheelOverTheChartScrollsThePage) {
    KelvixTrendPlot* plot = showChart({{"points", trendViewPoints({3, 5, 4, 6})}});
    ASSERT_NE(plot, nullptr);
    QQuickItem* page = item("trendPage");
    const QPointF over = plot->mapToScene(plot->geometry().plot().center());
    // An angle of −120 is one notch of an ordinary wheel turned towards the user, which scrolls
    // down. The page is 600 pixels taller than its content, so it has room to move.
    QWheelEvent wheel(over, view->mapToGlobal(over.toPoint()), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &wheel);
    // The event is delivered at once, but the page may take a few frames to move, so the position
    // is waited for.
    ASSERT_TRUE(waitFor([&] { return page->property("contentY").toDouble() > 0; }));
}

TEST_F(KelvixTrendChartViewTest, AnUprightDragOverTheChartScrollsThePage) {
    KelvixTrendPlot* plot = showChart({{"points", trendViewPoints({3, 5, 4, 6})}});
    ASSERT_NE(plot, nullptr);
    QQuickItem* page = item("trendPage");
    const QPoint from = plot->mapToScene(plot->geometry().plot().center()).toPoint();
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, from);
    // Ten steps of 12 pixels, 16 milliseconds apart, add up to 120 pixels upwards. The movement
    // comes in small steps so that the page can recognise a drag and take it over from the chart.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(view.get(), from - QPoint(0, step * 12), 16);
    // Released where the last step ended, so the release adds no movement of its own.
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, from - QPoint(0, 120), 16);
    // Asks for clearly less than the 120 pixels dragged, because part of the way is used up before
    // the page takes the movement for a drag.
    EXPECT_TRUE(waitFor([&] { return page->property("contentY").toDouble() > 20; }));
    // Once the page has taken over the drag, no reading may remain touched.
    EXPECT_EQ(plot->touchedIndex(), -1);
}
