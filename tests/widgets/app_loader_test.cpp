// The loader: which form a size, a progress and the large flag choose, the
// determinate ring's stroke and fill, the clockwise sweep from 12 o'clock,
// the white form, and that only a visible loader animates.
#include "view_fixture.h"
#include "widgets/common/app_loader_items.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

// Checks the loader at two depths. The first tests call its static rules, the sweep brush and
// paint() directly, on images in memory, so a wrong number shows without a window. The last one
// builds loaders in a QML view and reads form, whiteForm and animating back as properties, which
// ties the rules to what QML sets. paintLoader gives the progress test the pixels of a bare item
// with nothing drawn behind it.
TEST(AppLoaderRulesTest, TheFormFollowsProgressThenTheLargeFlagThenTheSize) {
    using F = AppLoaderItem::Form;
    // The switch by size lies between 36 and 40: 36 still gives the dots, 40 gives the large form
    // without the flag. The flag lifts 36 to the large form, and progress beats both, as {true,
    // true, 40} shows.
    const struct {
        bool hasProgress, spectacular;
        qreal size;
        F form;
    } cases[] = {
        {false, false, 36, F::OrbitDots},     {false, true, 36, F::Spectacular},
        {false, false, 40, F::Spectacular},   {false, false, 16, F::OrbitDots},
        {true, true, 40, F::DeterminateRing}, {true, false, 16, F::DeterminateRing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppLoaderItem::formFor(c.hasProgress, c.spectacular, c.size), c.form)
            << c.size << " progress " << c.hasProgress << " large " << c.spectacular;
}

TEST(AppLoaderRulesTest, TheRingStrokeIsANinthOfTheSizeButNeverBelowTwoAndAHalf) {
    // 0.09 of 40 is 3.6, but the same share of 20 is only 1.8, so the floor of 2.5 takes over.
    EXPECT_DOUBLE_EQ(AppLoaderItem::ringStrokeFor(20), 2.5);
    EXPECT_DOUBLE_EQ(AppLoaderItem::ringStrokeFor(40), 3.6);
}

TEST(AppLoaderRulesTest, TheSweepRunsClockwiseFromTwelveOClock) {
    // Four colours: red at 12, green at 3, blue at 6, yellow at 9 o'clock.
    QImage image(101, 101, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&image);
        p.fillRect(image.rect(),
                   QBrush(clockwiseSweepFromTop(QPointF(50.5, 50.5),
                                                {Qt::red, Qt::green, Qt::blue, Qt::yellow})));
    }
    // Row and column 50 have their pixel centres at 50.5, on the axes of the sweep, so a sample
    // near the edge lies straight up, right, down or left of the centre.
    const QColor top = image.pixelColor(50, 2);
    const QColor right = image.pixelColor(98, 50);
    const QColor bottom = image.pixelColor(50, 98);
    const QColor left = image.pixelColor(2, 50);
    EXPECT_GT(top.red(), 200) << top.name().toStdString();
    EXPECT_GT(right.green(), 200) << right.name().toStdString();
    // High green alone does not prove the direction: turned anticlockwise, yellow would sit here,
    // and yellow is high in green too. Low red rules it out.
    EXPECT_LT(right.red(), 60);
    EXPECT_GT(bottom.blue(), 200) << bottom.name().toStdString();
    EXPECT_GT(left.red(), 200) << left.name().toStdString();
    EXPECT_GT(left.green(), 200);
}

namespace {

// The painter of one loader drawn into an image.
QImage paintLoader(qreal size, qreal progress, QColor color = {}) {
    AppLoaderItem loader;
    loader.setSize(size);
    // No view lays the item out here, so width and height are set by hand to match size.
    loader.setWidth(size);
    loader.setHeight(size);
    loader.setProgress(progress);
    // An invalid colour, the default argument, leaves the loader's own colour in place.
    if (color.isValid()) loader.setColor(color);
    const int side = static_cast<int>(size);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // The background must have alpha 0, because the progress test judges the drawing by alpha
    // alone.
    image.fill(Qt::transparent);
    QPainter p(&image);
    loader.paint(&p);
    return image;
}

}  // namespace

