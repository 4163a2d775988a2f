/*
 * Runs photo normalization on real JPEG files and checks the file it hands back. Each fixture test
 * writes an input picture into its own temporary folder, awaits normalizeCapturedPhoto, then
 * compares the returned path, the pixels or the files left in the upload folder. The expected
 * pictures come from the pixel-by-pixel helpers in capture_pictures, so they don't depend on the
 * code under test. The last test calls the orientation functions directly and needs no files.
 */
#include "await_task.h"
#include "capture_pictures.h"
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

using namespace capture_pictures;

class CaptureNormalizeTest : public ::testing::Test {
protected:
    // Outputs go to a subfolder, apart from the inputs in the root, so written() lists only what
    // normalization produced.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("tmp");
        setUploadTempFolder(dir.filePath("tmp"));
    }
    // The upload folder is set through a free function and outlives the fixture, so it is reset
    // before dir deletes the folder it points to.
    void TearDown() override { setUploadTempFolder({}); }

    QStringList written() const {
        return QDir(dir.filePath("tmp")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    // A JPEG holding `image` and, unless 0, the EXIF orientation `n`.
    QString jpeg(const QString& name, const QImage& image, int n) {
        return writeJpeg(dir.filePath(name), image, n);
    }

    QTemporaryDir dir;
};

TEST_F(CaptureNormalizeTest, EveryExifOrientationComesOutUpright) {
    // Without exiftool writeJpeg returns an empty path for a nonzero orientation, so the test has
    // to skip before the loop.
    if (QStandardPaths::findExecutable("exiftool").isEmpty())
        GTEST_SKIP() << "exiftool is missing (libimage-exiftool-perl, see scripts/packages.txt)";
    const QImage upright = quadrants(96, 48);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        // For n = 6 the 96x48 picture is stored turned 270 clockwise, as 48x96, and must come out
        // 96x48 again.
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
        // Compares the size and the four quadrant centres with a tolerance of under 40 per
        // channel, since JPEG is lossy.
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
    // A turn is expected only when the shape disagrees with the hold: 80x40 held portraitUp
    // becomes 40x80, while 40x80 stays as it is. The direction depends on which way the device was
    // held.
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
    // The input is saved at quality 95, so reading 92 shows that the output was encoded anew.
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
    // An orientation is passed because it makes a readable picture get written; the empty folder
    // then shows that unreadable input stops before writing.
    for (const QString& path : {dir.filePath("missing.jpg"), dir.filePath("notes.jpg")}) {
        EXPECT_EQ(awaitTask(normalizeCapturedPhoto(path, DeviceOrientation::portraitUp)), path);
    }
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(CaptureNormalizeTest, AFolderThatCannotBeWrittenFailsWithItsReason) {
    // The portrait needs no turn, but the orientation passed below still forces a write, which is
    // the step that has to fail.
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
    // A null image must stay null under both a portrait and a landscape hold.
    EXPECT_TRUE(
        applyCaptureOrientationCorrection(QImage(), DeviceOrientation::portraitUp).isNull());
    EXPECT_TRUE(
        applyCaptureOrientationCorrection(QImage(), DeviceOrientation::landscapeLeft).isNull());
    EXPECT_EQ(awaitTask(resolvePhysicalCaptureOrientation(DeviceOrientation::landscapeRight)),
              DeviceOrientation::landscapeRight);
}

}  // namespace
