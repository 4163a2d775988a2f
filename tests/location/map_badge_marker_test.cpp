// The pet pin's outline, its halves, the time-to-distance mapping of the
// live trace and the trace's pieces.
#include "widgets/location/map_badge_marker.h"

#include <gtest/gtest.h>

namespace {
const QSizeF kBox(76, 92);
}

TEST(MapBadgeMarkerTest, TheOutlineRunsFromTheTipRoundTheHead) {
    const QPainterPath path = buildMapBadgePath(kBox);
    EXPECT_EQ(path.elementAt(0), QPointF(38, 78));
    EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), QPointF(38, 78));
    const QRectF box = path.boundingRect();
    EXPECT_NEAR(box.left(), 3, 0.01);
    EXPECT_NEAR(box.right(), 73, 0.01);
    EXPECT_NEAR(box.top(), 2, 0.01);
    EXPECT_NEAR(box.bottom(), 78, 0.01);
    // Only the tip follows the height.
    EXPECT_EQ(buildMapBadgePath({76, 120}).elementAt(0), QPointF(38, 106));

    const MeasuredOutline outline(path);
    EXPECT_NEAR(outline.length(), 224, 1.5);
    EXPECT_NEAR(outline.pointAt(0).x(), 38, 1e-9);
    EXPECT_NEAR(outline.pointAt(outline.length() + 10).y(), 78, 1e-6);
    // The left side comes first: a quarter of the way it is left of the middle.
    EXPECT_LT(outline.pointAt(outline.length() / 4).x(), 38);
}

TEST(MapBadgeMarkerTest, TheHalvesMeetInTheMiddle) {
    const QRectF left = mapBadgeClipPath(kBox, MapBadgeShape::LeftHalf).boundingRect();
    const QRectF right = mapBadgeClipPath(kBox, MapBadgeShape::RightHalf).boundingRect();
    EXPECT_NEAR(left.right(), 38, 1e-6);
    EXPECT_NEAR(right.left(), 38, 1e-6);
    EXPECT_NEAR(left.left(), 3, 0.01);
    EXPECT_NEAR(right.right(), 73, 0.01);
}

TEST(MapBadgeMarkerTest, TheTraceClimbsSlowlyAndFallsFast) {
    const GravityPathMapper& mapper = GravityPathMapper::forSize(kBox);
    EXPECT_EQ(&GravityPathMapper::forSize(kBox), &mapper);
    EXPECT_NE(&GravityPathMapper::forSize({80, 92}), &mapper);
    ASSERT_EQ(mapper.times().size(), 257);
    ASSERT_EQ(mapper.arcs().size(), 257);
    struct Case {
        double t, arc;
    };
    for (const Case c :
         {Case{0, 0}, Case{1, 1}, Case{0.5, 0.28}, Case{0.75, 0.49}, Case{0.9, 0.71}})
        EXPECT_NEAR(mapper.arcAtTime(c.t), c.arc, 0.02) << c.t;
    for (int i = 1; i < 257; ++i) ASSERT_GE(mapper.times()[i], mapper.times()[i - 1]);
}

TEST(MapBadgeMarkerTest, TheTracePiecesFadeTowardsTheTailAndWrapRoundTheTip) {
    const auto pieces = liveTracePieces(kBox, 0.3);
    ASSERT_EQ(pieces.size(), 36);
    EXPECT_NEAR(pieces.first().opacity, 1.0 / (36 * 36), 1e-12);
    EXPECT_DOUBLE_EQ(pieces.last().opacity, 1);
    EXPECT_TRUE(pieces.first().roundCap);
    EXPECT_TRUE(pieces.last().roundCap);
    EXPECT_FALSE(pieces[10].roundCap);

    // At the start of the lap the head is at the tip; its tail comes down the
    // right side just before it.
    const auto start = liveTracePieces(kBox, 0);
    ASSERT_FALSE(start.isEmpty());
    const QRectF tail = start.first().path.boundingRect();
    EXPECT_GT(tail.center().x(), 38);
    EXPECT_GT(tail.center().y(), 50);
}
