// The crop and draw pages offscreen, by what they show and what clicks and
// drags on them do, in English and Hungarian. Screenshots with
// QUILLO_SCREENSHOT_DIR (tests/capture/real_window.sh takes them in a real
// window).
#include "await_task.h"
#include "capture_pictures.h"
#include "image_editor_fixture.h"
#include "screens/capture/image_crop_editor_screen.h"
#include "screens/capture/image_draw_editor_screen.h"
#include "view_fixture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

using namespace capture_pictures;

// Something like a photo, so a screenshot shows what a user would see: a
// sky, hills and a sun.
QImage landscapePhoto(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The sky runs straight down, so its colour depends on the height alone. Past the last stop at
    // 0.6 the gradient keeps that stop's colour to the bottom.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x4A, 0x90, 0xD9));
    sky.setColorAt(0.6, QColor(0xF6, 0xC8, 0x8E));
    // A new QImage starts with undefined pixels, so this first fill has to cover the whole
    // rectangle.
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x82));
    p.drawEllipse(QPointF(w * 0.72, h * 0.34), h * 0.11, h * 0.11);
    QPainterPath hills;
    // The hills run from 0.7 of the height at the left edge to 0.58 at the right and are closed
    // through the bottom corners. No control point lies lower than 0.85 of the height, so a point
    // at 0.9 is green at any x; the crop page test samples there.
    hills.moveTo(0, h * 0.7);
    hills.cubicTo(w * 0.25, h * 0.5, w * 0.45, h * 0.85, w * 0.7, h * 0.62);
    hills.cubicTo(w * 0.85, h * 0.52, w * 0.95, h * 0.6, w, h * 0.58);
    hills.lineTo(w, h);
    hills.lineTo(0, h);
    hills.closeSubpath();
    p.setBrush(QColor(0x3E, 0x7B, 0x4F));
    p.drawPath(hills);
    p.end();
    return image;
}

// Shared ground of the crop and draw page tests: a window from ViewTest and a navigator with pages
// from ImageEditorPages. The helpers link three coordinate systems: inWindow goes from an item's
// own points to whole window pixels, dragThrough takes window pixels, and colourAt goes from
// window pixels to those of a grabbed image.
class EditorViewTest : public ViewTest, public ImageEditorPages {
protected:
    // The window closes first because the QML page in it refers to the model and the navigator it
    // was shown with. The pages go next and the base fixture last.
    void TearDown() override {
        closeView();
        tearDownPages();
        ViewTest::TearDown();
    }
    // The size matters to the tests: 1200 × 800 becomes 800 × 1200 after a quarter turn, which
    // tells a turned picture from an unturned one. The save is checked with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    QString photo() {
        const QString path = dir.filePath("photo.jpg");
        EXPECT_TRUE(landscapePhoto(1200, 800).save(path, "JPEG", 92));
        return path;
    }
    // Presses at one point of the window, moves through the others, releases at the last.
    void dragThrough(const QList<QPoint>& points) {
        // The list must not be empty. The moves include the last point, so the page has seen the
        // pointer there before the button is released; settling after each move lets the page
        // handle it before the next.
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, points.first());
        for (qsizetype i = 1; i < points.size(); ++i) {
            QTest::mouseMove(view.get(), points[i]);
            settle();
        }
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, points.last());
        settle();
    }
    // Rounds to whole pixels, so a drag can land up to half a pixel off the point asked for. The
    // tests compare the resulting fractions with a tolerance for this reason.
    QPoint inWindow(const QString& objectName, QPointF local) {
        return item(objectName)->mapToScene(local).toPoint();
    }
    // The colour a grabbed window shows at a point of the scene, whatever
    // the pixel ratio it was drawn at.
    static QColor colourAt(const QImage& shot, QPoint scenePoint) {
        // At a pixel ratio of 2, scene point (10, 20) is read from image pixel (20, 40).
        return shot.pixelColor((QPointF(scenePoint) * shot.devicePixelRatio()).toPoint());
    }
};

