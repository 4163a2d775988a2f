#include "e2e/visual_code/visual_code_raster.h"
#include "e2e/visual_code/visual_code_format.h"

#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QByteArray sampleBlob() {
    QByteArray blob(77, '\0');
    QRandomGenerator rng(21);
    for (int i = 0; i < 77; ++i) blob[i] = char(rng.bounded(256));
    blob[0] = 1;
    return blob;
}

bool isBlack(const QImage& img, int x, int y) {
    return img.pixel(x, y) == qRgb(0, 0, 0);
}
bool isWhite(const QImage& img, int x, int y) {
    return img.pixel(x, y) == qRgb(255, 255, 255);
}

}  // namespace

TEST(VisualCodeRaster, RadiiFollowTheSide) {
    const auto r1024 = VisualCodeRaster::radiiFor(1024);
    EXPECT_EQ(r1024.oneDot, 9);
    EXPECT_EQ(r1024.zeroDot, 3);
    EXPECT_EQ(r1024.markers[0], 44);
    EXPECT_EQ(r1024.markers[1], 33);
    EXPECT_EQ(r1024.markers[2], 33);
    EXPECT_EQ(r1024.markers[3], 28);
    const auto r640 = VisualCodeRaster::radiiFor(640);
    EXPECT_EQ(r640.oneDot, 5);
    EXPECT_EQ(r640.zeroDot, 2);
    EXPECT_EQ(r640.markers[0], 28);
    EXPECT_EQ(r640.markers[1], 21);
    EXPECT_EQ(r640.markers[3], 18);
}

TEST(VisualCodeRaster, PngIsPaethFilteredRgbOfTheRaster) {
    VisualCodeEncoder encoder;
    const auto bits = encoder.encodeToBits(sampleBlob());
    const QByteArray png = VisualCodeRaster::png(bits, 1024);

    // IHDR: 1024 x 1024, depth 8, colour type 2, no interlace.
    ASSERT_GT(png.size(), 33);
    EXPECT_EQ(png.mid(12, 4), "IHDR");
    EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 16), 1024u);
    EXPECT_EQ(qFromBigEndian<quint32>(png.constData() + 20), 1024u);
    EXPECT_EQ(png.at(24), 8);
    EXPECT_EQ(png.at(25), 2);
    EXPECT_EQ(png.at(28), 0);

    // IDAT inflates to rows that all use the Paeth filter.
    const int idatLength = int(qFromBigEndian<quint32>(png.constData() + 33));
    ASSERT_EQ(png.mid(37, 4), "IDAT");
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(1024 * (1024 * 3 + 1), sized.data());
    const QByteArray rows = qUncompress(sized + png.mid(41, idatLength));
    ASSERT_EQ(rows.size(), 1024 * (1024 * 3 + 1));
    for (int y = 0; y < 1024; ++y) ASSERT_EQ(rows.at(y * (1024 * 3 + 1)), 4) << y;
    // Level 6 compresses this sparse picture well.
    EXPECT_LT(png.size(), 100000);

    // Qt reads the same pixels back.
    const QImage img = QImage::fromData(png, "PNG");
    ASSERT_EQ(img.size(), QSize(1024, 1024));
    EXPECT_FALSE(img.hasAlphaChannel());
    const auto rgb = VisualCodeRaster::rgb(bits, 1024);
    for (int y = 0; y < 1024; y += 7)
        for (int x = 0; x < 1024; x += 5) {
            const uint8_t v = rgb[(size_t(y) * 1024 + size_t(x)) * 3];
            ASSERT_EQ(img.pixel(x, y), qRgb(v, v, v)) << x << "," << y;
        }
}

TEST(VisualCodeRaster, PaperMarkersAndDots) {
    VisualCodeEncoder encoder;
    const auto bits = encoder.encodeToBits(sampleBlob());
    const QImage img = QImage::fromData(VisualCodeRaster::png(bits, 1024), "PNG");
    EXPECT_TRUE(isWhite(img, 512, 512));
    for (auto [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 1023}, {1023, 1023}})
        EXPECT_TRUE(isWhite(img, x, y));

    const double r = 460.8;
    for (const auto& spec : VisualCodeFormat::allMarkerDrawSpecs()) {
        const int x = int(std::round(std::cos(spec.angle) * spec.radius * r + 512));
        const int y = int(std::round(512 - spec.radius * r * std::sin(spec.angle)));
        EXPECT_TRUE(isBlack(img, x, y));
        EXPECT_TRUE(isBlack(img, x + 20, y));  // a solid disc, larger than any dot
    }

    // Each slot shows a dot of its bit's size; the slots after bit 807 are 0-dots.
    const auto slotList = VisualCodeFormat::buildSlots();
    for (size_t k = 0; k < slotList.size(); ++k) {
        const double rr = r * slotList[k].radius;
        const int x = int(std::round(std::cos(slotList[k].angle) * rr + 512));
        const int y = int(std::round(512 - rr * std::sin(slotList[k].angle)));
        const bool one = k < 808 && bits[k];
        ASSERT_TRUE(isBlack(img, x, y)) << k;
        EXPECT_EQ(isBlack(img, x + 4, y), one) << k;
    }
}

TEST(VisualCodeRaster, WorkerFutureCarriesPngAndErrors) {
    auto future = rasterVisualCodePng(sampleBlob());
    future.waitForFinished();
    const QImage img = QImage::fromData(future.result(), "PNG");
    EXPECT_EQ(img.size(), QSize(1024, 1024));

    auto bad = rasterVisualCodePng(QByteArray(76, '\1'));
    try {
        bad.waitForFinished();
        (void)bad.result();
        ADD_FAILURE() << "no error";
    } catch (const VisualCodeArgumentError& e) {
        EXPECT_STREQ(e.what(), "Blob must be 77 bytes, got 76");
    }
}