TEST(AppLoaderRulesTest, ProgressIsClampedFullRingAboveOneTrackOnlyBelowZero) {
    const qreal size = 40;
    // On the ring's middle line: 3 o'clock is a quarter of the way round.
    const int mid = int(size / 2);
    // At size 40 the stroke is 3.6, so ring is int(38.2) = 38. The samples then fall on x = 37 at
    // 3 o'clock and x = 2 at 9 o'clock, both in row 20.
    const int ring = int(size - AppLoaderItem::ringStrokeFor(size) / 2);
    const struct {
        qreal progress;
        bool quarterFilled, threeQuartersFilled;
    } cases[] = {{1.7, true, true}, {-0.2, false, false}, {0.5, true, false}, {0.0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        const QImage image = paintLoader(size, c.progress);
        // The limit of 128 separates the layers: 18 % of 255 is about 46, an opaque arc gives 255.
        // At 0.5 the arc has passed 3 o'clock but not 9.
        const int atThree = image.pixelColor(ring - 1, mid).alpha();
        const int atNine = image.pixelColor(int(size) - ring, mid).alpha();
        // The track alone is drawn at 18 %; the arc is opaque.
        EXPECT_EQ(atThree > 128, c.quarterFilled) << atThree;
        EXPECT_EQ(atNine > 128, c.threeQuartersFilled) << atNine;
        EXPECT_GT(atThree, 20);  // the track is always there
    }
}

namespace {

class AppLoaderViewTest : public ViewTest {};

}  // namespace

TEST_F(AppLoaderViewTest, TheFormsOnLightAndDarkAndOnlyVisibleLoadersAnimate) {
    view->resize(420, 200);
    showText(R"(import QtQuick
import Quillo
Item {
    Rectangle { x: 0; y: 0; width: 420; height: 100; color: "white"
        Row { x: 20; y: 20; spacing: 30
            AppLoader { objectName: "dots"; size: 36 }
            AppLoader { objectName: "large"; size: 56 }
            AppLoader { objectName: "ring"; size: 40; progress: 0.65 }
            AppLoader { objectName: "themed"; size: 56; color: Theme.primary }
            AppLoader { objectName: "hidden"; size: 36; visible: false }
        }
    }
    Rectangle { x: 0; y: 100; width: 420; height: 100; color: "#3d2f8f"
        Row { x: 20; y: 20; spacing: 30
            AppLoader { objectName: "whiteDots"; size: 16; color: "white" }
            AppLoader { objectName: "whiteLarge"; size: 56; color: "white" }
            AppLoader { objectName: "whiteRing"; size: 40; progress: 0.3; color: "white" }
        }
    }
})");
    settle(350);
    grab("app_loader_forms.png");
    // No loader on this page sets the large flag, so size alone separates dots from large.
    // "themed" has a colour that is not white and must not take the white form; "ring" is visible
    // and still must not animate.
    const struct {
        const char* name;
        int form;
        bool white, animating;
    } cases[] = {
        {"dots", AppLoaderItem::OrbitDots, false, true},
        {"large", AppLoaderItem::Spectacular, false, true},
        {"ring", AppLoaderItem::DeterminateRing, false, false},
        {"themed", AppLoaderItem::Spectacular, false, true},
        {"hidden", AppLoaderItem::OrbitDots, false, false},
        {"whiteDots", AppLoaderItem::OrbitDots, true, true},
        {"whiteLarge", AppLoaderItem::Spectacular, true, true},
        {"whiteRing", AppLoaderItem::DeterminateRing, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickItem* loader = item(c.name);
        // A missing loader ends the test here, before the null pointer is used.
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->property("form").toInt(), c.form);
        EXPECT_EQ(loader->property("whiteForm").toBool(), c.white);
        EXPECT_EQ(loader->property("animating").toBool(), c.animating);
    }
    // Hiding a running loader stops its clock; showing it starts it again.
    item("dots")->setVisible(false);
    // Read with no wait in between, so animating has to follow visibility at once and not on a
    // later event.
    EXPECT_FALSE(item("dots")->property("animating").toBool());
    item("dots")->setVisible(true);
    EXPECT_TRUE(item("dots")->property("animating").toBool());
}
