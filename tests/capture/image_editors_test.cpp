// The media editors without pixels on screen: where a picture lies in an
// editor (contain fit, touches relative to it, sizes read from files), the
// crop frame's corners, the image work of a turn, a mirror and a crop on
// files of their own, and the crop and draw pages driven through their
// models as the navigator opens them.
#include "await_task.h"
#include "capture_pictures.h"
#include "core/capture/media_image_layout.h"
#include "image_editor_fixture.h"
#include "screens/capture/image_crop_editor.h"
#include "screens/capture/image_crop_editor_screen.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace capture_pictures;
using crop_edit::CropDrag;
using crop_edit::CropRect;

// The scale is the smaller of the two side ratios, and the space left over is halved. For 2000 ×
// 1000 in 400 × 400 the ratios are 0.2 and 0.4, so the picture is 400 × 200 with 100 above and
// below. A 10 × 10 picture in 300 × 200 grows twentyfold to 200 × 200 and starts at x = 50. An
// empty picture or area gives an empty rectangle.
TEST(MediaImageLayout, ThePictureFitsInsideTheAreaAndIsCentred) {
    struct Case {
        const char* what;
        QSizeF picture, area;
        QRectF expected;
    };
    const Case cases[] = {
        {"wide in a square", {2000, 1000}, {400, 400}, {0, 100, 400, 200}},
        {"tall in a square", {1000, 2000}, {400, 400}, {100, 0, 200, 400}},
        {"same shape: fills it", {800, 600}, {400, 300}, {0, 0, 400, 300}},
        {"small picture grows to fit", {10, 10}, {300, 200}, {50, 0, 200, 200}},
        {"wide area", {300, 400}, {1000, 400}, {350, 0, 300, 400}},
        {"no area yet", {300, 400}, {0, 0}, {}},
        {"no picture", {0, 0}, {400, 400}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MediaImageLayout layout = MediaImageLayout::fit(c.picture, c.area);
        // The picture's own size is kept even when there is no area to place it in.
        EXPECT_EQ(layout.imageSize, c.picture);
        EXPECT_EQ(layout.imageRect, c.expected);
    }
}

// The picture lies at (0, 100) and is 400 × 200, so the touch (399, 299) gives 399/400 and (299 −
// 100)/200. The left and top edges belong to the picture, the right and bottom ones do not, which
// keeps both fractions below 1.
TEST(MediaImageLayout, TouchesAreRelativeToThePictureAndOnlyOnIt) {
    const MediaImageLayout layout = MediaImageLayout::fit({2000, 1000}, {400, 400});
    struct Case {
        const char* what;
        QPointF touch;
        std::optional<QPointF> expected;
    };
    const Case cases[] = {
        {"top-left corner", {0, 100}, QPointF(0, 0)},
        {"middle", {200, 200}, QPointF(0.5, 0.5)},
        {"just inside the bottom right", {399, 299}, QPointF(399.0 / 400, 199.0 / 200)},
        {"on the right edge", {400, 150}, std::nullopt},
        {"on the bottom edge", {150, 300}, std::nullopt},
        {"above, in the black band", {200, 99.5}, std::nullopt},
        {"left of the area", {-1, 150}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(layout.normalizeTouch(c.touch), c.expected);
    }
    // A default layout has an empty rectangle, so even its own origin is not a touch on the
    // picture and nothing is divided by a zero size.
    EXPECT_EQ(MediaImageLayout{}.normalizeTouch({0, 0}), std::nullopt);
}

// Gives each test a temporary folder that is removed with the fixture. A failed ASSERT in SetUp
// keeps the test body from running without one.
class PictureFilesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

// A layout read from a file uses an area of 1 × 1, so its rectangle is in fractions. For 300 × 100
// the height is 1/3 with 1/3 above; for 50 × 100 the width is 0.5 with 0.25 to the left.
TEST_F(PictureFilesTest, AFilesLayoutIsThePictureUprightInAUnitSquare) {
    const QString png = dir.filePath("wide.png");
    ASSERT_TRUE(quadrants(300, 100).save(png));
    const QString webp = dir.filePath("tall.webp");
    // Writing WebP depends on an installed Qt image plugin, so a failed save only leaves out the
    // WebP check. Once the file is written, it has to be readable too.
    const bool webpWritten = quadrants(50, 100).save(webp, "WEBP");
    // The pixels are stored turned and tagged with EXIF orientation 6, so that a reader obeying
    // the tag sees the 400 × 300 picture again. An empty path leaves out the check below.
    const QString turned =
        writeJpeg(dir.filePath("turned.jpg"), storedFor(quadrants(400, 300), 6), 6);
    // Words under a .png name: the contents have to decide, not the ending.
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain words");
    text.close();

    auto layout = awaitTask(MediaImageLayout::fromFile(png));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->imageSize, QSizeF(300, 100));
    EXPECT_EQ(layout->imageRect, QRectF(0, 1.0 / 3, 1, 1.0 / 3));

    if (webpWritten) {
        layout = awaitTask(MediaImageLayout::fromFile(webp));
        ASSERT_TRUE(layout) << "WebP does not decode (qt6-image-formats-plugins)";
        EXPECT_EQ(layout->imageSize, QSizeF(50, 100));
        EXPECT_EQ(layout->imageRect, QRectF(0.25, 0, 0.5, 1));
    }
    if (!turned.isEmpty()) {
        // Stored 300 × 400 with a quarter turn: shown, and so laid out, 400 × 300.
        layout = awaitTask(MediaImageLayout::fromFile(turned));
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->imageSize, QSizeF(400, 300));
        EXPECT_EQ(layout->imageRect, QRectF(0, 0.125, 1, 0.75));
    }
    EXPECT_FALSE(awaitTask(MediaImageLayout::fromFile(text.fileName())));
    EXPECT_FALSE(awaitTask(MediaImageLayout::fromFile(dir.filePath("missing.jpg"))));
}

