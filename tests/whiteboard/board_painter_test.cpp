// Fitting the board and painting it, by pixels: the eraser clears strokes and
// nothing under them, others' live strokes are faded, and the canvas's cached
// raster paints exactly what a full repaint does.

#include "widgets/whiteboard/board_painter.h"
#include "widgets/whiteboard/board_canvas.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Checks the board's geometry, its painter and the canvas's cache by their results. The layout
// tests compare frames and touches with worked figures. The painting tests give
// BoardPainter::paintFrame image layers, committed strokes, live strokes and the stroke in
// progress, then read single pixels. The last test wants a BoardCanvas and
// BoardPainter::strokeLayer to give identical images, then counts raster builds to see what makes
// the cache redraw. Points are fractions of the frame, so 0.5 in a frame 200 wide is x = 100.
TEST(BoardLayoutFit, FitsTheReferenceAspectInTheRoom) {
    struct Case {
        QSizeF available, screen;
        BoardViewport reference;
        QRectF frame;
        bool exceeds;
    };
    // The tighter side sets the size and the frame is centred on the other. In the first case the
    // height binds: 800 × 390 / 844 = 369.67 wide, leaving (1000 - 369.67) / 2 = 315.17 on the
    // left. In the second the width binds: 1000 × 720 / 1280 = 562.5 high, with 118.75 above.
    const Case cases[] = {
        {{1000, 800}, {1280, 720}, {}, {315.1659, 0, 369.6682, 800}, true},
        {{1000, 800}, {1000, 800}, {1280, 720, {}}, {0, 118.75, 1000, 562.5}, false},
        {{390, 844}, {390, 844}, {}, {0, 0, 390, 844}, false},
        {{390, 844}, {400, 863}, {}, {0, 0, 390, 844}, false},
        {{390, 844}, {401, 864}, {}, {0, 0, 390, 844}, true},
    };
    for (const Case& c : cases) {
        const BoardLayout l = BoardLayout::compute(c.available, c.screen, c.reference);
        EXPECT_NEAR(l.frame.x(), c.frame.x(), 0.01);
        EXPECT_NEAR(l.frame.y(), c.frame.y(), 0.01);
        EXPECT_NEAR(l.frame.width(), c.frame.width(), 0.01);
        EXPECT_NEAR(l.frame.height(), c.frame.height(), 0.01);
        // A slightly larger screen does not count as exceeding. By area 400×863 is about 4.9% over
        // 390×844 and gives false, 401×864 is about 5.3% over and gives true. 1000×800 is taller
        // than 1280×720 but smaller in area, and gives false.
        EXPECT_EQ(l.screenExceedsReference, c.exceeds)
            << c.screen.width() << "x" << c.screen.height();
    }
    // An empty viewport stands for 390×844, the reference that the {} cases above are fitted to.
    EXPECT_EQ(BoardLayout::referenceLabel({}), QStringLiteral("390×844 view"));
}

TEST(BoardLayoutFit, TouchesOutsideTheFrameGiveNoPoint) {
    const QSizeF frame(200, 100);
    struct Case {
        QPointF at;
        std::optional<BoardPoint> point;
    };
    // The far edges still belong to the frame: (200, 100) gives {1, 1}, while half a pixel below
    // gives nothing. Inside, each axis is divided by its own side: 50 / 200 and 25 / 100 are both
    // 0.25.
    const Case cases[] = {
        {{-1, 10}, std::nullopt},    {{201, 10}, std::nullopt},
        {{10, 100.5}, std::nullopt}, {{200, 100}, BoardPoint{1, 1}},
        {{0, 0}, BoardPoint{0, 0}},  {{50, 25}, BoardPoint{0.25, 0.25}},
    };
    for (const Case& c : cases) EXPECT_EQ(BoardLayout::normalizeFrameTouch(c.at, frame), c.point);
}

BoardStroke stroke(QVector<BoardPoint> points, QColor color, double width,
                   BoardTool tool = BoardTool::pen) {
    BoardStroke s;
    // A random id, so that strokes in one list do not pass for the same stroke.
    s.id = QStringLiteral("s%1").arg(QRandomGenerator::global()->generate());
    s.userId = QStringLiteral("u");
    s.points = std::move(points);
    s.color = color;
    s.width = width;
    s.tool = tool;
    return s;
}

TEST(BoardPainting, TheEraserClearsStrokesButNotTheFrameOrAnImage) {
    const QSizeF frame(200, 100);
    QImage blue(10, 10, QImage::Format_ARGB32);
    blue.fill(QColor(0, 0, 255));
    BoardImageLayer layer;
    layer.width = 0.5;
    layer.height = 1;
    // The image fills the left half, x 0 to 100. The pen runs across at y = 50, and the erasers
    // cross it at x = 50, over the image, and at x = 150, over the bare frame.
    const QList<BoardStroke> strokes{
        stroke({{0, 0.5}, {1, 0.5}}, QColor(255, 0, 0), 10),
        stroke({{0.25, 0}, {0.25, 1}}, QColor(Qt::white), 20, BoardTool::eraser),
        stroke({{0.75, 0}, {0.75, 1}}, QColor(Qt::white), 20, BoardTool::eraser),
    };
    const QImage out = BoardPainter::paintFrame(frame, {{layer, blue}}, strokes, {}, {});
    ASSERT_EQ(out.size(), QSize(200, 100));
    EXPECT_EQ(out.pixelColor(50, 50), QColor(0, 0, 255));   // the image shows through
    EXPECT_EQ(out.pixelColor(150, 50), QColor(Qt::white));  // the frame shows through
    EXPECT_EQ(out.pixelColor(100, 50), QColor(255, 0, 0));  // the pen stroke between
    EXPECT_EQ(out.pixelColor(25, 50), QColor(255, 0, 0));
    // On the eraser's path but away from the pen: the image itself must not be cut.
    EXPECT_EQ(out.pixelColor(50, 10), QColor(0, 0, 255));
}

