/*
 * Tests the reading of a visual code from a picture, from the whole pipeline down to its helpers.
 * The first tests draw a code from a known blob and expect the same bytes back, once through
 * decodeDetailed on a PNG and once by handing the grey image straight to the attempt loop. The
 * others use small hand-made inputs for cropping, scaling, rotation, thresholding and the merging
 * of marker candidates, so a failure there points at one step.
 */
#include "e2e/visual_code/visual_code_decoder.h"
#include "code_pictures.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace code_pictures;

namespace {

// Each arg() call fills the lowest marker still open, so the calls must stay in the order of the
// numbers in the text.
std::string describe(const VisualCodeDecodeDiagnostics& d) {
    return QStringLiteral("stage=%1 crop=%2 rot=%3 %4x%5 t=%6 blobs=%7 [%8] triples=%9 rs=%10")
        .arg(d.stage, d.crop)
        .arg(d.rotationIndex)
        .arg(d.imageWidth)
        .arg(d.imageHeight)
        .arg(d.threshold)
        .arg(d.blobCount)
        .arg(d.blobSummaries.join(QStringLiteral("; ")))
        .arg(d.tripleCount)
        .arg(d.rsAttempts)
        .toStdString();
}

}  // namespace

TEST(VisualCodeDecoder, ReadsItsOwnRaster) {
    const QByteArray blob = blobFromSeed(1);
    const VisualCodeDecoder decoder;
    const auto result = decoder.decodeDetailed(codePng(blob));
    ASSERT_TRUE(result.bytes.has_value()) << describe(result.diagnostics);
    EXPECT_EQ(*result.bytes, blob);
    EXPECT_EQ(result.diagnostics.stage, "ok");
    // The centre crop cuts through the markers of a picture that is all code.
    EXPECT_EQ(result.diagnostics.crop, "full");
    EXPECT_EQ(result.diagnostics.rotationIndex, 0);
    EXPECT_EQ(result.diagnostics.blobCount, 4);
    // value(0) gives an empty string when the list is empty, so a missing blob fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(result.diagnostics.blobSummaries.value(0), "a=6073 @512,125");  // the top marker
}

TEST(VisualCodeDecoder, AttemptLoopOnTheRasterSucceedsFirstTime) {
    const QByteArray blob = blobFromSeed(2);
    const QImage img = codeImage(blob);
    const GreyImage grey = VisualCodeDecoder::greyFrom(img, img.rect());
    const VisualCodeDecoder decoder;
    const auto r = decoder.decodeBitsFromGray(grey, {}, std::nullopt, 0);
    ASSERT_TRUE(r.bytes.has_value());
    EXPECT_EQ(*r.bytes, blob);
    // A clean picture must succeed on the first attempt; a higher count would mean that a wrong
    // marker arrangement was tried before the right one.
    EXPECT_EQ(r.rsAttempts, 1);
    EXPECT_FALSE(r.bestTripleError.has_value());
}

TEST(VisualCodeDecoder, GeometryHelpers) {
    // The square's side is 72% of the shorter side, 0.72 * 3000 = 2160, and it is centred: (4000 -
    // 2160) / 2 = 920 and (3000 - 2160) / 2 = 420. The tiny picture below is kept whole.
    EXPECT_EQ(VisualCodeDecoder::centerCrop({4000, 3000}), QRect(920, 420, 2160, 2160));
    EXPECT_EQ(VisualCodeDecoder::centerCrop({50, 40}), QRect(0, 0, 50, 40));
    EXPECT_EQ(VisualCodeDecoder::downscaledSize({2160, 2160}), QSize(1400, 1400));
    // The longer side is limited to 1400 and the ratio kept: 4000 * 0.35 = 1400, 3000 * 0.35 =
    // 1050. Smaller pictures are not enlarged.
    EXPECT_EQ(VisualCodeDecoder::downscaledSize({4000, 3000}), QSize(1400, 1050));
    EXPECT_EQ(VisualCodeDecoder::downscaledSize({3000, 4000}), QSize(1050, 1400));
    EXPECT_EQ(VisualCodeDecoder::downscaledSize({1400, 900}), QSize(1400, 900));

    // The sides are in ascending order and divided by the longest, so the last is exactly 1 and
    // the picture's scale drops out.
    const auto sides = VisualCodeDecoder::sortedSides(VisualCodeFormat::codeMarkerPoints());
    EXPECT_NEAR(sides[0], 0.6491, 1e-4);
    EXPECT_NEAR(sides[1], 0.8564, 1e-4);
    EXPECT_EQ(sides[2], 1.0);

    // Pixels are stored row by row: 1 2 3 over 4 5 6 becomes 4 1, 5 2, 6 3. Three more turns
    // complete the circle and restore the original.
    GreyImage g{3, 2, {1, 2, 3, 4, 5, 6}};
    const GreyImage r1 = VisualCodeDecoder::rotateClockwise(g, 1);
    EXPECT_EQ(r1.w, 2);
    EXPECT_EQ(r1.h, 3);
    EXPECT_EQ(r1.px, (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
    EXPECT_EQ(VisualCodeDecoder::rotateClockwise(r1, 3).px, g.px);

    GreyImage bw{4, 1, {0, 255, 0, 255}};
    // Every threshold from 0 to 254 separates these two values equally well, and the lowest is
    // expected. A single-valued picture has no split at all and gets 127.
    EXPECT_EQ(VisualCodeDecoder::otsu(bw), 0);
    GreyImage white{4, 1, {255, 255, 255, 255}};
    EXPECT_EQ(VisualCodeDecoder::otsu(white), 127);
}

TEST(VisualCodeDecoder, NearbyCandidatesAtTwoThresholdsCountOnce) {
    // A disc with a soft rim: the grey ring joins it only at the higher
    // threshold, and the merged candidate is the larger one.
    GreyImage g{200, 200, std::vector<uint8_t>(200 * 200, 255)};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const int d2 = (x - 100) * (x - 100) + (y - 100) * (y - 100);
            if (d2 < 15 * 15)
                g.px[size_t(y * 200 + x)] = 0;
            else if (d2 < 19 * 19)
                g.px[size_t(y * 200 + x)] = 40;
        }
    const auto blobs = VisualCodeDecoder::markerCandidatesRobust(g, 20);
    ASSERT_EQ(blobs.size(), 1u);
    // The limit is 1083 pixels. The black disc alone has about 707 (pi * 15 * 15), with the rim
    // about 1134, so only the larger candidate passes.
    EXPECT_GT(blobs[0].area, 19 * 19 * 3);
}
