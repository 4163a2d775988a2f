// The crop and draw pages through their models, opened by the navigator as
// the capture preview opens them: what each page hands back (a new file, the
// strokes, or nothing), busy guarding, failures, and pictures stored turned.
#include "await_task.h"
#include "capture_pictures.h"
#include "core/capture/drawing_stroke.h"
#include "core/capture/media_image_layout.h"
#include "image_editor_fixture.h"
#include "screens/capture/image_crop_editor_screen.h"
#include "screens/capture/image_draw_editor_screen.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace capture_pictures;

// Each test opens one page, works its model and then awaits the page's task. The task yields the
// path of the cropped file, or nothing when the page was closed or the crop failed.
class CropPageTest : public ::testing::Test, public ImageEditorPages {
protected:
    void SetUp() override { setUpPages(); }
    void TearDown() override { tearDownPages(); }

    // Opens the page and waits for its first decode.
    ImageCropEditorScreenModel* open(const QString& path) {
        // The task is kept because the page's answer arrives through it later. Meanwhile the test
        // acts on the model that the navigator has on top.
        opening.emplace(openImageCropEditor(&navigator(), path));
        auto* model = topModel<ImageCropEditorScreenModel>();
        EXPECT_TRUE(model);
        // The cast in topModel gives null when another page is on top, so callers check the model
        // before they use it.
        if (!model) return nullptr;
        EXPECT_TRUE(settles([&] { return model->ready() || model->unreadable(); }));
        // Every drag in these tests is given in the coordinates of this 400 × 400 area, not in
        // pixels of the picture.
        model->setAreaSize({400, 400});
        return model;
    }
    // Call it once per open, after apply() or close(): the task is moved out and awaited to its
    // end, and the page has to hand something back for that.
    std::optional<QString> result() {
        EXPECT_TRUE(opening.has_value());
        auto task = std::move(*opening);
        opening.reset();
        return awaitTask(std::move(task));
    }
    // The default name makes it a PNG, so the stored pixels are exactly those of the image.
    QString input(const QImage& image, const QString& name = QStringLiteral("input.png")) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    std::optional<QCoro::Task<std::optional<QString>>> opening;
};

TEST_F(CropPageTest, ADraggedCornerCropsThePictureIntoANewFile) {
    const QImage picture = quadrants(200, 100);
    const QString path = input(picture);
    const QByteArray before = sha256(path);
    ImageCropEditorScreenModel* model = open(path);
    ASSERT_TRUE(model && model->ready());
    EXPECT_EQ(model->imageSize(), QSize(200, 100));
    // 200 × 100 in 400 × 400: the picture lies at (0, 100) and is 400 × 200.
    EXPECT_EQ(model->imageRect(), QRectF(0, 100, 400, 200));

    // The top-left corner dragged to the middle: the lower-right quarter is left.
    model->panStart(10, 105);
    ASSERT_EQ(model->activeHandle(), crop_edit::CropDrag::topLeft);
    // Two steps of (100, 50) add up to (200, 100), half of the 400 × 200 shown. Left and top
    // therefore move to 0.5. The grab point was 10 and 5 away from the corner, and that offset
    // must not enter the result.
    model->panUpdate(100, 50);
    model->panUpdate(100, 50);
    model->panEnd();
    EXPECT_EQ(model->cropRectValue(), QRectF(0.5, 0.5, 0.5, 0.5));
    EXPECT_FALSE(model->activeHandle());

    model->apply();
    // The crop runs on after apply() returns, and the model counts as busy from the call on.
    EXPECT_TRUE(model->busy());
    const std::optional<QString> cropped = result();
    ASSERT_TRUE(cropped);
    EXPECT_TRUE(QFileInfo(*cropped).fileName().startsWith("crop_"));
    EXPECT_EQ(QFileInfo(*cropped).absolutePath(), QDir(dir.filePath("tmp")).absolutePath());
    const QImage part(*cropped);
    // Half of 200 × 100 is 100 × 50, and (50, 25) is its centre, well away from the borders
    // between the coloured quadrants.
    EXPECT_EQ(part.size(), QSize(100, 50));
    EXPECT_TRUE(near(part.pixelColor(50, 25), kBottomRight));
    EXPECT_EQ(sha256(path), before) << "the input changed";
}