TEST(BoardPainting, LiveStrokesAreFadedAndTheLiveEraserErasesFully) {
    const QSizeF frame(100, 100);
    LiveBoardStroke live;
    live.points = {{0, 0.5}, {1, 0.5}};
    live.color = QColor(255, 0, 0);
    live.width = 10;
    LiveBoardStroke eraser;
    eraser.points = {{0.8, 0}, {0.8, 1}};
    eraser.width = 10;
    eraser.tool = BoardTool::eraser;
    const QList<BoardStroke> under{stroke({{0, 0.2}, {1, 0.2}}, QColor(0, 0, 0), 10)};
    const QImage out = BoardPainter::paintFrame(frame, {}, under, {{"b", live}, {"c", eraser}}, {});
    const QColor faded = out.pixelColor(30, 50);
    EXPECT_EQ(faded.red(), 255);
    // Red at 0.55 opacity over white leaves 255 × 0.45, about 115, in the green channel; a full
    // stroke would leave 0. The tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(faded.green(), qRound(255 * 0.45), 2);
    // An eraser faded like the live pen would leave grey here, where it crosses the black stroke;
    // pure white shows that it erases at full strength.
    EXPECT_EQ(out.pixelColor(80, 20), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(30, 20), QColor(0, 0, 0));
}

TEST(BoardPainting, AStrokeNeedsTwoPointsAndALoadingLayerIsItsBox) {
    const QSizeF frame(100, 100);
    BoardImageLayer layer;
    layer.x = 0.5;
    layer.width = 0.5;
    layer.height = 0.5;
    // One point in the stroke in progress and one in the committed stroke below: neither may leave
    // a dot, though both are 30 wide.
    BoardCurrentStroke current{{{0.1, 0.1}}, QColor(0, 0, 0), 30, BoardTool::pen};
    const QImage one = BoardPainter::paintFrame(
        frame, {{layer, QImage()}}, {stroke({{0.1, 0.9}}, QColor(0, 0, 0), 30)}, {}, current);
    EXPECT_EQ(one.pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(one.pixelColor(10, 90), QColor(Qt::white));
    // The null image stands for one still loading. Its layer spans x 50 to 100 and y 0 to 50, and
    // the middle of that box has the plain fill.
    EXPECT_EQ(one.pixelColor(75, 25), QColor(0xF0, 0xEE, 0xF8));
    current.points.append({0.2, 0.1});
    const QImage two = BoardPainter::paintFrame(frame, {}, {}, {}, current);
    EXPECT_EQ(two.pixelColor(15, 10), QColor(0, 0, 0));
}

QList<BoardStroke> randomStrokes(int count, bool withEraser) {
    // The fixed seed gives the same strokes on every run, so a mismatch can be repeated.
    QRandomGenerator rng(7);
    QList<BoardStroke> out;
    for (int i = 0; i < count; ++i) {
        QVector<BoardPoint> points;
        for (int p = 0; p < 6; ++p) points.append({rng.generateDouble(), rng.generateDouble()});
        // Every tenth stroke erases, 20 out of 200, and each clears only what was drawn before it,
        // so the order of strokes matters to the result.
        const bool erase = withEraser && i % 10 == 9;
        out.append(stroke(points, QColor::fromRgb(rng.generate() | 0xFF000000), 1 + rng.bounded(12),
                          erase ? BoardTool::eraser : BoardTool::pen));
    }
    return out;
}

TEST(BoardCanvasRaster, TheCachedRasterEqualsAFullRepaint) {
    BoardCanvas canvas;
    canvas.setSize(QSizeF(240, 180));
    const QList<BoardStroke> strokes = randomStrokes(200, true);
    LiveBoardStroke live;
    live.points = {{0.1, 0.1}, {0.9, 0.8}};
    live.color = QColor(0, 128, 0);
    live.width = 8;
    const BoardCurrentStroke current{
        {{0.9, 0.1}, {0.1, 0.9}}, QColor(0, 0, 200), 6, BoardTool::pen};
    canvas.setStrokes(strokes);
    canvas.setLiveStrokes({{"b", live}});
    canvas.setCurrent(current);
    // Both pixel ratios are tried on one canvas, so a raster kept from ratio 1 must not be reused
    // for ratio 2.
    for (double ratio : {1.0, 2.0}) {
        const QImage cached = canvas.renderStrokes(ratio);
        const QImage full =
            BoardPainter::strokeLayer(strokes, {{"b", live}}, current, QSizeF(240, 180), ratio);
        EXPECT_EQ(cached, full) << ratio;
    }
    // Live strokes and the stroke in progress do not redraw the committed ones.
    const int builds = canvas.rasterBuilds();
    live.points.append({0.5, 0.1});
    canvas.setLiveStrokes({{"b", live}});
    canvas.setCurrent({});
    (void)canvas.renderStrokes(2.0);
    EXPECT_EQ(canvas.rasterBuilds(), builds);
    // Dropping one committed stroke makes the raster stale, and that must cost exactly one build.
    canvas.setStrokes(strokes.mid(1));
    (void)canvas.renderStrokes(2.0);
    EXPECT_EQ(canvas.rasterBuilds(), builds + 1);
}

}  // namespace