class CropEditorViewTest : public EditorViewTest {
protected:
    // Opens the crop page through the navigator, finds its model on top, loads the QML around that
    // model and waits until the picture is either readable or refused. Returns null only when no
    // model was found; callers check ready() or unreadable() to see which way the loading went.
    ImageCropEditorScreenModel* showCrop(const char* locale, const QString& path) {
        setUpPages(locale);
        // The task stays in the fixture because its value comes only when the page ends. A QCoro
        // task starts running at once, so the model can be looked up on the next line without
        // awaiting anything.
        opening.emplace(openImageCropEditor(&navigator(), path));
        auto* model = topModel<ImageCropEditorScreenModel>();
        EXPECT_TRUE(model);
        if (!model) return nullptr;
        show("screens/capture/ImageCropEditorScreen.qml",
             {{"model", QVariant::fromValue<QObject*>(model)},
              {"navigator", QVariant::fromValue<QObject*>(&navigator())}});
        // As the page stack does: the page item owns its model from now on.
        navigator().adoptModel(navigator().top().id, qobject_cast<QQuickItem*>(root));
        // Both outcomes end the wait, so a test with a broken file does not have to run into a
        // timeout.
        EXPECT_TRUE(settles([&] { return model->ready() || model->unreadable(); }));
        settle();
        return model;
    }
    // Call it after the page was closed or its result applied, and once for each opening: the task
    // is moved out and the optional is emptied, so a second call would have nothing to
    // dereference.
    std::optional<QString> result() {
        auto task = std::move(*opening);
        opening.reset();
        return awaitTask(std::move(task));
    }
    // The outer optional says whether a page was opened and not yet collected. The inner one is
    // the page's answer: a file path, or nothing when the page was closed without applying.
    std::optional<QCoro::Task<std::optional<QString>>> opening;
};

// One language's expected texts, held as UTF-8 and compared through QString::fromUtf8. The locale
// also names the screenshot and the test instance.
struct CropTexts {
    const char* locale;
    const char* hint;
    const char* rotate;
    const char* flipH;
    const char* flipV;
};

class CropEditorLanguageTest : public CropEditorViewTest,
                               public ::testing::WithParamInterface<CropTexts> {};

