// Where a placed image lands: fitted into the preview, scaled within its
// limits, moved without bounds; and the placement page's answers.

#include "widgets/whiteboard/board_placement.h"

#include <QRectF>

#include <gtest/gtest.h>

namespace {

// Checks the placement arithmetic: previewFrame fits a frame of a given aspect into the room, and
// placementFor turns an image, a scale and an offset into fractions of that frame.
TEST(BoardPlacementMath, ASquareImageAtOnceFillsTheDefaultFramesWidth) {
    const QSizeF frame = BoardPlacement::previewFrame(QSizeF(422, 2000), 390.0 / 844.0);
    EXPECT_NEAR(frame.width(), 390, 1e-9);
    // The frame is 390 × 844, so the square becomes 390 × 390: height 390 / 844 = 0.4621, and
    // centred, y = (1 - 0.4621) / 2 = 0.2690.
    const auto p = BoardPlacement::placementFor(frame, QSizeF(500, 500), 1, {});
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 0, 1e-9);
    EXPECT_NEAR(p->width, 1, 1e-9);
    EXPECT_NEAR(p->height, 0.4621, 1e-4);
    EXPECT_NEAR(p->y, 0.2690, 1e-4);
}

TEST(BoardPlacementMath, PreviewFramesKeepTheAspectInTheRoom) {
    struct Case {
        QSizeF room;
        double aspect;
        QSizeF frame;
    };
    // The room loses 32 in width and 16 in height before fitting: 432 × 816 leaves 400 × 800. A
    // room of 30 × 10 leaves nothing, and the frame is empty, not negative.
    const Case cases[] = {
        {{432, 816}, 0.5, {400, 800}},
        {{1032, 416}, 0.5, {200, 400}},
        {{30, 10}, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        const QSizeF f = BoardPlacement::previewFrame(c.room, c.aspect);
        EXPECT_NEAR(f.width(), c.frame.width(), 1e-9);
        EXPECT_NEAR(f.height(), c.frame.height(), 1e-9);
    }
}

TEST(BoardPlacementMath, ScaleStopsAtItsLimitsAndMovingHasNone) {
    EXPECT_EQ(BoardPlacement::clampScale(100), 8);
    EXPECT_EQ(BoardPlacement::clampScale(0.01), 0.15);
    EXPECT_EQ(BoardPlacement::clampScale(2), 2);
    const QSizeF frame(200, 400);
    // An offset of 150 puts the image's centre at 100 - 150 = -50, outside the 200 wide frame, and
    // x stays negative.
    const auto moved = BoardPlacement::placementFor(frame, QSizeF(100, 50), 1, QPointF(-150, 0));
    ASSERT_TRUE(moved);
    EXPECT_LT(moved->x, 0);
    const auto right = BoardPlacement::placementFor(frame, QSizeF(100, 50), 2, QPointF(150, 0));
    EXPECT_GT(right->x + right->width, 1);
    // An empty image or frame gives no placement, so callers must check before reading it.
    EXPECT_FALSE(BoardPlacement::placementFor(frame, QSizeF(), 1, {}));
    EXPECT_FALSE(BoardPlacement::placementFor(QSizeF(), QSizeF(10, 10), 1, {}));
}

}  // namespace
