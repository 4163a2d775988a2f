/*
 * Decodes a photo, applies its EXIF turn and, where one is given, the correction for how the
 * device was held, then writes the result as a new JPEG. The blocking function does the whole job
 * and hands back a failed write as text; the coroutine runs it on a worker thread and turns that
 * text into an exception on its own side.
 */
#include "services/capture/capture_image_normalize.h"

#include "services/upload/upload_video_prepare.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

NormalizedPhoto normalizeCapturedPhotoNow(const QString& path,
                                          std::optional<DeviceOrientation> captureOrientation) {
    if (!QFileInfo(path).isFile()) return {path, {}};
    QImageReader reader(path);
    // The reader reports the EXIF turn whether or not it applies it; applying
    // it while decoding saves a second full-size copy.
    reader.setAutoTransform(true);
    const bool turned = reader.transformation() != QImageIOHandler::TransformationNone;
    QImage image = reader.read();
    if (image.isNull()) return {path, {}};
    // A given capture orientation leads to a new file even when the picture has no EXIF turn.
    if (!turned && !captureOrientation) return {path, {}};
    if (captureOrientation) image = applyCaptureOrientationCorrection(image, *captureOrientation);

    const QString out = uploadTempFilePath(QStringLiteral("oriented"), QStringLiteral("jpg"));
    QImageWriter writer(out, "jpeg");
    writer.setQuality(kNormalizedPhotoJpegQuality);
    if (!writer.write(image)) {
        const QString reason = writer.errorString();
        // A failed write may leave part of a JPEG behind; the reason is read before the cleanup.
        QFile::remove(out);
        return {{}, reason};
    }
    return {out, {}};
}

QCoro::Task<QString> normalizeCapturedPhoto(QString path,
                                            std::optional<DeviceOrientation> captureOrientation) {
    auto work = QtConcurrent::run(
        [path, captureOrientation] { return normalizeCapturedPhotoNow(path, captureOrientation); });
    const NormalizedPhoto done = co_await std::move(work);
    if (!done.error.isEmpty())
        throw std::runtime_error("Could not write the photo: " + done.error.toStdString());
    const QString result = done.path;
    co_return result;
}
