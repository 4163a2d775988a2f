#pragma once
// Test pictures of the capture tests: four quadrants of clear colours, the
// turns and mirrors written out pixel by pixel (so expectations do not lean
// on the image code under test), what a camera stores for each EXIF
// orientation, and JPEGs carrying one (by exiftool).

#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

namespace capture_pictures {

// Every turn and mirror puts a different colour in the top-left corner, and
// the shape tells a quarter turn.
inline const QColor kTopLeft(220, 30, 30), kTopRight(30, 200, 30), kBottomLeft(30, 30, 220),
    kBottomRight(240, 220, 20);

inline QImage quadrants(int width, int height) {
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

inline QImage transposed(const QImage& in) {
    QImage out(in.height(), in.width(), in.format());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.setPixel(y, x, in.pixel(x, y));
    return out;
}
inline QImage mirroredX(const QImage& in) {
    QImage out(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.setPixel(in.width() - 1 - x, y, in.pixel(x, y));
    return out;
}
inline QImage mirroredY(const QImage& in) {
    QImage out(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) out.setPixel(x, in.height() - 1 - y, in.pixel(x, y));
    return out;
}
inline QImage clockwise90(const QImage& in) {
    return mirroredX(transposed(in));
}
inline QImage clockwise270(const QImage& in) {
    return mirroredY(transposed(in));
}

// What a camera stores so that a viewer applying EXIF orientation `n` shows
// `upright` (the EXIF standard's eight values).
inline QImage storedFor(const QImage& upright, int n) {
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

inline bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// The colours at the centres of the four quadrants, top-left first.
inline QList<QColor> corners(const QImage& image) {
    const int w = image.width(), h = image.height();
    return {image.pixelColor(w / 4, h / 4), image.pixelColor(3 * w / 4, h / 4),
            image.pixelColor(w / 4, 3 * h / 4), image.pixelColor(3 * w / 4, 3 * h / 4)};
}

inline void expectLooksLike(const QImage& got, const QImage& want) {
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.size(), want.size());
    const QList<QColor> g = corners(got), w = corners(want);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(near(g[i], w[i])) << "quadrant " << i << ": " << g[i].name().toStdString()
                                      << " instead of " << w[i].name().toStdString();
}

inline QByteArray sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

inline bool haveExiftool() {
    return !QStandardPaths::findExecutable("exiftool").isEmpty();
}

// Writes `image` as a JPEG at `path` with, unless 0, the EXIF orientation
// `n`; empty when exiftool is missing and an orientation was asked for.
inline QString writeJpeg(const QString& path, const QImage& image, int n) {
    EXPECT_TRUE(image.save(path, "JPEG", 95));
    if (n == 0) return path;
    if (!haveExiftool()) return {};
    QProcess tool;
    tool.start("exiftool",
               {"-q", "-overwrite_original", "-n", QStringLiteral("-Orientation=%1").arg(n), path});
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return path;
}

// The JPEG quality `identify` reads from a file; empty without ImageMagick.
inline QByteArray jpegQuality(const QString& path) {
    if (QStandardPaths::findExecutable("identify").isEmpty()) return {};
    QProcess identify;
    identify.start("identify", {"-format", "%Q", path});
    EXPECT_TRUE(identify.waitForFinished(30000));
    return identify.readAllStandardOutput().trimmed();
}

}  // namespace capture_pictures
