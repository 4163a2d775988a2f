#pragma once
// The zoom of one picture in the full-size viewer: a uniform scale of 1…4
// and a translation that keeps the scaled picture covering its box. The
// wheel zooms about the pointer, a double tap goes to 2.5 about the tapped
// point and back, and a drag pans while zoomed. Coordinates are the box's
// own (its top-left corner is 0, 0).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantAnimation>

struct GalleryZoomMatrix {
    double scale = 1.0;
    QPointF translation;
};

namespace gallery_zoom {

inline constexpr double kMinScale = 1.0;
inline constexpr double kMaxScale = 4.0;
inline constexpr double kDoubleTapScale = 2.5;
inline constexpr double kZoomedAbove = 1.01;

// The translation held so that the scaled picture covers the box.
GalleryZoomMatrix clampMatrix(GalleryZoomMatrix m, QSizeF box);
// Scales by `factor` (the result held in 1…4) keeping the picture point under
// `focal` where it is, then clamps.
GalleryZoomMatrix focalZoom(GalleryZoomMatrix m, QPointF focal, double factor, QSizeF box);
// The wheel's factor for a vertical scroll of `dy` pixels: up enlarges.
double wheelFactor(double dy);
// `point` moved onto the box (the nearest point of its edge when beside it).
QPointF clampToBox(QPointF point, QSizeF box);

}  // namespace gallery_zoom

class GalleryZoom : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double scale READ scale NOTIFY changed)
    Q_PROPERTY(double translateX READ translateX NOTIFY changed)
    Q_PROPERTY(double translateY READ translateY NOTIFY changed)
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY zoomedChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(double boxWidth READ boxWidth WRITE setBoxWidth NOTIFY boxChanged)
    Q_PROPERTY(double boxHeight READ boxHeight WRITE setBoxHeight NOTIFY boxChanged)
public:
    explicit GalleryZoom(QObject* parent = nullptr);

    double scale() const { return m_matrix.scale; }
    double translateX() const { return m_matrix.translation.x(); }
    double translateY() const { return m_matrix.translation.y(); }
    bool zoomed() const { return m_matrix.scale > gallery_zoom::kZoomedAbove; }
    bool animating() const;
    double boxWidth() const { return m_box.width(); }
    double boxHeight() const { return m_box.height(); }
    void setBoxWidth(double width);
    void setBoxHeight(double height);

    // `dy` in pixels, positive downwards; the point in box coordinates.
    Q_INVOKABLE void wheel(double dy, double x, double y);
    Q_INVOKABLE void doubleTap(double x, double y);
    Q_INVOKABLE void panBy(double dx, double dy);
    // Any running animation stops (a finger went down).
    Q_INVOKABLE void stop();
    Q_INVOKABLE void reset();

signals:
    void changed();
    void zoomedChanged();
    void animatingChanged();
    void boxChanged();

private:
    void set(GalleryZoomMatrix m);
    void animateTo(GalleryZoomMatrix target);

    GalleryZoomMatrix m_matrix;
    GalleryZoomMatrix m_from;
    GalleryZoomMatrix m_to;
    QSizeF m_box;
    QVariantAnimation m_animation;
};
