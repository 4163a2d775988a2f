#pragma once
// The in-app camera's zoom arithmetic: the preset chips offered for a
// camera's zoom range and their labels, which chip a level highlights, the
// level a slide up on the held shutter or a pinch on the preview asks for,
// and where a tap on the cover-fitted preview lands on the camera picture.

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <optional>

struct CameraZoomPreset {
    QString label;
    double level = 1.0;
    bool operator==(const CameraZoomPreset&) const = default;
};

// The chips for a camera whose logical zoom runs from `minLogicalZoom` to
// `maxLogicalZoom`, smallest first; close levels collapse to the smaller.
QList<CameraZoomPreset> buildCameraZoomPresets(bool hasUltraWide, double maxLogicalZoom,
                                               double minLogicalZoom);

// "1x" near 1, whole numbers without a point ("2", "10"), else one decimal
// ("0.5", "2.5").
QString formatCameraZoomPresetLabel(double level);

// The chip nearest to `level` when it lies within 0.2 of it; on a tie the
// chip at exactly 1.0 wins.
std::optional<int> closestCameraZoomPresetIndex(const QList<CameraZoomPreset>& presets,
                                                double level);

// A finger moving up `up` logical pixels while it holds the shutter: the
// level rises from `slideBase` to `maxZoom` over the travel above a dead zone
// of 16 %, and never drops below the level the recording started at.
double cameraZoomFromSlideOffset(double up, double travel, double slideBase, double minZoom,
                                 double maxZoom);

// One step of a pinch: the new pinch base from the old one and the ratio of
// this step's scale to the last one, damped so that doubling the finger
// distance raises the level by 38 %.
double cameraPinchZoomStep(double pinchBase, double ratio, double minZoom, double maxZoom);

// The point of the camera picture (both coordinates in 0..1) under a tap on
// an area the picture covers (scaled to fill, centred, overflow cut), the
// picture taken upright (as wide as the preview is high); mirrored for a
// front camera. None outside the scaled picture.
std::optional<QPointF> previewTapToFocusPoint(QPointF tap, QSizeF area, QSizeF previewSize,
                                              bool mirror);

// "mm:ss" of a recording's elapsed time.
QString formatCameraRecordingDuration(qint64 ms);
