/*
 * Checks the receipt ticks on three levels: single alpha probes on freshly painted images, whole
 * images against stored references, and the QML item drawn over a coloured background. The probes
 * use the icon's own units, in which a mark is 11 wide with its centre at 5.5, 5.5 and the second
 * mark sits 6 further right. The same points are used again in the QML test, where colour takes
 * the place of alpha.
 */
#include "widgets/message_text/vantro_receipt.h"

#include "view_fixture.h"

#include <QDir>
#include <QFile>

namespace {

// The result becomes part of the reference file names, so changing a word here means renaming the
// images too.
const char* stateName(VantroReceiptState s) {
    switch (s) {
        case VantroReceiptState::sent:
            return "sent";
        case VantroReceiptState::delivered:
            return "delivered";
        case VantroReceiptState::read:
            break;
    }
    return "read";
}

// Coordinates are in icon units and are scaled by the image's device pixel ratio, then cut to
// whole pixels: at ratio 4, x = 0.55 reads column 2. The probes are right only if the painted
// image carries its scale as that ratio.
int alphaAt(const QImage& image, double x, double y) {
    const double dpr = image.devicePixelRatio();
    return qAlpha(image.pixel(int(x * dpr), int(y * dpr)));
}

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
    // One more than two channels can differ, so images of unequal size fail any tolerance.
    if (a.size() != b.size()) return 256;
    // Premultiplied, a fully clear pixel is zero in every channel, so a colour hidden under alpha
    // 0 does not count as a difference.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

TEST(VantroReceipt, SizesAndColours) {
    EXPECT_EQ(vantroReceiptWidth(VantroReceiptState::sent), 11);
    EXPECT_EQ(vantroReceiptWidth(VantroReceiptState::delivered), 17);
    EXPECT_EQ(vantroReceiptWidth(VantroReceiptState::read), 17);
    // An invalid colour selects the default for light or dark; a valid one wins over both.
    EXPECT_EQ(vantroReceiptColour(true, {}), QColor(Qt::white));
    EXPECT_EQ(vantroReceiptColour(false, {}), QColor(0xFF7A7A7F));
    EXPECT_EQ(vantroReceiptColour(true, QColor(0xFF00AA00)), QColor(0xFF00AA00));
}

TEST(VantroReceipt, ErasingCutsThroughToTheBackground) {
    const QColor c(0xFF7A7A7F);
    const QImage sent = paintVantroReceipt(VantroReceiptState::sent, c, 4);
    const QImage delivered = paintVantroReceipt(VantroReceiptState::delivered, c, 4);
    const QImage read = paintVantroReceipt(VantroReceiptState::read, c, 4);
    EXPECT_EQ(sent.size(), QSize(44, 44));
    EXPECT_EQ(read.size(), QSize(68, 44));
    // Sent: a ring (its left edge drawn, the inside clear) with the check drawn.
    EXPECT_EQ(alphaAt(sent, 0.55, 5.5), 255);
    EXPECT_EQ(alphaAt(sent, 5.5, 2.0), 0);
    // This point, 0.7 left of and 1.7 below the centre, lies on the check. It is drawn in the sent
    // mark and must be clear in both read discs.
    EXPECT_EQ(alphaAt(sent, 5.5 - 0.7, 5.5 + 1.7), 255);
    // Read: a filled disc with the check cut out of it.
    EXPECT_EQ(alphaAt(read, 2.0, 5.5), 255);
    EXPECT_EQ(alphaAt(read, 5.5 - 0.7, 5.5 + 1.7), 0);
    EXPECT_EQ(alphaAt(read, 11.5 - 0.7, 5.5 + 1.7), 0);
    EXPECT_EQ(alphaAt(read, 11.5, 2.0), 255);
    // Delivered: the first ring is cut where the gap around the second mark
    // passes (about 6.3 from the second centre), and kept far from it.
    const double angle = qDegreesToRadians(70.0);
    // The ring's radius is 4.95, and y is subtracted because image rows grow downwards. At 70
    // degrees the point is about (7.19, 0.85), which is 6.3 from the second centre at (11.5, 5.5).
    const QPointF onFirstRing(5.5 + 4.95 * std::cos(angle), 5.5 - 4.95 * std::sin(angle));
    // The same point is opaque in the sent image, which shows that the clear pixel in the
    // delivered one comes from the gap and not from a probe that misses the ring.
    EXPECT_EQ(alphaAt(sent, onFirstRing.x(), onFirstRing.y()), 255);
    EXPECT_EQ(alphaAt(delivered, onFirstRing.x(), onFirstRing.y()), 0);
    EXPECT_EQ(alphaAt(delivered, 0.55, 5.5), 255);
    EXPECT_EQ(alphaAt(delivered, 11.5 + 4.95, 5.5), 255);
}

// References: tests/message_text/reference/receipt_<state>_<light|dark>@<n>x.png.
// QUILLO_RECEIPT_REFERENCE_OUT=<folder> writes fresh ones there instead.
TEST(VantroReceipt, MatchesTheReferenceImages) {
    const QString out = qEnvironmentVariable("QUILLO_RECEIPT_REFERENCE_OUT");
    for (auto state :
         {VantroReceiptState::sent, VantroReceiptState::delivered, VantroReceiptState::read})
        for (bool light : {true, false})
            for (int scale : {1, 2}) {
                const QString name =
                    QStringLiteral("receipt_%1_%2@%3x.png")
                        .arg(QLatin1String(stateName(state)),
                             light ? QStringLiteral("light") : QStringLiteral("dark"))
                        .arg(scale);
                const QImage image =
                    paintVantroReceipt(state, vantroReceiptColour(light, {}), scale);
                // When writing, nothing is compared, so such a run passes whatever the images look
                // like.
                if (!out.isEmpty()) {
                    QDir().mkpath(out);
                    ASSERT_TRUE(image.save(QDir(out).filePath(name)));
                    continue;
                }
                const QImage reference(QStringLiteral(":/receipt_refs/") + name);
                ASSERT_FALSE(reference.isNull()) << name.toStdString();
                // Up to 4 of 255 steps per channel are allowed, so slight differences in edge
                // smoothing pass but a moved or missing stroke does not.
                EXPECT_LE(largestDifference(image, reference), 4) << name.toStdString();
            }
}

class ReceiptViewTest : public ViewTest {};

TEST_F(ReceiptViewTest, TheItemDrawsTheTicksOverItsBackground) {
    showText(R"(import QtQuick
import Quillo
Rectangle {
    color: "#2f6fed"
    Row {
        x: 10; y: 10; spacing: 8
        VantroReceiptIcon { objectName: "sent"; receiptState: 0; light: true; width: implicitWidth; height: implicitHeight }
        VantroReceiptIcon { objectName: "delivered"; receiptState: 1; light: true; width: implicitWidth; height: implicitHeight }
        VantroReceiptIcon { objectName: "read"; receiptState: 2; light: true; width: implicitWidth; height: implicitHeight }
    }
})");
    EXPECT_EQ(item("sent")->width(), 11);
    EXPECT_EQ(item("read")->width(), 17);
    const QImage shot = grab(QStringLiteral("receipt_ticks_light.png"));
    QQuickItem* read = item("read");
    // Scene positions serve directly as pixel positions below, which needs a grab with one pixel
    // per scene unit.
    const QPointF origin = read->mapToScene(QPointF(0, 0));
    // The disc is white; the cut-out check shows the blue background.
    // (The item's texture is filtered, so colours are near, not exact.)
    const QColor disc(shot.pixel((origin + QPointF(2.0, 5.5)).toPoint()));
    EXPECT_GE(std::min({disc.red(), disc.green(), disc.blue()}), 235);
    // The blue background has red 47 and blue 237, white has 255 in both. The limits of 63 for red
    // and 229 to 245 for blue therefore rule out a check that was filled with white.
    const QColor cut(shot.pixel((origin + QPointF(4.8, 7.2)).toPoint()));
    EXPECT_LE(cut.red(), 0x2f + 16);
    EXPECT_NEAR(cut.blue(), 0xed, 8);
}

}  // namespace
