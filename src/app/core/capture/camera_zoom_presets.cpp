/*
 * Turns zoom ranges, finger movements and taps into numbers and labels; each result depends on the
 * arguments alone. buildCameraZoomPresets gathers candidate levels, sorts and thins them, then
 * labels each through formatCameraZoomPresetLabel, and closestCameraZoomPresetIndex searches such
 * a list. The slide and pinch functions keep their results inside the zoom range, and a pinch
 * result serves as the base of the next step.
 */
#include "core/capture/camera_zoom_presets.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// std::round takes halves away from zero, as the labels want.
double roundToTenth(double value) {
    return std::round(value * 10.0) / 10.0;
}

QString trimTrailingZero(QString text) {
    if (!text.contains(QLatin1Char('.'))) return text;
    static const QRegularExpression pointZero(QStringLiteral("\\.0$"));
    static const QRegularExpression zero(QStringLiteral("0$"));
    text.remove(pointZero);
    text.remove(zero);
    return text;
}

}  // namespace

QList<CameraZoomPreset> buildCameraZoomPresets(bool hasUltraWide, double maxLogicalZoom,
                                               double minLogicalZoom) {
    const double max = maxLogicalZoom;
    QList<double> levels;
    if (hasUltraWide)
        levels << 0.5;
    else if (minLogicalZoom < 0.95)
        levels << minLogicalZoom;
    levels << 1.0;
    if (max >= 1.9) levels << 2.0;
    if (max >= 2.9) levels << 3.0;
    const auto addTop = [&levels, max](double within) {
        const double top = roundToTenth(max);
        const bool near = std::any_of(levels.cbegin(), levels.cend(), [top, within](double l) {
            return std::abs(l - top) < within;
        });
        // The clamp undoes a rounding above the camera's limit: a maximum of 4.96 rounds to 5.0,
        // but the chip keeps level 4.96 and is labelled "5".
        if (!near) levels << std::clamp(top, 1.0, std::max(1.0, max));
    };
    if (max >= 5.0)
        addTop(0.35);
    else if (max >= 3.4)
        addTop(0.25);
    std::sort(levels.begin(), levels.end());
    QList<double> kept;
    // Each level is measured against the last one kept, which relies on the sorting. With a lowest
    // zoom of 0.9, 1.0 lies only 0.1 above it and is dropped; with 0.6 both stay.
    for (double level : levels)
        if (kept.isEmpty() || level - kept.last() > 0.15) kept << level;
    QList<CameraZoomPreset> presets;
    for (double level : kept) presets.append({formatCameraZoomPresetLabel(level), level});
    return presets;
}

QString formatCameraZoomPresetLabel(double level) {
    if (std::abs(level - 1.0) < 0.05) return QStringLiteral("1x");
    const double rounded = roundToTenth(level);
    const double whole = std::round(rounded);
    if (rounded >= 1.0 && std::abs(rounded - whole) < 0.05) return QString::number(qint64(whole));
    return trimTrailingZero(QString::number(rounded, 'f', 1));
}

std::optional<int> closestCameraZoomPresetIndex(const QList<CameraZoomPreset>& presets,
                                                double level) {
    std::optional<int> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < presets.size(); ++i) {
        const double distance = std::abs(presets.at(i).level - level);
        // The 1e-9 margin lets distances that differ by floating-point noise count as a tie. The
        // earlier chip then stays unless the later one is exactly 1.0: with chips 0.8 and 1.0,
        // level 0.9 picks 1.0.
        if (distance < bestDistance - 1e-9) {
            best = i;
            bestDistance = distance;
        } else if (std::abs(distance - bestDistance) <= 1e-9 && presets.at(i).level == 1.0) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best && bestDistance < 0.2) return best;
    return std::nullopt;
}

double cameraZoomFromSlideOffset(double up, double travel, double slideBase, double minZoom,
                                 double maxZoom) {
    const double span = std::clamp(travel, 180.0, 700.0);
    const double deadZone = 0.16 * span;
    // std::clamp needs an upper bound no lower than its lower one, hence the inner max.
    const double base = std::clamp(slideBase, minZoom, std::max(minZoom, maxZoom));
    if (up < deadZone) return base;
    // With travel 400 the dead zone is 64, so up 232 gives t = 168 / 336 = 0.5; from base 1 to
    // maximum 5 that is level 3.
    const double t = std::clamp((up - deadZone) / (span - deadZone), 0.0, 1.0);
    if (t > 0 && maxZoom > base) return base + t * (maxZoom - base);
    return base;
}

double cameraPinchZoomStep(double pinchBase, double ratio, double minZoom, double maxZoom) {
    return std::clamp(pinchBase * (1.0 + (ratio - 1.0) * 0.38), minZoom,
                      std::max(minZoom, maxZoom));
}

std::optional<QPointF> previewTapToFocusPoint(QPointF tap, QSizeF area, QSizeF previewSize,
                                              bool mirror) {
    const double pw = previewSize.height();
    const double ph = previewSize.width();
    if (pw <= 0 || ph <= 0 || area.width() <= 0 || area.height() <= 0) return std::nullopt;
    double scale = 0;
    double dx = 0;
    double dy = 0;
    // The larger of the two scales is used, so one offset is zero and the other zero or negative.
    // A 1920x1080 preview counts as 1080x1920; in a 400x800 area the scale is 800 / 1920 and dx is
    // -25, so a tap at x 0 lands on picture column 60.
    if (area.width() / area.height() > pw / ph) {
        scale = area.width() / pw;
        dy = (area.height() - ph * scale) / 2.0;
    } else {
        scale = area.height() / ph;
        dx = (area.width() - pw * scale) / 2.0;
    }
    const double x = (tap.x() - dx) / scale;
    const double y = (tap.y() - dy) / scale;
    if (x < 0 || y < 0 || x > pw || y > ph) return std::nullopt;
    QPointF point(std::clamp(x / pw, 0.0, 1.0), std::clamp(y / ph, 0.0, 1.0));
    if (mirror) point.setX(1.0 - point.x());
    return point;
}

QString formatCameraRecordingDuration(qint64 ms) {
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2")
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