// The size limit holds for the longer side of the upright picture: 400 × 200 with a limit of 100
// becomes 100 × 50.
TEST_F(PictureFilesTest, APictureForTheScreenIsUprightAndNoLargerThanAsked) {
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is missing (libimage-exiftool-perl)";
    const QImage upright = quadrants(400, 200);
    // EXIF orientation 1 is upright, 3 is upside down, and 6 and 8 are quarter turns, where the
    // stored width and height are swapped. The result has to be the same for all four.
    for (int n : {1, 3, 6, 8}) {
        SCOPED_TRACE(n);
        const QString path =
            writeJpeg(dir.filePath(QStringLiteral("o%1.jpg").arg(n)), storedFor(upright, n), n);
        expectLooksLike(readUprightPicture(path), upright);
        const QImage small = readUprightPicture(path, 100);
        EXPECT_EQ(small.size(), QSize(100, 50));
        expectLooksLike(small, upright.scaled(100, 50));
    }
}

// The choice is the first corner within reach in a fixed order, not the closest one. In the last
// case the frame spans x 200 to 220 with its bottom at 100; the start (215, 100) is 15 px from the
// bottom left and 5 px from the bottom right, yet the bottom left is taken. Reach ends below 44
// px: 43 still picks a corner, 44 does not.
TEST(CropFrame, ADragStartsOnTheNearestCornerInOrderOrOnNone) {
    const QRectF r(0, 0, 400, 200);
    struct Case {
        const char* what;
        // Left, top, right and bottom as fractions of the picture; an empty initialiser is the
        // whole picture.
        CropRect crop;
        QPointF start;
        std::optional<CropDrag> expected;
    };
    const Case cases[] = {
        {"on the top-left corner", {}, {0, 0}, CropDrag::topLeft},
        {"near the bottom right", {}, {380, 190}, CropDrag::bottomRight},
        {"43 px from the top right", {}, {357, 0}, CropDrag::topRight},
        {"44 px from every corner", {}, {44, 0}, std::nullopt},
        {"the middle", {}, {200, 100}, std::nullopt},
        {"a small frame: both left corners near, top-left wins",
         {0.5, 0.5, 0.55, 0.6},
         {200, 110},
         CropDrag::topLeft},
        {"a small frame: bottom corners only",
         {0.5, 0.1, 0.55, 0.5},
         {215, 100},
         CropDrag::bottomLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crop_edit::pickHandle(c.start, r, c.crop), c.expected);
    }
}

