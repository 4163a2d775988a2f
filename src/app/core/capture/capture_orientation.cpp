#include "core/capture/capture_orientation.h"

#include <QTransform>

bool isLandscapeOrientation(DeviceOrientation orientation) {
    return orientation == DeviceOrientation::landscapeLeft ||
           orientation == DeviceOrientation::landscapeRight;
}

QImage applyCaptureOrientationCorrection(const QImage& image, DeviceOrientation orientation) {
    const bool pictureLandscape = !image.isNull() && image.width() > image.height();
    if (pictureLandscape == isLandscapeOrientation(orientation)) return image;
    // Clockwise turns. Held upside down, the turn is the opposite of held
    // upright, so the top of the scene ends at the top of the picture too.
    int clockwise = 270;
    switch (orientation) {
        case DeviceOrientation::portraitUp:
            clockwise = 270;
            break;
        case DeviceOrientation::portraitDown:
            clockwise = 90;
            break;
        case DeviceOrientation::landscapeLeft:
            clockwise = 90;
            break;
        case DeviceOrientation::landscapeRight:
            clockwise = 270;
            break;
    }
    return image.transformed(QTransform().rotate(clockwise));
}

QCoro::Task<DeviceOrientation> resolvePhysicalCaptureOrientation(DeviceOrientation fallback) {
    co_return fallback;
}
