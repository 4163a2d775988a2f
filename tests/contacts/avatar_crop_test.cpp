// Framing a picture for an avatar: which part of the picture the circle
// holds after panning and zooming, the limits that keep the square covered,
// and the 300 × 300 file that "Done" writes. Then the full-size viewer's
// zoom arithmetic.
#include "screens/contacts/avatar_crop.h"
#include "widgets/media/gallery_zoom.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct SourceCase {
    const char* what;
    QSizeF picture;
    AvatarFraming framing;
    QRectF expected;  // in the picture's own pixels
};

void expectNear(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

TEST(AvatarCropGeometry, TheCircleHoldsTheFramedPartOfThePicture) {
    const SourceCase cases[] = {
        {"wide, untouched: the centred square", {600, 300}, {1, {0, 0}}, {150, 0, 300, 300}},
        {"tall, untouched: the centred square", {300, 600}, {1, {0, 0}}, {0, 150, 300, 300}},
        {"large photo: cover fit scales it down", {4000, 3000}, {1, {0, 0}}, {500, 0, 3000, 3000}},
        {"small picture: scaled up to cover", {100, 50}, {1, {0, 0}}, {25, 0, 50, 50}},
        {"zoomed twice, moved to the lower right",
         {600, 300},
         {2, {-300, -300}},
         {300, 150, 150, 150}},
        {"zoomed twice, centred", {600, 600}, {2, {-150, -150}}, {150, 150, 300, 300}},
        {"zoomed out: the whole square, no more", {600, 300}, {0.6, {60, 60}}, {150, 0, 300, 300}},
        {"pushed past the edge: held at it", {600, 300}, {2, {250, -900}}, {150, 150, 150, 150}},
        {"beyond the largest zoom: held at five", {300, 300}, {9, {0, 0}}, {0, 0, 60, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(avatar_crop::visibleSourceRect(c.picture, c.framing), c.expected);
    }
}

struct ClampCase {
    const char* what;
    AvatarFraming in;
    AvatarFraming out;
};

TEST(AvatarCropGeometry, NoEmptyMarginShowsBesideThePicture) {
    const ClampCase cases[] = {
        {"untouched", {1, {0, 0}}, {1, {0, 0}}},
        {"scale 1 cannot move", {1, {40, -40}}, {1, {0, 0}}},
        {"scale 2 moves within its overhang", {2, {-120, -299}}, {2, {-120, -299}}},
        {"scale 2 past both edges", {2, {10, -301}}, {2, {0, -300}}},
        {"below the smallest zoom", {0.2, {0, 0}}, {0.6, {0, 0}}},
        {"zoomed out stays inside the square", {0.6, {-10, 500}}, {0.6, {0, 120}}},
        {"above the largest zoom", {8, {-5000, 0}}, {5, {-1200, 0}}},
        {"not a number starts over", {std::nan(""), {std::nan(""), 3}}, {1, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AvatarFraming f = avatar_crop::clamped(c.in);
        EXPECT_DOUBLE_EQ(f.scale, c.out.scale);
        EXPECT_DOUBLE_EQ(f.offset.x(), c.out.offset.x());
        EXPECT_DOUBLE_EQ(f.offset.y(), c.out.offset.y());
    }
}

TEST(AvatarCropGeometry, ZoomKeepsThePointUnderTheFingerAndPanningFollowsTheDrag) {
    // Doubling about the lower-right corner keeps that corner where it was.
    AvatarFraming f = avatar_crop::zoomedAbout({1, {0, 0}}, {300, 300}, 2);
    EXPECT_DOUBLE_EQ(f.scale, 2);
    EXPECT_EQ(f.offset, QPointF(-300, -300));

    // A point in the middle of the zoomed view stays under the pointer.
    const QPointF focal(100, 200);
    const QPointF before = (focal - f.offset) / f.scale;
    f = avatar_crop::zoomedAbout(f, focal, 1.5);
    EXPECT_DOUBLE_EQ(f.scale, 3);
    const QPointF after = (focal - f.offset) / f.scale;
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);

    // Zooming back out past 1 cannot leave the content off-centre beyond the square.
    f = avatar_crop::zoomedAbout(f, {0, 0}, 0.01);
    EXPECT_DOUBLE_EQ(f.scale, 0.6);
    EXPECT_GE(f.offset.x(), 0);
    EXPECT_LE(f.offset.x(), 120);

    // A drag moves the content with the pointer, then stops at the edge.
    f = avatar_crop::pannedBy({2, {-150, -150}}, {40, -30});
    EXPECT_EQ(f.offset, QPointF(-110, -180));
    f = avatar_crop::pannedBy(f, {500, 0});
    EXPECT_EQ(f.offset, QPointF(0, -180));

    // Nonsense factors change nothing.
    for (double bad : {0.0, -2.0, std::nan("")})
        EXPECT_DOUBLE_EQ(avatar_crop::zoomedAbout({2, {-10, -10}}, {5, 5}, bad).scale, 2);
}

// Four quadrants, so each framing shows which part ended up in the file.
QImage quadrantPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y,
                                y < h / 2 ? (x < w / 2 ? Qt::red : Qt::green)
                                          : (x < w / 2 ? Qt::blue : Qt::yellow));
    return image;
}

bool closeColour(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

TEST(AvatarCropGeometry, TheWrittenFileIsWhatTheCircleShows) {
    QTemporaryDir dir;
    const QString source = dir.filePath("quadrants.png");
    ASSERT_TRUE(quadrantPicture(800, 400).save(source));
    const QImage picture = avatar_crop::readPicture(source);
    ASSERT_FALSE(picture.isNull());

    struct Case {
        const char* what;
        AvatarFraming framing;
        QPoint at;
        QColor expected;
    };
    const Case cases[] = {
        {"untouched: left half of the centre square is red", {1, {0, 0}}, {90, 90}, Qt::red},
        {"untouched: right half is green", {1, {0, 0}}, {210, 90}, Qt::green},
        {"untouched: lower left blue", {1, {0, 0}}, {90, 210}, Qt::blue},
        {"zoomed into the lower right", {2, {-300, -300}}, {150, 150}, Qt::yellow},
        {"zoomed into the upper left", {2, {0, 0}}, {150, 150}, Qt::red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage circle = avatar_crop::render(picture, c.framing);
        ASSERT_EQ(circle.size(), QSize(300, 300));
        EXPECT_TRUE(closeColour(circle.pixelColor(c.at), c.expected))
            << circle.pixelColor(c.at).name().toStdString();
        // Outside the circle nothing is drawn.
        EXPECT_EQ(circle.pixelColor(2, 2).alpha(), 0);
        EXPECT_EQ(circle.pixelColor(297, 297).alpha(), 0);
    }
    // Zoomed out, the square's margin beside the content stays empty too.
    const QImage small = avatar_crop::render(picture, {0.6, {0, 0}});
    EXPECT_EQ(small.pixelColor(150, 250).alpha(), 0);
    EXPECT_TRUE(closeColour(small.pixelColor(60, 60), Qt::red));
}

TEST(AvatarCropGeometry, LargePhotosAreDecodedOnlyAsLargeAsTheDeepestZoomNeedsAndJunkIsNull) {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.png");
    ASSERT_TRUE(quadrantPicture(3000, 2000).save(big));
    const QImage picture = avatar_crop::readPicture(big);
    EXPECT_EQ(picture.size(), QSize(2250, 1500));
    // The same framing as at full size: the scaled decode changes nothing in what is kept.
    EXPECT_TRUE(closeColour(avatar_crop::render(picture, {2, {-300, -300}}).pixelColor(150, 150),
                            Qt::yellow));

    const QString junk = dir.filePath("junk.jpg");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    EXPECT_TRUE(avatar_crop::readPicture(junk).isNull());
    EXPECT_TRUE(avatar_crop::readPicture(dir.filePath("missing.png")).isNull());
}

// The full-size viewer's zoom: the wheel's steps, the limits, the focal point
// and the clamp that keeps the picture covering its box.
TEST(AvatarViewerZoom, WheelStepsStayWithinOneToFourAndKeepThePointUnderThePointer) {
    const QSizeF box(400, 300);
    struct Case {
        const char* what;
        GalleryZoomMatrix from;
        double dy;
        double scale;
    };
    const Case cases[] = {
        {"at 2, down 100", {2, {-200, -150}}, 100, 2 * std::exp(-100.0 / 900)},  // ≈ 1.79
        {"at 2, up 100", {2, {-200, -150}}, -100, 2 * std::exp(100.0 / 900)},    // ≈ 2.24
        {"at 1, zooming out changes nothing", {1, {0, 0}}, 300, 1},
        {"near 4, up: held at 4", {3.9, {0, 0}}, -900, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QPointF focal(120, 90);
        const GalleryZoomMatrix m =
            gallery_zoom::focalZoom(c.from, focal, gallery_zoom::wheelFactor(c.dy), box);
        EXPECT_NEAR(m.scale, c.scale, 1e-9);
        // The picture still covers its box.
        EXPECT_LE(m.translation.x(), 0);
        EXPECT_GE(m.translation.x(), box.width() * (1 - m.scale) - 1e-9);
        EXPECT_LE(m.translation.y(), 0);
        EXPECT_GE(m.translation.y(), box.height() * (1 - m.scale) - 1e-9);
    }
    EXPECT_NEAR(2 * std::exp(-100.0 / 900), 1.79, 0.01);
    EXPECT_NEAR(2 * std::exp(100.0 / 900), 2.24, 0.01);

    // Away from the edges the point under the pointer stays put.
    const GalleryZoomMatrix from{2, {-200, -150}};
    const QPointF focal(210, 160);
    const QPointF before = (focal - from.translation) / from.scale;
    const GalleryZoomMatrix to = gallery_zoom::focalZoom(from, focal, 1.25, box);
    const QPointF after = (focal - to.translation) / to.scale;
    EXPECT_NEAR(after.x(), before.x(), 1e-9);
    EXPECT_NEAR(after.y(), before.y(), 1e-9);
}

TEST(AvatarViewerZoom, TheClampKeepsTheScaledPictureOverItsBox) {
    const QSizeF box(400, 300);
    struct Case {
        const char* what;
        GalleryZoomMatrix in;
        QPointF out;
    };
    const Case cases[] = {
        {"scale 1 never moves", {1, {30, -20}}, {0, 0}},
        {"scale 2 inside its overhang", {2, {-100, -250}}, {-100, -250}},
        {"scale 2 past the right and bottom", {2, {-900, -900}}, {-400, -300}},
        {"scale 2 past the left and top", {2, {15, 5}}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gallery_zoom::clampMatrix(c.in, box).translation, c.out);
    }
    // Without a box (the picture not laid out yet) nothing is clamped.
    EXPECT_EQ(gallery_zoom::clampMatrix({2, {-900, 5}}, QSizeF()).translation, QPointF(-900, 5));
    // A double tap beside the picture zooms about the nearest point of its edge.
    EXPECT_EQ(gallery_zoom::clampToBox({-50, 120}, box), QPointF(0, 120));
    EXPECT_EQ(gallery_zoom::clampToBox({500, 400}, box), QPointF(400, 300));
}

TEST(AvatarViewerZoom, ADoubleTapGoesToTwoAndAHalfAboutThePointAndBack) {
    GalleryZoom zoom;
    zoom.setBoxWidth(400);
    zoom.setBoxHeight(300);
    zoom.doubleTap(100, 100);
    EXPECT_TRUE(zoom.animating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !zoom.animating(); }, 5000));
    EXPECT_DOUBLE_EQ(zoom.scale(), 2.5);
    EXPECT_TRUE(zoom.zoomed());
    // The tapped point is where it was.
    EXPECT_NEAR(zoom.translateX() + 2.5 * 100, 100, 1e-9);
    EXPECT_NEAR(zoom.translateY() + 2.5 * 100, 100, 1e-9);
    // Panning follows while zoomed and stops at the edge.
    zoom.panBy(1000, -40);
    EXPECT_DOUBLE_EQ(zoom.translateX(), 0);
    EXPECT_NEAR(zoom.translateY(), -190, 1e-9);
    zoom.doubleTap(300, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !zoom.animating(); }, 5000));
    EXPECT_DOUBLE_EQ(zoom.scale(), 1);
    EXPECT_FALSE(zoom.zoomed());
    EXPECT_EQ(QPointF(zoom.translateX(), zoom.translateY()), QPointF(0, 0));
    // Unzoomed, a drag does not move the picture.
    zoom.panBy(30, 30);
    EXPECT_EQ(QPointF(zoom.translateX(), zoom.translateY()), QPointF(0, 0));
}
}  // namespace
