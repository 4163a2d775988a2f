// The cat icon: its box at the sizes the pet-health screens use, its outline
// filling the box from edge to edge, and a repaint on a new colour.
#include "widgets/location/cat_icon.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(CatIconTest, TheBoxFollowsTheSize) {
    struct Case {
        double size, width;
    };
    for (const Case c : {Case{18, 22.15}, Case{96, 118.14}, Case{58.1, 71.5}}) {
        const QSizeF box = CatIconPath::boxFor(c.size);
        EXPECT_NEAR(box.width(), c.width, 0.01) << c.size;
        EXPECT_DOUBLE_EQ(box.height(), c.size);
    }
    CatIcon icon;
    icon.setIconSize(96);
    EXPECT_NEAR(icon.implicitWidth(), 118.14, 0.01);
    EXPECT_EQ(icon.implicitHeight(), 96);
}

TEST(CatIconTest, TheOutlineSpansTheDesignRectangleAndFillsTheBox) {
    const QPainterPath path = CatIconPath::outline();
    EXPECT_EQ(path.elementCount(), 1 + 34 * 3);
    const QRectF spread = path.controlPointRect();
    EXPECT_NEAR(spread.left(), 40.5, 1e-9);
    EXPECT_NEAR(spread.top(), 39.3, 1e-9);
    EXPECT_NEAR(spread.right(), 112.0, 1e-9);
    EXPECT_NEAR(spread.bottom(), 97.4, 1e-9);

    // Drawn at 96 high: ink near the left and the bottom edges, none outside.
    const QSizeF box = CatIconPath::boxFor(96);
    QImage image(box.toSize() + QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        CatIconPath::draw(&p, box, Qt::black);
    }
    int minX = image.width(), maxY = 0, maxX = 0, minY = image.height();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_LE(minX, 2);
    EXPECT_GE(maxY, 93);
    EXPECT_LE(maxX, int(box.width()));
    EXPECT_LE(maxY, 96);
}

TEST(CatIconTest, ANewColourRepaints) {
    CatIcon icon;
    QSignalSpy changed(&icon, &CatIcon::colorChanged);
    icon.setColor(Qt::red);
    icon.setColor(Qt::red);
    EXPECT_EQ(changed.size(), 1);
}
