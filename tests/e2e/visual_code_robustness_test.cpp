#include "code_pictures.h"
#include "e2e/key_transfer.h"
#include "e2e/visual_code/visual_code_decoder.h"

#include <QCoroFuture>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>

using namespace code_pictures;

namespace {

std::string describe(const VisualCodeDecodeDiagnostics& d) {
    return QStringLiteral(
               "stage=%1 crop=%2 rot=%3 %4x%5 t=%6 blobs=%7 [%8] triples=%9 rs=%10 ms=%11")
        .arg(d.stage, d.crop)
        .arg(d.rotationIndex)
        .arg(d.imageWidth)
        .arg(d.imageHeight)
        .arg(d.threshold)
        .arg(d.blobCount)
        .arg(d.blobSummaries.join(QStringLiteral("; ")))
        .arg(d.tripleCount)
        .arg(d.rsAttempts)
        .arg(d.elapsedMs)
        .toStdString();
}

struct PictureCase {
    const char* name;
    std::function<QByteArray(const QByteArray& blob)> make;
};

QImage rotated90(const QImage& img) {
    return img.transformed(QTransform().rotate(90));
}

const PictureCase kPictures[] = {
    {"png 1024", [](const QByteArray& b) { return codePng(b); }},
    {"downscaled to 400",
     [](const QByteArray& b) {
         return encode(codeImage(b).scaled(400, 400, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                       "PNG");
     }},
    {"downscaled nearest to 520",
     [](const QByteArray& b) { return encode(codeImage(b).scaled(520, 520), "PNG"); }},
    {"rotated 90", [](const QByteArray& b) { return encode(rotated90(codeImage(b)), "PNG"); }},
    {"jpeg quality 60", [](const QByteArray& b) { return encode(codeImage(b), "JPG", 60); }},
    {"jpeg quality 60 of a 700 side",
     [](const QByteArray& b) {
         return encode(codeImage(b).scaled(700, 700, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                       "JPG", 60);
     }},
    {"slight perspective",
     [](const QByteArray& b) {
         QImage canvas(1200, 1200, QImage::Format_RGB32);
         canvas.fill(Qt::white);
         paintWarped(canvas, codeImage(b),
                     QPolygonF({QPointF(90, 60), QPointF(1110, 110), QPointF(1080, 1150),
                                QPointF(120, 1100)}));
         return encode(canvas, "PNG");
     }},
    {"pasted on a photo",
     [](const QByteArray& b) {
         QImage photo = backdrop(2000, 1500, 7);
         QPainter p(&photo);
         p.fillRect(QRect(560, 310, 880, 880), Qt::white);  // the phone screen round the code
         p.drawImage(QRect(600, 350, 800, 800), codeImage(b));
         p.end();
         return encode(photo, "JPG", 80);
     }},
    {"photo of a slanted screen",
     [](const QByteArray& b) {
         const QImage photo =
             slantedScreenPhoto(2400, 1800, 11, QColor(235, 235, 230),
                                QPolygonF({QPointF(640, 330), QPointF(1790, 380),
                                           QPointF(1750, 1530), QPointF(660, 1470)}),
                                codeImage(b),
                                QPolygonF({QPointF(700, 400), QPointF(1720, 440),
                                           QPointF(1690, 1460), QPointF(720, 1410)}));
         return encode(photo, "JPG", 70);
     }},
    {"full-size phone photo",
     [](const QByteArray& b) { return encode(phonePhotoOf(codeImage(b)), "JPG", 85); }},
    {"turned, scaled and re-encoded",
     [](const QByteArray& b) {
         QImage canvas(1100, 1100, QImage::Format_RGB32);
         canvas.fill(QColor(245, 245, 245));
         QPainter p(&canvas);
         p.setRenderHint(QPainter::SmoothPixmapTransform);
         p.translate(550, 550);
         p.rotate(33);
         p.drawImage(QRect(-380, -380, 760, 760), codeImage(b));
         p.end();
         return encode(canvas, "JPG", 60);
     }},
};

class DecodesPicture : public ::testing::TestWithParam<size_t> {};

}  // namespace

TEST_P(DecodesPicture, GivesBackTheTransferCode) {
    const auto& c = kPictures[GetParam()];
    const VisualCodeDecoder decoder;
    for (quint32 seed : {3u, 4u}) {
        const QByteArray blob = blobFromSeed(seed);
        const auto result = decoder.decodeDetailed(c.make(blob));
        ASSERT_TRUE(result.bytes.has_value()) << c.name << ": " << describe(result.diagnostics);
        EXPECT_EQ(*result.bytes, blob) << c.name;
        EXPECT_EQ(result.diagnostics.stage, "ok");
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, DecodesPicture,
                         ::testing::Range<size_t>(0, std::size(kPictures)), [](const auto& info) {
                             std::string n = kPictures[info.param].name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });
