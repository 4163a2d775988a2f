#include "await_task.h"
#include "core/capture/capture_orientation.h"
#include "services/capture/capture_image_normalize.h"
#include "services/upload/upload_video_prepare.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Four quadrants of clear colours: every turn and mirror puts a different
// colour in the top-left corner, and the shape tells a quarter turn.
const QColor kTopLeft(220, 30, 30), kTopRight(30, 200, 30), kBottomLeft(30, 30, 220),
    kBottomRight(240, 220, 20);

QImage quadrants(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2, bottom = y >= height / 2;
            image.setPixelColor(
                x, y,
                bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft));
        }
    return image;
}

// Written out pixel by pixel, so the expectations do not lean on the image
// code under test.
QImage transposed(const QImage& in) {
    QImage out(in.height(), in.width(), in.format());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.setPixel(y, x, in.pixel(x, y));
    return out;
}
QImage mirroredX(const QImage& in) {
    QImage out(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.setPixel(in.width() - 1 - x, y, in.pixel(x, y));
    return out;
}
QImage mirroredY(const QImage& in) {
    QImage out(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.setPixel(x, in.height() - 1 - y, in.pixel(x, y));
    return out;
}
QImage clockwise90(const QImage& in) {
    return mirroredX(transposed(in));
}
QImage clockwise270(const QImage& in) {
    return mirroredY(transposed(in));
}

// What a camera stores so that a viewer applying EXIF orientation `n` shows
// `upright` (the EXIF standard's eight values).
QImage storedFor(const QImage& upright, int n) {
    switch (n) {
        case 2:
            return mirroredX(upright);
        case 3:
            return mirroredX(mirroredY(upright));
        case 4:
            return mirroredY(upright);
        case 5:
            return transposed(upright);
        case 6:
            return clockwise270(upright);
        case 7:
            return mirroredX(mirroredY(transposed(upright)));
        case 8:
            return clockwise90(upright);
        default:
            return upright;
    }
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// The colours at the centres of the four quadrants, top-left first.
QList<QColor> corners(const QImage& image) {
    const int w = image.width(), h = image.height();
    return {image.pixelColor(w / 4, h / 4), image.pixelColor(3 * w / 4, h / 4),
            image.pixelColor(w / 4, 3 * h / 4), image.pixelColor(3 * w / 4, 3 * h / 4)};
}

void expectLooksLike(const QImage& got, const QImage& want) {
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.size(), want.size());
    const QList<QColor> g = corners(got), w = corners(want);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(g[i], w[i])) << "quadrant " << i << ": " << g[i].name().toStdString()
                                      << " instead of " << w[i].name().toStdString();
}

QByteArray sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class CaptureNormalizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("tmp");
        setUploadTempFolder(dir.filePath("tmp"));
    }
    void TearDown() override { setUploadTempFolder({}); }

    QStringList written() const {
        return QDir(dir.filePath("tmp")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // A JPEG holding `image` and, unless 0, the EXIF orientation `n`.
    QString jpeg(const QString& name, const QImage& image, int n) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "JPEG", 95));
        if (n == 0) return path;
        if (QStandardPaths::findExecutable("exiftool").isEmpty()) return {};
        QProcess tool;
        tool.start("exiftool", {"-q", "-overwrite_original", "-n",
                                QStringLiteral("-Orientation=%1").arg(n), path});
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(CaptureNormalizeTest, EveryExifOrientationComesOutUpright) {
    if (QStandardPaths::findExecutable("exiftool").isEmpty())
        GTEST_SKIP() << "exiftool is missing (libimage-exiftool-perl, see scripts/packages.txt)";
    const QImage upright = quadrants(96, 48);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const QString path = jpeg(QStringLiteral("exif%1.jpg").arg(n), storedFor(upright, n), n);
        const QByteArray before = sha256(path);
        const QString out = awaitTask(normalizeCapturedPhoto(path));
        if (n == 1) {
            // Nothing to turn and no capture orientation: nothing is written.
            EXPECT_EQ(out, path);
            EXPECT_TRUE(written().isEmpty());
            continue;
        }
        EXPECT_NE(out, path);
        EXPECT_TRUE(QFileInfo(out).fileName().startsWith("oriented_"));
        EXPECT_TRUE(out.endsWith(".jpg"));
        EXPECT_EQ(QFileInfo(out).absolutePath(), QDir(dir.filePath("tmp")).absolutePath());
        expectLooksLike(QImage(out), upright);
        EXPECT_EQ(sha256(path), before) << "the input changed";
    }
}