TEST_F(CropPageTest, ATurnResetsTheFrameAndTheCropRefersToTheTurnedPicture) {
    const QImage picture = quadrants(200, 100);
    ImageCropEditorScreenModel* model = open(input(picture));
    ASSERT_TRUE(model && model->ready());
    model->panStart(0, 100);
    model->panUpdate(40, 40);
    model->panEnd();
    // The turn must start from a changed frame, or the reset checked below would prove nothing.
    ASSERT_NE(model->cropRectValue(), QRectF(0, 0, 1, 1));

    model->rotate90();
    model->rotate90();  // while the first one runs: ignored
    ASSERT_TRUE(model->busy());
    ASSERT_TRUE(settles([&] { return !model->busy(); }));
    // One quarter turn makes 200 × 100 into 100 × 200. Had the second call run as well, the size
    // would be 200 × 100 again and a second file might lie in the folder.
    EXPECT_EQ(model->imageSize(), QSize(100, 200));
    EXPECT_EQ(model->cropRectValue(), QRectF(0, 0, 1, 1));
    EXPECT_TRUE(QFileInfo(model->workingPath()).fileName().startsWith("xfm_"));
    EXPECT_EQ(written().size(), 1) << written().join(", ").toStdString();

    model->flipHorizontal();
    ASSERT_TRUE(settles([&] { return !model->busy(); }));
    // The flip writes a file of its own beside the turned one, which is still there.
    EXPECT_EQ(written().size(), 2);

    // Apply without a drag: the whole picture, turned once and mirrored.
    model->apply();
    const std::optional<QString> cropped = result();
    ASSERT_TRUE(cropped);
    // The expected picture is turned 270 degrees clockwise, so rotate90() goes a quarter turn
    // counterclockwise. The mirroring comes after the turn, and swapping the two would give a
    // different picture.
    expectLooksLike(QImage(*cropped), mirroredX(clockwise270(picture)));
}

TEST_F(CropPageTest, APhotoStoredTurnedIsSizedAndCroppedUpright) {
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is missing (libimage-exiftool-perl)";
    const QImage upright = quadrants(160, 80);
    // The pixels are stored as 80 × 160, and orientation 6 tells a reader to turn them a quarter
    // clockwise for display.
    const QString path = writeJpeg(dir.filePath("turned.jpg"), storedFor(upright, 6), 6);
    ImageCropEditorScreenModel* model = open(path);
    ASSERT_TRUE(model && model->ready());
    EXPECT_EQ(model->imageSize(), QSize(160, 80));
    EXPECT_EQ(model->picture().size(), QSize(160, 80));
    // Keep the left half: the bottom-right corner dragged to the middle.
    model->panStart(400, 300);
    // The picture is shown from (0, 100) to (400, 300), so the drag started on its bottom-right
    // corner. Moving 200 to the left halves the width and keeps the full height.
    model->panUpdate(-200, 0);
    model->panEnd();
    model->apply();
    const std::optional<QString> cropped = result();
    ASSERT_TRUE(cropped);
    const QImage part(*cropped);
    EXPECT_EQ(part.size(), QSize(80, 80));
    // Both left quadrants must be in the 80 × 80 part, one above the other. A crop taken from the
    // stored, unturned pixels would show other colours here.
    EXPECT_TRUE(near(part.pixelColor(40, 20), kTopLeft));
    EXPECT_TRUE(near(part.pixelColor(40, 60), kBottomLeft));
}

TEST_F(CropPageTest, WhatIsNotAPictureShowsTheErrorAndWritesNothing) {
    ImageCropEditorScreenModel* model = open(notAPicture());
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->unreadable());
    EXPECT_FALSE(model->canApply());
    EXPECT_TRUE(model->imageRect().isEmpty());
    // Without a decoded picture neither call may start any work, so the model is not busy right
    // afterwards.
    model->apply();
    model->rotate90();
    EXPECT_FALSE(model->busy());
    // The error does not end the page by itself. Closing it is what lets the task finish.
    model->close();
    EXPECT_EQ(result(), std::nullopt);
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(CropPageTest, AFailedTurnSaysSoAndLeavesTheEditorAsItWas) {
    const QString path = input(quadrants(200, 100));
    ImageCropEditorScreenModel* model = open(path);
    ASSERT_TRUE(model && model->ready());
    model->panStart(0, 100);
    // The shown picture is 400 × 200, so this moves the left edge by 0.1 and the top edge by 0.2.
    // The frame then differs from the full one and a reset would be noticed.
    model->panUpdate(40, 40);
    model->panEnd();
    const QRectF frame = model->cropRectValue();
    // A file where the temporary folder should be: nothing can be written.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder is swapped after the page has opened, so the picture itself was decoded normally
    // and just the writing fails.
    setUploadTempFolder(dir.filePath("blocked"));

    model->rotate90();
    ASSERT_TRUE(settles([&] { return !model->busy(); }));
    EXPECT_TRUE(toast().isVisible());
    EXPECT_EQ(toast().kind(), AppToast::Error);
    EXPECT_EQ(toast().text(), "Couldn't turn the picture");
    // Path, size and frame have to stay together: a frame kept for one picture would mean another
    // part of a turned one.
    EXPECT_EQ(model->workingPath(), path);
    EXPECT_EQ(model->imageSize(), QSize(200, 100));
    EXPECT_EQ(model->cropRectValue(), frame);

    // A crop that cannot be written closes the editor without a result.
    model->apply();
    EXPECT_EQ(result(), std::nullopt);
    // The text differs from that of the failed turn, so this toast comes from the crop and is not
    // the earlier one still showing.
    EXPECT_EQ(toast().text(), "Couldn't crop the picture");
}

TEST_F(CropPageTest, ClosingReturnsNothingAndWritesNothing) {
    ImageCropEditorScreenModel* model = open(input(quadrants(40, 40)));
    ASSERT_TRUE(model);
    model->close();
    EXPECT_EQ(result(), std::nullopt);
    EXPECT_TRUE(written().isEmpty());
}

// The draw page hands back strokes and writes no picture. No value means the user closed it, while
// an empty list is a real answer: done() with all strokes taken back.
class DrawPageTest : public ::testing::Test, public ImageEditorPages {
protected:
    void SetUp() override { setUpPages(); }
    void TearDown() override { tearDownPages(); }

    ImageDrawEditorScreenModel* open(const QString& path,
                                     const QList<DrawingStroke>& strokes = {}) {
        opening.emplace(openImageDrawEditor(&navigator(), path, strokes));
        auto* model = topModel<ImageDrawEditorScreenModel>();
        EXPECT_TRUE(model);
        if (!model) return nullptr;
        EXPECT_TRUE(settles([&] { return model->ready() || model->unreadable(); }));
        model->setAreaSize({400, 400});
        return model;
    }
    // As on the crop page, this uses up the task, so done() or close() has to come first and a
    // second call needs a new open().
    std::optional<QList<DrawingStroke>> result() {
        EXPECT_TRUE(opening.has_value());
        auto task = std::move(*opening);
        opening.reset();
        return awaitTask(std::move(task));
    }
    // The list must hold at least one point. A single point makes a tap, because the stroke is
    // then started and ended without being extended.
    void drag(ImageDrawEditorScreenModel* model, QList<QPointF> points) {
        model->startStroke(points.first().x(), points.first().y());
        for (qsizetype i = 1; i < points.size(); ++i)
            model->extendStroke(points[i].x(), points[i].y());
        model->endStroke();
    }
    QString picture(int w, int h) {
        // The size is part of the name, so pictures of different sizes do not overwrite each
        // other.
        const QString path = dir.filePath(QStringLiteral("p%1x%2.png").arg(w).arg(h));
        EXPECT_TRUE(quadrants(w, h).save(path));
        return path;
    }

