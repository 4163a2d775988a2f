#pragma once
// Bakes a photo's orientation into its pixels: its EXIF turn, and when a
// capture orientation is given, the turn that matches the picture's shape to
// how the device was held.

#include "core/capture/capture_orientation.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

inline constexpr int kNormalizedPhotoJpegQuality = 92;

// The path of the upright photo: a new "oriented_<ms>.jpg" in the client's
// private temporary folder, or `path` itself when the file is missing, is not
// a picture, or has nothing to turn and no capture orientation was given. The
// input is never changed. The work runs on the worker pool; a file that cannot
// be written throws with the reason.
QCoro::Task<QString> normalizeCapturedPhoto(
    QString path, std::optional<DeviceOrientation> captureOrientation = std::nullopt);

// The same work on the calling thread; a write failure comes back as `error`.
struct NormalizedPhoto {
    QString path;
    QString error;
};
NormalizedPhoto normalizeCapturedPhotoNow(const QString& path,
                                          std::optional<DeviceOrientation> captureOrientation);
