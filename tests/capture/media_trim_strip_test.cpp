// The trim strip: its bars, its range arithmetic, and the strip itself in an
// offscreen view, dragged and tapped as a person would.

#include "widgets/capture/media_trim_strip.h"
#include "view_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Up to 56 levels would fit as they are, as the 40 here do; more are gathered into 56 bars, and no
// levels at all give 56 bars of 0.15.
TEST(WaveformBars, FewLevelsStayManyShrinkToFiftySix) {
    EXPECT_EQ(downsampleWaveformBars({}), QList<double>(56, 0.15));
    const QList<double> forty(40, 0.5);
    EXPECT_EQ(downsampleWaveformBars(forty), forty);
    QList<double> fiftySeven(57, 0.3);
    // The raised level is the very last one, so it has to turn up in the last bar even though 57
    // does not divide evenly by 56.
    fiftySeven[56] = 0.9;
    const QList<double> bars = downsampleWaveformBars(fiftySeven);
    ASSERT_EQ(bars.size(), 56);
    EXPECT_DOUBLE_EQ(bars.last(), 0.9);
    EXPECT_DOUBLE_EQ(bars.first(), 0.3);
    // Silence is lifted to the floor; a loud peak is kept in its bar only.
    EXPECT_EQ(downsampleWaveformBars(QList<double>(1000, 0.0)), QList<double>(56, 0.08));
    QList<double> peak(1000, 0.0);
    // Bar 28 starts at level 28 × 1000 / 56 = 500, so the peak falls there and not in bar 27. The
    // bar shows the highest level and not the average, cut from 2.0 to 1.0, and the NaN beside it
    // is passed over.
    peak[500] = 2.0;
    peak[501] = std::numeric_limits<double>::quiet_NaN();
    const QList<double> peaked = downsampleWaveformBars(peak);
    EXPECT_DOUBLE_EQ(peaked[28], 1.0);
    EXPECT_DOUBLE_EQ(peaked[27], 0.08);
}

// The fraction times the length gives the wished time in milliseconds, which is then held within
// limits.
TEST(TrimArithmetic, HandlesKeepTheShortestSpanAndThePlayheadStaysInside) {
    // Start handle: never past end − min.
    EXPECT_EQ(trimStartForFraction(0.25, 8000, 8000, 1000), 2000);
    // 0.99 of 8000 is 7920, but the end at 6000 less the shortest span of 1000 allows only 5000.
    EXPECT_EQ(trimStartForFraction(0.99, 8000, 6000, 1000), 5000);
    EXPECT_EQ(trimStartForFraction(-0.5, 8000, 6000, 1000), 0);
    // End handle: never before start + min.
    EXPECT_EQ(trimEndForFraction(0.5, 8000, 0, 1000), 4000);
    // 0.01 of 8000 is 80, but the start at 3000 plus the shortest span requires 4000.
    EXPECT_EQ(trimEndForFraction(0.01, 8000, 3000, 1000), 4000);
    EXPECT_EQ(trimEndForFraction(1.7, 8000, 3000, 1000), 8000);
    // Media shorter than the shortest span: neither handle moves inwards.
    EXPECT_EQ(trimStartForFraction(0.5, 800, 800, 1000), 0);
    // The start plus the shortest span would be 1000, past the end of the media, so the length of
    // 800 wins.
    EXPECT_EQ(trimEndForFraction(0.5, 800, 0, 1000), 800);
    // No length yet: every drag reports 0.
    EXPECT_EQ(trimStartForFraction(0.5, 0, 0, 1000), 0);
    EXPECT_EQ(trimEndForFraction(0.5, 0, 0, 1000), 0);
    // The playhead lands within the kept span only.
    EXPECT_EQ(trimSeekForFraction(0.5, 8000, 1000, 6000), 4000);
    // 0.05 and 0.95 are 400 and 7600, which are pulled back to the span's ends at 1000 and 6000.
    EXPECT_EQ(trimSeekForFraction(0.05, 8000, 1000, 6000), 1000);
    EXPECT_EQ(trimSeekForFraction(0.95, 8000, 1000, 6000), 6000);
}

