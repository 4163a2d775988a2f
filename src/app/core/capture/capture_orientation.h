#pragma once
// How the device was held for a capture, and turning a picture whose shape
// does not match it.

#include <QCoro/QCoroTask>
#include <QImage>

// The platform's four device orientations, in its order.
enum class DeviceOrientation { portraitUp, landscapeLeft, portraitDown, landscapeRight };

bool isLandscapeOrientation(DeviceOrientation orientation);

// The image as it is when its shape (wider than high or not) matches the
// orientation, else a copy turned so that it does.
QImage applyCaptureOrientationCorrection(const QImage& image, DeviceOrientation orientation);

// The orientation the device is physically held in. A desktop has no sensor
// for it, so the fallback (the camera's own report) is the answer.
QCoro::Task<DeviceOrientation> resolvePhysicalCaptureOrientation(DeviceOrientation fallback);
