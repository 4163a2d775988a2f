#include "await_task.h"
#include "code_pictures.h"
#include "e2e/key_transfer.h"
#include "e2e/visual_code/png_writer.h"
#include "e2e/visual_code/visual_code_decoder.h"

#include <QtEndian>

#include <QCoroFuture>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace code_pictures;

namespace {

QImage filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Flips every bit of `count` distinct codeword bytes of the encoded blob.
std::vector<bool> damagedBits(const QByteArray& blob, int count, quint32 seed) {
    VisualCodeEncoder encoder;
    auto bits = encoder.encodeToBits(blob);
    QRandomGenerator rng(seed);
    std::vector<int> bytes(101);
    std::iota(bytes.begin(), bytes.end(), 0);
    std::shuffle(bytes.begin(), bytes.end(), rng);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < 8; ++j) {
            const size_t k = size_t(bytes[size_t(i)] * 8 + j);
            bits[k] = !bits[k];
        }
    return bits;
}

QCoro::Task<std::optional<QByteArray>> awaitDecode(QByteArray bytes) {
    const auto result = co_await decodeVisualCodeInBackground(std::move(bytes));
    co_return result;
}

}  // namespace

TEST(VisualCodeDecoderFailures, PicturesWithoutACode) {
    const VisualCodeDecoder decoder;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* stage;
        const char* crop;
        int rotation;
    } cases[] = {
        {"not an image", QByteArray("definitely not a picture"), "no_image", "full", 0},
        {"empty", QByteArray(), "no_image", "full", 0},
        {"plain white", encode(filled(800, 600, Qt::white), "PNG"), "blobs", "center", 0},
        {"plain black", encode(filled(300, 300, Qt::black), "PNG"), "blobs", "center", 0},
    };
    for (const auto& c : cases) {
        const auto r = decoder.decodeDetailed(c.bytes);
        EXPECT_FALSE(r.bytes.has_value()) << c.name;
        EXPECT_EQ(r.diagnostics.stage, c.stage) << c.name;
        EXPECT_EQ(r.diagnostics.crop, c.crop) << c.name;
        EXPECT_EQ(r.diagnostics.rotationIndex, c.rotation) << c.name;
    }
    const auto white = decoder.decodeDetailed(encode(filled(800, 600, Qt::white), "PNG"));
    EXPECT_EQ(white.diagnostics.threshold, 127);
    EXPECT_EQ(white.diagnostics.imageWidth, 432);  // the last attempt is the centre crop
    EXPECT_EQ(white.diagnostics.imageHeight, 432);
}

TEST(VisualCodeDecoderFailures, UnrelatedPhotoGivesNothingWithDiagnostics) {
    const VisualCodeDecoder decoder;
    const auto r = decoder.decodeDetailed(encode(backdrop(1600, 1200, 3), "JPG", 80));
    EXPECT_FALSE(r.bytes.has_value());
    EXPECT_TRUE(r.diagnostics.stage == "blobs" || r.diagnostics.stage == "rs_fail")
        << r.diagnostics.stage.toStdString();
    EXPECT_EQ(r.diagnostics.crop, "center");
    EXPECT_EQ(r.diagnostics.rotationIndex, 0);
    EXPECT_LE(r.diagnostics.blobSummaries.size(), 6);
    EXPECT_LE(r.diagnostics.tripleCount, 6);
}

TEST(VisualCodeDecoderFailures, ArbitraryBytesNeverCrash) {
    // Random bytes, and real PNG and JPEG files with bytes changed, cut short
    // or given a forged header.
    const QByteArray png = codePng(blobFromSeed(8), 256);
    const QByteArray jpeg = encode(codeImage(blobFromSeed(8), 256), "JPG", 70);
    QRandomGenerator rng(2024);
    const VisualCodeDecoder decoder;
    for (int round = 0; round < 60; ++round) {
        QByteArray bytes;
        switch (round % 4) {
            case 0:
                bytes.resize(int(rng.bounded(2000)));
                for (auto& b : bytes) b = char(rng.bounded(256));
                break;
            case 1:
            case 2:
                bytes = (round % 4 == 1) ? png : jpeg;
                for (int i = 0; i < 1 + int(rng.bounded(20)); ++i)
                    bytes[int(rng.bounded(int(bytes.size())))] = char(rng.bounded(256));
                break;
            default:
                bytes = png.left(int(rng.bounded(int(png.size()))));
                break;
        }
        const auto r = decoder.decodeDetailed(bytes);
        if (r.bytes) {
            EXPECT_EQ(r.bytes->size(), 77);
            EXPECT_EQ(r.bytes->at(0), 1);
        }
    }
    // A PNG header that claims a picture of 60000 x 60000 pixels.
    QByteArray forged = png.left(33);
    forged[16] = forged[20] = 0;
    forged[17] = forged[21] = 0;
    forged[18] = forged[22] = char(0xEA);
    forged[19] = forged[23] = char(0x60);
    qToBigEndian<quint32>(pngCrc32(forged.mid(12, 17)), forged.data() + 29);
    EXPECT_FALSE(decoder.decode(forged + png.mid(33)).has_value());
}