namespace {

// A thumbnail of one plain colour as encoded JPEG bytes, the form in which the strip receives its
// pictures.
QByteArray trimCellJpeg(const QColor& color) {
    QImage image(72, 40, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// Shows one strip in a small window and records its signals as texts in the order they come. The
// strip is 500 px wide over 10 s, so one pixel is 20 ms, and a drag can be worked out by hand.
class TrimStripView : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        view->resize(600, 100);
    }
    // A strip 500 px wide at (50, 20) over 10 s, keeping 2–8 s.
    QQuickItem* strip(const QVariantMap& extra = {}) {
        QVariantMap props{{"durationMs", 10000},
                          {"startMs", 2000},
                          {"endMs", 8000},
                          {"playheadMs", 5000},
                          {"minDurationMs", 1000}};
        // Inserting under an existing key replaces its value, so a test names only the properties
        // it wants to differ.
        for (auto it = extra.cbegin(); it != extra.cend(); ++it) props.insert(it.key(), it.value());
        // The aliases let C++ set the strip's properties on the root item. Each signal handler
        // adds a line to the root's events list, where events() reads it.
        QQuickItem* root = showText(R"(
import QtQuick
import Quillo
Rectangle {
    width: 600; height: 100; color: "black"
    property alias durationMs: s.durationMs
    property alias startMs: s.startMs
    property alias endMs: s.endMs
    property alias playheadMs: s.playheadMs
    property alias minDurationMs: s.minDurationMs
    property alias thumbnails: s.thumbnails
    property alias loading: s.loading
    property var events: []
    MediaTrimStrip {
        id: s
        objectName: "strip"
        x: 50; y: 20; width: 500
        onRangeChanged: (start, end) => parent.events.push("range " + start + " " + end)
        onSeek: (ms) => parent.events.push("seek " + ms)
        onHandleScrub: (ms) => parent.events.push("scrub " + ms)
    }
}
)",
                                    props);
        settle();
        return root;
    }
    QStringList events() const { return root->property("events").toStringList(); }
    // Takes a position along the strip and adds the strip's left edge at 50. The y of 48 is 28 px
    // below the strip's top.
    QPoint at(double x) const { return QPoint(int(50 + x), 48); }
    // Moves in eight steps with a short delay, so the strip sees a pointer on its way and not a
    // single jump. The eighth step is exactly the target.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i) QTest::mouseMove(view.get(), from + (to - from) * i / 8, 5);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, to);
        settle();
    }
};

}  // namespace

TEST_F(TrimStripView, ADraggedStartHandleReportsTheRangeThenTheScrub) {
    strip();
    // From the start handle (x = 100) to 150 px: 3000 ms.
    drag(at(100), at(150));
    const QStringList got = events();
    // How many reports the moves before cause is left open; only the last pair counts, and its
    // order: first the new range, then the time to show.
    ASSERT_GE(got.size(), 2);
    EXPECT_EQ(got[got.size() - 2], "range 3000 8000");
    EXPECT_EQ(got.last(), "scrub 3000");
}

TEST_F(TrimStripView, TheEndHandleStopsShortOfTheStart) {
    strip();
    // Position 400 is the end handle at 8000 ms. The target 20 would be 400 ms, but the start at
    // 2000 plus the shortest span of 1000 holds it at 3000.
    drag(at(400), at(20));
    EXPECT_EQ(events().last(), "scrub 3000");
    EXPECT_TRUE(events().contains("range 2000 3000"));
}

TEST_F(TrimStripView, TapsInsideTheSpanSeekAndOutsideDoNothing) {
    strip();
    // 320 px at 20 ms each is 6400, inside the kept span. The taps at 40 and 470 below are 800 and
    // 9400 ms, on either side of it, so the list stays as it was.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, at(320));
    settle();
    EXPECT_EQ(events(), QStringList{"seek 6400"});
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, at(40));
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, at(470));
    settle();
    EXPECT_EQ(events(), QStringList{"seek 6400"});
    // Dragging the playhead past the end handle stops at it.
    drag(at(250), at(480));
    EXPECT_EQ(events().last(), "seek 8000");
}

TEST_F(TrimStripView, WithoutALengthTheHandlesSitAtTheEndsAndNoPlayheadShows) {
    strip({{"durationMs", 0}, {"startMs", 0}, {"endMs", 0}, {"playheadMs", 0}});
    EXPECT_FALSE(shown("trimPlayhead"));
    // The handle's x lies 22 px left of the spot it marks, so adding 22 gives the position on the
    // strip: 0 for the start and the full 500 for the end.
    EXPECT_NEAR(item("trimStartHandle")->x() + 22, 0, 0.5);
    EXPECT_NEAR(item("trimEndHandle")->x() + 22, 500, 0.5);
    drag(at(2), at(200));
    // A drag is still reported when there is no length, but as 0, matching what the trim
    // arithmetic gives for a length of 0.
    EXPECT_EQ(events().last(), "scrub 0");
}

TEST_F(TrimStripView, ThumbnailsFillTheirCellsAndEmptyOnesArePlaceholders) {
    // Five thumbnails over 500 px make cells of 100 px. Only the two with bytes count as decoded;
    // an empty one keeps its place, so the blue stays in the third cell.
    strip({{"thumbnails", QVariantList{trimCellJpeg(Qt::red), QByteArray(), trimCellJpeg(Qt::blue),
                                       QByteArray(), QByteArray()}}});
    EXPECT_EQ(item("trimBackground")->property("decodedCount").toInt(), 2);
    const QImage shot = grab("trim_strip.png");
    // Cells of 100 px: red, placeholder grey, blue; the first two dimmed.
    const QColor red = shot.pixelColor(50 + 50, 30);
    EXPECT_GT(red.red(), 40);
    EXPECT_LT(red.green(), 30);
    // 280 px is in the third cell, inside the kept span and clear of the playhead at 250, so the
    // blue shows at nearly full strength.
    const QColor blue = shot.pixelColor(50 + 280, 30);
    EXPECT_GT(blue.blue(), 200);
    const QColor placeholder = shot.pixelColor(50 + 350, 30);
    EXPECT_EQ(placeholder.red(), 0x22);
    // Loading: the plain box.
    root->setProperty("loading", true);
    settle();
    // The same spot that was blue before: while loading, the thumbnails are hidden although they
    // are still set.
    EXPECT_EQ(grab().pixelColor(50 + 280, 30).red(), 0x1A);
}