TEST_F(CaptureNormalizeTest, TheCaptureOrientationTurnsAPictureWhoseShapeDisagrees) {
    const QImage portrait = quadrants(40, 80), landscape = quadrants(80, 40);
    struct Case {
        const char* what;
        QImage picture;
        DeviceOrientation held;
        QImage expected;
    };
    const QList<Case> cases = {
        {"portrait held upright: not turned", portrait, DeviceOrientation::portraitUp, portrait},
        {"landscape held upright: 270", landscape, DeviceOrientation::portraitUp,
         clockwise270(landscape)},
        {"portrait held left: 90", portrait, DeviceOrientation::landscapeLeft,
         clockwise90(portrait)},
        {"portrait held right: 270", portrait, DeviceOrientation::landscapeRight,
         clockwise270(portrait)},
        {"landscape held left: not turned", landscape, DeviceOrientation::landscapeLeft, landscape},
        {"landscape held upside down: 90", landscape, DeviceOrientation::portraitDown,
         clockwise90(landscape)},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = jpeg(QStringLiteral("held%1.jpg").arg(i++), c.picture, 0);
        const QString out = awaitTask(normalizeCapturedPhoto(path, c.held));
        // With a capture orientation the photo is always written again.
        EXPECT_NE(out, path);
        expectLooksLike(QImage(out), c.expected);
    }
}

TEST_F(CaptureNormalizeTest, WrittenPhotosHaveQuality92) {
    if (QStandardPaths::findExecutable("identify").isEmpty())
        GTEST_SKIP() << "identify is missing (imagemagick, see scripts/packages.txt)";
    const QString path = jpeg("q.jpg", quadrants(64, 64), 0);
    const QString out = awaitTask(normalizeCapturedPhoto(path, DeviceOrientation::portraitUp));
    QProcess identify;
    identify.start("identify", {"-format", "%Q", out});
    ASSERT_TRUE(identify.waitForFinished(30000));
    EXPECT_EQ(identify.readAllStandardOutput().trimmed(), "92");
}

TEST_F(CaptureNormalizeTest, WhatIsNotAPictureComesBackAsItWas) {
    QFile text(dir.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();
    for (const QString& path : {dir.filePath("missing.jpg"), dir.filePath("notes.jpg")}) {
        EXPECT_EQ(awaitTask(normalizeCapturedPhoto(path, DeviceOrientation::portraitUp)), path);
    }
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(CaptureNormalizeTest, AFolderThatCannotBeWrittenFailsWithItsReason) {
    const QString path = jpeg("w.jpg", quadrants(20, 40), 0);
    // A file where the temporary folder should be: nothing can go in it.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setUploadTempFolder(dir.filePath("blocked"));
    const auto error = awaitFailure<std::runtime_error>(
        normalizeCapturedPhoto(path, DeviceOrientation::portraitUp));
    EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("Could not write the photo"))
        << error.what();
}

TEST(CaptureOrientation, AnEmptyImageCountsAsPortrait) {
    EXPECT_TRUE(
        applyCaptureOrientationCorrection(QImage(), DeviceOrientation::portraitUp).isNull());
    EXPECT_TRUE(
        applyCaptureOrientationCorrection(QImage(), DeviceOrientation::landscapeLeft).isNull());
    EXPECT_EQ(awaitTask(resolvePhysicalCaptureOrientation(DeviceOrientation::landscapeRight)),
              DeviceOrientation::landscapeRight);
}

}  // namespace