// Runs once per language. The texts are compared with the page's own items, while the picture and
// the frame are judged by colours in a grab.
TEST_P(CropEditorLanguageTest, ShowsThePictureTheFrameAndItsTools) {
    const CropTexts& c = GetParam();
    ImageCropEditorScreenModel* model = showCrop(c.locale, photo());
    ASSERT_TRUE(model && model->ready());
    EXPECT_EQ(textOf("cropEditorHint"), QString::fromUtf8(c.hint));
    EXPECT_EQ(item("cropEditorRotate")->property("tooltip").toString(),
              QString::fromUtf8(c.rotate));
    EXPECT_EQ(item("cropEditorFlipHorizontal")->property("tooltip").toString(),
              QString::fromUtf8(c.flipH));
    EXPECT_EQ(item("cropEditorFlipVertical")->property("tooltip").toString(),
              QString::fromUtf8(c.flipV));
    EXPECT_TRUE(shown("cropEditorPicture"));
    EXPECT_FALSE(shown("cropEditorLoading"));
    EXPECT_FALSE(shown("cropEditorBusy"));
    EXPECT_TRUE(item("cropEditorApply")->isEnabled());

    // The frame's corner discs are white over the picture; the hills show
    // through; the page around is black.
    const QRectF r = model->imageRect();
    const QImage shot = grab(QStringLiteral("crop_editor_%1.png").arg(c.locale));
    // Two pixels in from the corner lies on the picture even after rounding, and still well within
    // the disc drawn there.
    const QPoint corner = inWindow("cropEditorArea", r.topLeft() + QPointF(2, 2));
    EXPECT_EQ(colourAt(shot, corner), QColor(Qt::white));
    // The centre plus 0.4 of the height is 0.9 of the way down, below the lowest hill line. The
    // hill colour has a green value of 0x7B, which is 123, so the limit of 80 leaves room for JPEG
    // loss and scaling.
    const QPoint hills = inWindow("cropEditorArea", r.center() + QPointF(0, r.height() * 0.4));
    EXPECT_GT(colourAt(shot, hills).green(), 80) << "the hills are not shown";
    EXPECT_EQ(colourAt(shot, QPoint(3, 3)), QColor(Qt::black));
    model->close();
    EXPECT_EQ(result(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CropEditorLanguageTest,
    ::testing::Values(CropTexts{"en", "Drag the corners to crop", "Rotate 90°", "Flip horizontal",
                                "Flip vertical"},
                      CropTexts{"hu", "Húzd a sarkokat a vágáshoz", "Forgatás 90°",
                                "Tükrözés vízszintesen", "Tükrözés függőlegesen"}),
    [](const ::testing::TestParamInfo<CropTexts>& info) { return std::string(info.param.locale); });

// Follows one edit from start to end: drag a corner, look at the dimming, turn the picture, apply.
// The turn puts the frame back to the whole picture, so the file handed back is the full turned
// picture and not the half chosen before.
TEST_F(CropEditorViewTest, DraggingACornerDimsTheCutAwayPartAndApplyHandsBackTheFile) {
    ImageCropEditorScreenModel* model = showCrop("en", photo());
    ASSERT_TRUE(model && model->ready());
    const QRectF r = model->imageRect();
    // The press is a pixel inside the corner and every point is rounded, so the frame can end
    // slightly off one half; the tolerance of 0.01 below takes that up.
    dragThrough(
        {inWindow("cropEditorArea", r.bottomRight() - QPointF(1, 1)),
         inWindow("cropEditorArea", r.bottomRight() - QPointF(r.width() / 4, 0)),
         inWindow("cropEditorArea", r.bottomRight() - QPointF(r.width() / 2, r.height() / 2))});
    const QRectF frame = model->cropRectValue();
    EXPECT_NEAR(frame.right(), 0.5, 0.01);
    EXPECT_NEAR(frame.bottom(), 0.5, 0.01);

    // The cut-away part is dimmed: darker than the same spot before.
    const QImage shot = grab("crop_editor_dragged.png");
    // This spot and the kept one lie at the same height, 0.1 of the way down and clear of the sun.
    // The sky changes only downwards, so without dimming both would have the same colour.
    const QPoint cut =
        inWindow("cropEditorArea", QPointF(r.left() + r.width() * 0.9, r.top() + r.height() * 0.1));
    const QColor dimmed = colourAt(shot, cut);
    const QColor kept =
        colourAt(shot, inWindow("cropEditorArea",
                                QPointF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.1)));
    // The kept sky has a lightness of about 153 here, which puts the limit near 96: half as light,
    // with 20 to spare.
    EXPECT_LT(dimmed.lightness(), kept.lightness() / 2 + 20);

    click("cropEditorRotate");
    // The turn is finished only when the model stops being busy; the size and the frame are read
    // after that.
    EXPECT_TRUE(settles([&] { return !model->busy(); }));
    EXPECT_EQ(model->imageSize(), QSize(800, 1200));
    EXPECT_EQ(model->cropRectValue(), QRectF(0, 0, 1, 1));

    click("cropEditorApply");
    const std::optional<QString> cropped = result();
    ASSERT_TRUE(cropped);
    EXPECT_EQ(QImage(*cropped).size(), QSize(800, 1200));
}

// With an unreadable file the page still opens, but its tools are off. Closing it gives no result,
// and no file has been written.
TEST_F(CropEditorViewTest, ANonPictureShowsTheErrorAndOnlyCloseWorks) {
    ImageCropEditorScreenModel* model = showCrop("hu", notAPicture());
    ASSERT_TRUE(model && model->unreadable());
    EXPECT_TRUE(shown("cropEditorUnreadable"));
    EXPECT_EQ(textOf("cropEditorUnreadable"), QString::fromUtf8("Ez a fájl nem megnyitható kép."));
    EXPECT_FALSE(shown("cropEditorLoading"));
    EXPECT_FALSE(item("cropEditorApply")->isEnabled());
    EXPECT_FALSE(item("cropEditorRotate")->isEnabled());
    grab("crop_editor_unreadable_hu.png");
    click("cropEditorClose");
    EXPECT_EQ(result(), std::nullopt);
    EXPECT_TRUE(written().isEmpty());
}

class DrawEditorViewTest : public EditorViewTest {
protected:
    // Opens the draw page as showCrop does for the crop page; the strokes given are the ones the
    // drawing starts with.
    ImageDrawEditorScreenModel* showDraw(const char* locale, const QString& path,
                                         const QList<DrawingStroke>& strokes = {}) {
        setUpPages(locale);
        opening.emplace(openImageDrawEditor(&navigator(), path, strokes));
        auto* model = topModel<ImageDrawEditorScreenModel>();
        EXPECT_TRUE(model);
        if (!model) return nullptr;
        show("screens/capture/ImageDrawEditorScreen.qml",
             {{"model", QVariant::fromValue<QObject*>(model)},
              {"navigator", QVariant::fromValue<QObject*>(&navigator())}});
        // As the page stack does: the page item owns its model from now on.
        navigator().adoptModel(navigator().top().id, qobject_cast<QQuickItem*>(root));
        EXPECT_TRUE(settles([&] { return model->ready() || model->unreadable(); }));
        settle();
        return model;
    }
    // Like the crop fixture's result(), good for one call after the page has ended.
    std::optional<QList<DrawingStroke>> result() {
        auto task = std::move(*opening);
        opening.reset();
        return awaitTask(std::move(task));
    }
    // The inner optional keeps a page closed without a result apart from one that handed back a
    // list, even an empty one.
    std::optional<QCoro::Task<std::optional<QList<DrawingStroke>>>> opening;
};

TEST_F(DrawEditorViewTest, DrawsInTheChosenColourUndoesAndHandsTheStrokesBack) {
    ImageDrawEditorScreenModel* model = showDraw("en", photo());
    ASSERT_TRUE(model && model->ready());
    EXPECT_FALSE(item("drawEditorUndo")->isEnabled());
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(item(QStringLiteral("drawEditorSwatch%1").arg(i))) << i;
    // Red is chosen at first: its ring is the wide one.
    EXPECT_EQ(item("drawEditorSwatch2")->property("chosen").toBool(), true);

    const QRectF r = model->imageRect();
    // Points are chosen as fractions of the shown picture, so the test does not depend on the
    // window size, and the stroke handed back can be compared with the same 0.2 and 0.3.
    const QPointF a = r.topLeft() + QPointF(r.width() * 0.2, r.height() * 0.3);
    const QPointF b = r.topLeft() + QPointF(r.width() * 0.6, r.height() * 0.3);
    dragThrough({inWindow("drawEditorArea", a), inWindow("drawEditorArea", (a + b) / 2),
                 inWindow("drawEditorArea", b)});
    ASSERT_EQ(model->strokeCount(), 1);
    EXPECT_TRUE(item("drawEditorUndo")->isEnabled());

    click("drawEditorSwatch6");
    EXPECT_EQ(model->currentColor(), QColor(0x21, 0x96, 0xF3));
    EXPECT_TRUE(item("drawEditorSwatch6")->property("chosen").toBool());
    // This line runs between 0.7 and 0.5 of the height and the first lies at 0.3, so they do not
    // cross and each can be sampled for its own colour.
    const QPointF c = r.topLeft() + QPointF(r.width() * 0.3, r.height() * 0.7);
    const QPointF d = r.topLeft() + QPointF(r.width() * 0.8, r.height() * 0.5);
    dragThrough({inWindow("drawEditorArea", c), inWindow("drawEditorArea", (c + d) / 2),
                 inWindow("drawEditorArea", d)});
    ASSERT_EQ(model->strokeCount(), 2);

    const QImage shot = grab("draw_editor_en.png");
    // The middle of each line was one of the points dragged through, so ink must lie there. The
    // first line still being red shows that choosing blue changed only what was drawn afterwards.
    const QColor red = colourAt(shot, inWindow("drawEditorArea", (a + b) / 2));
    EXPECT_TRUE(near(red, QColor(0xE5, 0x39, 0x35))) << red.name().toStdString();
    const QColor blue = colourAt(shot, inWindow("drawEditorArea", (c + d) / 2));
    EXPECT_TRUE(near(blue, QColor(0x21, 0x96, 0xF3))) << blue.name().toStdString();

    // Undo takes away the latest stroke, the blue one, so the list handed back holds only the red.
    click("drawEditorUndo");
    EXPECT_EQ(model->strokeCount(), 1);
    click("drawEditorDone");
    const auto strokes = result();
    ASSERT_TRUE(strokes);
    ASSERT_EQ(strokes->size(), 1);
    // The colour is 0xAARRGGBB: opaque, then the same E5, 39, 35 as was looked for on screen.
    EXPECT_EQ(strokes->first().color, 0xFFE53935);
    EXPECT_NEAR(strokes->first().points.first().x(), 0.2, 0.01);
    EXPECT_NEAR(strokes->first().points.first().y(), 0.3, 0.01);
}

TEST_F(DrawEditorViewTest, InHungarianWithStrokesToStartFromAndClosedWithoutThem) {
    // The points are fractions of the picture, as in the strokes that the page hands back.
    const QList<DrawingStroke> initial{
        DrawingStroke{{{0.1, 0.8}, {0.3, 0.6}, {0.5, 0.75}}, 0xFFFFEB3B, 4, DrawingTool::pen},
        DrawingStroke{{{0.55, 0.2}, {0.9, 0.3}}, 0xFF9C27B0, 4, DrawingTool::pen}};
    ImageDrawEditorScreenModel* model = showDraw("hu", photo(), initial);
    ASSERT_TRUE(model && model->ready());
    EXPECT_TRUE(item("drawEditorUndo")->isEnabled());
    EXPECT_EQ(item("drawEditorUndo")->property("tooltip").toString(),
              QString::fromUtf8("Visszavonás"));
    EXPECT_EQ(item("drawEditorDone")->property("tooltip").toString(), QString::fromUtf8("Kész"));
    // Without strokes to start from, swatch 2 is the chosen one; here the starting strokes have
    // moved the choice to swatch 7.
    EXPECT_TRUE(item("drawEditorSwatch7")->property("chosen").toBool());
    grab("draw_editor_hu.png");
    // One of the two strokes is undone before closing. The result is nothing at all, not the one
    // stroke left, so the caller can tell that the edit was dropped.
    click("drawEditorUndo");
    click("drawEditorClose");
    EXPECT_EQ(result(), std::nullopt);
}

}  // namespace