TEST(VisualCodeDecoderFailures, TwelveDamagedBytesAreRepairedMoreNeverGiveAWrongSeed) {
    const QByteArray seed(32, '\x5c');
    const QByteArray code = KeyTransfer::sealBlocking(seed, "246810");
    const VisualCodeDecoder decoder;
    for (quint32 s : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const QByteArray png = VisualCodeRaster::png(damagedBits(code, 12, s), 700);
        EXPECT_EQ(decoder.decode(png), code) << "seed " << s;
    }
    for (quint32 s : {7u, 8u, 9u}) {
        const int count = 13 + int(s) * 3;
        const auto decoded =
            decoder.decode(VisualCodeRaster::png(damagedBits(code, count, s), 700));
        if (!decoded) continue;
        // Landing on another codeword: the transfer code's tag catches it.
        EXPECT_NE(*decoded, code);
        EXPECT_THROW(KeyTransfer::openBlocking(*decoded, "246810"), KeyTransferError);
    }
}

TEST(VisualCodeRoundTrip, SealDrawDecodeOpen) {
    const QByteArray seed = KeyTransfer::randomBytes(32);
    const QString pin = KeyTransfer::randomPin();
    const QByteArray code = KeyTransfer::sealBlocking(seed, pin);

    auto raster = rasterVisualCodePng(code);
    raster.waitForFinished();
    // As the other device gets it: a JPEG screenshot of the shown code.
    const QByteArray screenshot = encode(QImage::fromData(raster.result()), "JPG", 75);
    const auto decoded = awaitTask(awaitDecode(screenshot));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(KeyTransfer::openBlocking(*decoded, pin), seed);

    QString wrongPin = pin;
    wrongPin[5] = QChar(u'0' + (pin[5].digitValue() + 1) % 10);
    try {
        KeyTransfer::openBlocking(*decoded, wrongPin);
        ADD_FAILURE() << "opened with a wrong PIN";
    } catch (const KeyTransferError& e) {
        EXPECT_EQ(e.kind(), KeyTransferError::Kind::Authentication);
    }
    try {
        KeyTransfer::openBlocking(decoded->left(76), pin);
        ADD_FAILURE() << "opened a truncated code";
    } catch (const KeyTransferError& e) {
        EXPECT_EQ(e.message(), "Transfer code is truncated");
    }
    QByteArray v2 = *decoded;
    v2[0] = 2;
    try {
        KeyTransfer::openBlocking(v2, pin);
        ADD_FAILURE() << "opened version 2";
    } catch (const KeyTransferError& e) {
        EXPECT_EQ(e.message(), "Unsupported transfer code version");
    }
}

TEST(VisualCodeDecoderFailures, ACodeTooSmallToReadGivesUpWithinTheRepairBudget) {
    // At 120 px the data dots are as large as the marker threshold and run
    // together; every triple of them is tried in vain. Each of the four
    // attempt loops (normalised and plain, whole picture and centre crop) may
    // overrun its budget only by the rest of the ordering it was in.
    const VisualCodeDecoder decoder;
    const auto r = decoder.decodeDetailed(codePng(blobFromSeed(2), 120));
    EXPECT_FALSE(r.bytes.has_value());
    EXPECT_EQ(r.diagnostics.stage, "rs_fail");
    EXPECT_GT(r.diagnostics.rsAttempts, 0);
    EXPECT_LE(r.diagnostics.rsAttempts, 4 * (VisualCodeDecoder::kRepairBudget + 7));
}