    std::optional<QCoro::Task<std::optional<QList<DrawingStroke>>>> opening;
};

// Width 9 and the eraser are unlike the pen of width 4 that the page gives its copies, so a stroke
// taken over unchanged is noticed.
DrawingStroke strokeOf(QRgb color, QList<QPointF> points) {
    return DrawingStroke{std::move(points), color, 9, DrawingTool::eraser};
}

TEST_F(DrawPageTest, StartsFromTheCallersStrokesAndUndoTakesThemBackOneByOne) {
    const QList<DrawingStroke> initial{strokeOf(0xFFFFFFFF, {{0.1, 0.1}, {0.2, 0.2}}),
                                       strokeOf(0xFF4CAF50, {{0.3, 0.3}, {0.4, 0.4}}),
                                       strokeOf(0xFF2196F3, {{0.5, 0.5}, {0.6, 0.6}})};
    // A second list to compare with at the end, when the page has changed and removed its own
    // strokes.
    const QList<DrawingStroke> callers = initial;
    ImageDrawEditorScreenModel* model = open(picture(200, 200), initial);
    ASSERT_TRUE(model && model->ready());
    // The page goes on in the colour of the caller's last stroke, 0xFF2196F3, and the first new
    // stroke below uses it without any choice of colour.
    EXPECT_EQ(model->currentColor(), QColor(0x21, 0x96, 0xF3));
    EXPECT_TRUE(model->canUndo());
    // The copies are pen strokes of width 4 whatever the caller's said.
    for (const DrawingStroke& s : model->strokes()) {
        EXPECT_EQ(s.width, 4);
        EXPECT_EQ(s.tool, DrawingTool::pen);
    }

    // A 200 × 200 picture fills the whole square area, so every point of these drags lies on it.
    drag(model, {{100, 100}, {150, 120}});
    model->chooseColor(QColor(0xFF, 0x98, 0x00));
    drag(model, {{50, 300}, {60, 310}, {70, 330}});
    ASSERT_EQ(model->strokeCount(), 5);
    EXPECT_EQ(model->strokes()[3].color, 0xFF2196F3);
    EXPECT_EQ(model->strokes()[4].color, 0xFFFF9800);
    EXPECT_EQ(model->strokes()[4].points.size(), 3);

    // Three strokes of the caller and two new ones make five steps, so undo also reaches behind
    // what was drawn on this page.
    for (int i = 0; i < 5; ++i) model->undo();
    EXPECT_FALSE(model->canUndo());
    model->undo();  // nothing left: no change
    EXPECT_EQ(model->strokeCount(), 0);

    model->done();
    const auto strokes = result();
    ASSERT_TRUE(strokes);
    EXPECT_TRUE(strokes->isEmpty()) << "done hands back the list as it is, empty too";
    EXPECT_EQ(initial, callers) << "the caller's strokes changed";
}