TEST(CropFrame, CornersMoveByTheDragAndStopAtTheEdgesAndTheSmallestFrame) {
    // The picture does not start at the origin here, which shows that its position plays no part
    // in a drag.
    const QRectF r(32, 32, 400, 200);
    struct Case {
        const char* what;
        CropRect from;
        CropDrag handle;
        QPointF delta;
        CropRect expected;
    };
    const Case cases[] = {
        {"top-left inwards", {}, CropDrag::topLeft, {40, 20}, {0.1, 0.1, 1, 1}},
        {"top-left far right stops short of the right edge",
         {},
         CropDrag::topLeft,
         {1000, 0},
         {0.95, 0, 1, 1}},
        {"top-left beyond the picture stops at 0",
         {0.2, 0.2, 1, 1},
         CropDrag::topLeft,
         {-500, -500},
         {0, 0, 1, 1}},
        {"top-right left and down", {}, CropDrag::topRight, {-100, 50}, {0, 0.25, 0.75, 1}},
        {"bottom-left up past the top",
         {0, 0.5, 1, 1},
         CropDrag::bottomLeft,
         {0, -400},
         {0, 0.5, 1, 0.55}},
        {"bottom-right out past the edge",
         {0, 0, 0.5, 0.5},
         CropDrag::bottomRight,
         {900, 900},
         {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CropRect got = crop_edit::dragged(c.from, c.handle, c.delta, r);
        // The fractions come from double arithmetic such as 0.5 + 0.05, so they are compared with
        // a tiny tolerance.
        EXPECT_NEAR(got.left, c.expected.left, 1e-9);
        EXPECT_NEAR(got.top, c.expected.top, 1e-9);
        EXPECT_NEAR(got.right, c.expected.right, 1e-9);
        EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-9);
    }
}

// With 10 px, 0.25 is 2.5 and rounds to 3, and a span of 0.05 is half a pixel and rounds up to 1.
// In the last case 0.99 is 9.9 and would round to 10, outside the picture, so the start is held at
// 9 and the size at 1.
TEST(CropFrame, TheFrameInPixelsIsRoundedAndNeverEmpty) {
    struct Case {
        const char* what;
        CropRect crop;
        int w, h;
        QRect expected;
    };
    const Case cases[] = {
        {"untouched: the whole picture", {}, 640, 480, {0, 0, 640, 480}},
        {"a twentieth of 10 px is 1 px", {0.5, 0, 0.55, 1}, 10, 10, {5, 0, 1, 10}},
        {"halves round away from zero", {0.25, 0.25, 0.75, 0.75}, 10, 10, {3, 3, 5, 5}},
        {"a frame at the far edge keeps a pixel", {0.99, 0.99, 1, 1}, 10, 10, {9, 9, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(crop_edit::pixelRect(c.crop, c.w, c.h), c.expected);
    }
}

// The same temporary folder under a suite name of its own.
class CropFilesTest : public PictureFilesTest {};

TEST_F(CropFilesTest, TurnsMirrorsAndCropsGiveTheExpectedPixelsInNewFiles) {
    const QImage picture = quadrants(120, 60);
    const QString input = dir.filePath("input.png");
    ASSERT_TRUE(picture.save(input));
    // Taken before any edit and compared after the three transforms and the crop, so a change to
    // the input by one of them is caught.
    const QByteArray before = sha256(input);
    struct Case {
        const char* what;
        crop_edit::Transform transform;
        QImage expected;
    };
    const Case cases[] = {
        {"a quarter turn anticlockwise", crop_edit::Transform::rotateLeft, clockwise270(picture)},
        {"mirrored left-right", crop_edit::Transform::mirrorHorizontal, mirroredX(picture)},
        {"mirrored top-bottom", crop_edit::Transform::mirrorVertical, mirroredY(picture)},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes to its own file, so none can pass on the output of the one before.
        const QString out = dir.filePath(QStringLiteral("xfm_%1.jpg").arg(i++));
        const crop_edit::EditOutcome done = crop_edit::transformFile(input, c.transform, out);
        ASSERT_TRUE(done.error.isEmpty()) << done.error.toStdString();
        EXPECT_EQ(done.path, out);
        // The turn swaps the sides, from 120 × 60 to 60 × 120; the mirrors keep them.
        EXPECT_EQ(done.size, c.expected.size());
        // JPEG loses detail, so the pictures are compared by their look and not pixel for pixel.
        expectLooksLike(QImage(out), c.expected);
        // An empty answer means that the quality could not be told, and the check is left out.
        // Transforms are saved at 92, the crop further down at 90.
        const QByteArray quality = jpegQuality(out);
        if (!quality.isEmpty()) EXPECT_EQ(quality, "92");
    }

    // The top-right quarter alone.
    const QString cropped = dir.filePath("crop.jpg");
    // The fractions cut x from 60 to 120 and y from 0 to 30 out of the 120 × 60 picture, which is
    // 60 × 30.
    const crop_edit::EditOutcome done = crop_edit::cropFile(input, {0.5, 0, 1, 0.5}, cropped);
    ASSERT_TRUE(done.error.isEmpty());
    const QImage part(cropped);
    EXPECT_EQ(part.size(), QSize(60, 30));
    // One point near each corner of the crop: if the frame had slipped well into a neighbouring
    // quarter, at least one of them would show another colour.
    for (const QPoint at : {QPoint(2, 2), QPoint(57, 2), QPoint(2, 27), QPoint(57, 27)})
        EXPECT_TRUE(near(part.pixelColor(at), kTopRight)) << at.x() << "," << at.y();
    const QByteArray quality = jpegQuality(cropped);
    if (!quality.isEmpty()) EXPECT_EQ(quality, "90");
    EXPECT_EQ(sha256(input), before) << "the input changed";
}

// The file has a .jpg name but holds words. Both edits report it as unreadable, and as they share
// one output path, the single check at the end covers both.
TEST_F(CropFilesTest, WhatIsNotAPictureWritesNothing) {
    QFile text(dir.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing flushes the words to disk before the edits open the file by its name.
    text.close();
    const QString out = dir.filePath("out.jpg");
    EXPECT_TRUE(crop_edit::transformFile(text.fileName(), crop_edit::Transform::rotateLeft, out)
                    .unreadable);
    EXPECT_TRUE(crop_edit::cropFile(text.fileName(), {}, out).unreadable);
    EXPECT_FALSE(QFileInfo::exists(out));
}

}  // namespace
