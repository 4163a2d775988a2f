/*
 * Keeps the scale and translation of a zoomable picture inside a box. The namespace functions are
 * pure matrix arithmetic; the class feeds them wheel, pan and double tap input and passes each
 * result through set(), which emits the change signals. Direct input stops a running animation
 * first, so that its next frame can't overwrite the new matrix.
 */
#include "widgets/media/gallery_zoom.h"

#include <algorithm>
#include <cmath>

namespace gallery_zoom {

// Keeps the scaled picture covering the box. With a width of 300 and scale 2, x may run from -300
// to 0; at scale 1 or below, both limits are 0 and the picture is pinned to the top left.
GalleryZoomMatrix clampMatrix(GalleryZoomMatrix m, QSizeF box) {
    if (box.isEmpty()) return m;
    const double s = m.scale;
    const double x = std::clamp(m.translation.x(), std::min(box.width() * (1 - s), 0.0), 0.0);
    const double y = std::clamp(m.translation.y(), std::min(box.height() * (1 - s), 0.0), 0.0);
    return {s, QPointF(x, y)};
}

GalleryZoomMatrix focalZoom(GalleryZoomMatrix m, QPointF focal, double factor, QSizeF box) {
    if (!std::isfinite(factor) || factor <= 0 || m.scale <= 0) return clampMatrix(m, box);
    const double s = m.scale;
    // Clamping the target scale before working out the shift keeps the focal point still even at a
    // limit. From scale 1 to 2 with the focal x at 100, the translation becomes 100 * (1 - 2) =
    // -100, and 100 * 2 - 100 is 100 again.
    const double t = std::clamp(factor * s, kMinScale, kMaxScale);
    // The picture point under the focal point, which stays there.
    const QPointF q = (focal - m.translation) / s;
    return clampMatrix({t, m.translation + q * (s - t)}, box);
}

// Negative dy enlarges. Being exponential, steps multiply: two of -45 equal one of -90, about
// 1.105.
double wheelFactor(double dy) {
    return std::exp(-dy / 900.0);
}

QPointF clampToBox(QPointF point, QSizeF box) {
    // std::clamp needs its upper limit not below the lower one, hence the max for a negative size.
    return {std::clamp(point.x(), 0.0, std::max(0.0, box.width())),
            std::clamp(point.y(), 0.0, std::max(0.0, box.height()))};
}

}  // namespace gallery_zoom

GalleryZoom::GalleryZoom(QObject* parent) : QObject(parent) {
    m_animation.setDuration(250);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double p = value.toDouble();
        set({m_from.scale + (m_to.scale - m_from.scale) * p,
             m_from.translation + (m_to.translation - m_from.translation) * p});
    });
    connect(&m_animation, &QVariantAnimation::stateChanged, this,
            [this] { emit animatingChanged(); });
    // Lands on the exact target, which interpolation could miss by rounding.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] { set(m_to); });
}

bool GalleryZoom::animating() const {
    return m_animation.state() == QAbstractAnimation::Running;
}

// Width and height arrive separately; until both are positive, clampMatrix returns the matrix
// unchanged.
void GalleryZoom::setBoxWidth(double width) {
    if (width == m_box.width()) return;
    m_box.setWidth(width);
    emit boxChanged();
    set(gallery_zoom::clampMatrix(m_matrix, m_box));
}

void GalleryZoom::setBoxHeight(double height) {
    if (height == m_box.height()) return;
    m_box.setHeight(height);
    emit boxChanged();
    set(gallery_zoom::clampMatrix(m_matrix, m_box));
}

void GalleryZoom::set(GalleryZoomMatrix m) {
    if (m.scale == m_matrix.scale && m.translation == m_matrix.translation) return;
    const bool wasZoomed = zoomed();
    m_matrix = m;
    emit changed();
    if (wasZoomed != zoomed()) emit zoomedChanged();
}

void GalleryZoom::animateTo(GalleryZoomMatrix target) {
    m_animation.stop();
    // Starting from the current matrix lets an interrupted animation turn without a jump.
    m_from = m_matrix;
    m_to = target;
    m_animation.start();
}

void GalleryZoom::wheel(double dy, double x, double y) {
    if (dy == 0 || m_box.isEmpty()) return;
    stop();
    const QPointF focal = gallery_zoom::clampToBox({x, y}, m_box);
    set(gallery_zoom::focalZoom(m_matrix, focal, gallery_zoom::wheelFactor(dy), m_box));
}

void GalleryZoom::doubleTap(double x, double y) {
    if (m_box.isEmpty()) return;
    if (zoomed()) {
        animateTo({});
        return;
    }
    const QPointF focal = gallery_zoom::clampToBox({x, y}, m_box);
    // focalZoom takes a relative factor, so dividing by the current scale makes kDoubleTapScale
    // the absolute target.
    animateTo(gallery_zoom::focalZoom(m_matrix, focal,
                                      gallery_zoom::kDoubleTapScale / m_matrix.scale, m_box));
}

void GalleryZoom::panBy(double dx, double dy) {
    if (!zoomed()) return;
    stop();
    set(gallery_zoom::clampMatrix({m_matrix.scale, m_matrix.translation + QPointF(dx, dy)}, m_box));
}

void GalleryZoom::stop() {
    m_animation.stop();
}

void GalleryZoom::reset() {
    stop();
    set({});
}