TEST_F(DrawPageTest, OnlyPointsOnThePictureCountAndATapLeavesNoStroke) {
    // 400 × 200 in 400 × 400: the picture lies between y 100 and 300.
    ImageDrawEditorScreenModel* model = open(picture(400, 200));
    ASSERT_TRUE(model && model->ready());
    // A start and an end on the picture without a second point leave no stroke, whichever way the
    // tap is made.
    drag(model, {{200, 200}});
    model->startStroke(50, 150);
    model->endStroke();
    drag(model, {{10, 50}, {20, 150}});  // starts off the picture: nothing
    EXPECT_EQ(model->strokeCount(), 0);

    // Leaves the picture and comes back: the outside points are skipped.
    drag(model, {{0, 100}, {100, 200}, {200, 350}, {300, 299}});
    ASSERT_EQ(model->strokeCount(), 1);
    // Each point becomes x / 400 and (y - 100) / 200, so (100, 200) gives (0.25, 0.5) and (300,
    // 299) gives (0.75, 199 / 200). The point at y 350 lies below the picture and is dropped
    // without splitting the stroke. The corner (0, 100) itself still counts as inside.
    const QList<QPointF> expected{{0, 0}, {0.25, 0.5}, {0.75, 199.0 / 200}};
    EXPECT_EQ(model->strokes()[0].points, expected);
    EXPECT_TRUE(model->inProgress().isEmpty());

    model->close();
    EXPECT_EQ(result(), std::nullopt);
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(DrawPageTest, StrokesOnAPhotoStoredTurnedLandWhereTheyWereDrawn) {
    if (!haveExiftool()) GTEST_SKIP() << "exiftool is missing (libimage-exiftool-perl)";
    // Upright 400 × 200, stored 200 × 400 with EXIF orientation 6, as a camera writes it.
    const QImage upright = quadrants(400, 200);
    const QString path = writeJpeg(dir.filePath("turned.jpg"), storedFor(upright, 6), 6);
    ImageDrawEditorScreenModel* model = open(path);
    ASSERT_TRUE(model && model->ready());
    EXPECT_EQ(model->imageSize(), QSize(400, 200));
    EXPECT_EQ(model->imageRect(), QRectF(0, 100, 400, 200));
    // The decoded picture has to be upright as well, not just the reported size, or the user would
    // draw on a turned view.
    EXPECT_EQ(model->picture().size(), QSize(400, 200));
    // A line across the top-right quadrant of the picture as shown.
    drag(model, {{250, 140}, {350, 140}});
    model->done();
    const auto strokes = result();
    ASSERT_TRUE(strokes);
    ASSERT_EQ(strokes->size(), 1);
    // 250 / 400 is 0.625, 350 / 400 is 0.875 and (140 - 100) / 200 is 0.2. The fractions refer to
    // the upright picture, not to the stored pixels.
    const QList<QPointF> expected{{0.625, 0.2}, {0.875, 0.2}};
    EXPECT_EQ(strokes->first().points, expected);

    // Burnt into the upright photo, the line is in the top-right quadrant.
    const QImage burnt = burnStrokes(readUprightPicture(path), *strokes);
    // In pixels the line runs from x 250 to 350 at y 40, so (300, 40) lies in its middle and has
    // the pen's colour exactly. No colour was chosen and no strokes were passed in, so this is the
    // colour the page starts with.
    EXPECT_EQ(burnt.pixelColor(300, 40), QColor(0xE5, 0x39, 0x35));
    // Twenty pixels below the line the photo shows again. It was stored as a JPEG, which is lossy,
    // so its colours are compared with near().
    EXPECT_TRUE(near(burnt.pixelColor(300, 60), kTopRight));
    EXPECT_TRUE(near(burnt.pixelColor(100, 40), kTopLeft));
}

TEST_F(DrawPageTest, APictureThatDoesNotDecodeStillLetsTheUserLeave) {
    const QList<DrawingStroke> initial{strokeOf(0xFF000000, {{0.1, 0.1}, {0.2, 0.2}})};
    ImageDrawEditorScreenModel* model = open(notAPicture(), initial);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->unreadable());
    drag(model, {{100, 100}, {200, 200}});
    // The one stroke left is the caller's. The drag adds none, as there is no picture for its
    // points to lie on.
    EXPECT_EQ(model->strokeCount(), 1);
    model->undo();
    // Undo and done still work here, so the caller gets the emptied list and not the missing value
    // that stands for a closed page.
    model->done();
    const auto strokes = result();
    ASSERT_TRUE(strokes);
    EXPECT_TRUE(strokes->isEmpty());
}

}  // namespace
