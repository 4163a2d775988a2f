/*
 * Paints a loading indicator in one of three forms, picked again at each paint from the progress,
 * the spectacular flag and the size. The setters signal only real changes, and the constructor
 * turns both signals into repaints. There is no clock here: t alone sets the phase of the moving
 * forms, and the determinate ring ignores it. Lengths scale with m_size while the centre comes
 * from the item's bounds, so the two should be kept in step.
 */
#include "widgets/common/app_loader_items.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPi = 3.14159265358979323846;

// Replaces the alpha instead of scaling it; a caller that wants to keep a colour's own alpha
// multiplies it in, as paintDots does.
QColor withAlpha(QColor color, qreal opacity) {
    color.setAlphaF(opacity);
    return color;
}

// A soft shadow under a dot: the colour fading out over the blur.
void paintGlowingDot(QPainter* p, QPointF centre, qreal diameter, const QColor& color,
                     qreal shadowOpacity, qreal blur, qreal spread = 0) {
    // A dot of 10 with spread 0.5 and blur 9 gets a shadow radius of 5 + 0.5 + 4.5 = 10, so the
    // 0.6 stop sits at 0.55 and the rest fades to nothing.
    const qreal shadowRadius = diameter / 2 + spread + blur / 2;
    QRadialGradient shadow(centre, shadowRadius);
    const qreal inner = (diameter / 2 + spread) / shadowRadius;
    shadow.setColorAt(0, withAlpha(color, shadowOpacity));
    shadow.setColorAt(inner, withAlpha(color, shadowOpacity * 0.6));
    shadow.setColorAt(1, withAlpha(color, 0));
    p->setPen(Qt::NoPen);
    p->setBrush(shadow);
    p->drawEllipse(centre, shadowRadius, shadowRadius);
    p->setBrush(color);
    p->drawEllipse(centre, diameter / 2, diameter / 2);
}

// Two arcs over the full turn, painted twice where they overlap, shaded by a
// sweep through `colors` from 12 o'clock.
void paintPastelOrbitRing(QPainter* p, QPointF centre, qreal canvas, qreal stroke,
                          const QList<QColor>& colors) {
    // The pen is centred on the arc, so the square shrinks by one stroke to keep the outer edge
    // within the canvas.
    const qreal side = canvas - stroke;
    const QRectF square(centre.x() - side / 2, centre.y() - side / 2, side, side);
    QPen pen(QBrush(clockwiseSweepFromTop(centre, colors)), stroke);
    pen.setCapStyle(Qt::RoundCap);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    // Clockwise on screen is a negative span for QPainter.
    p->drawArc(square, 0, static_cast<int>(std::lround(-1.65 * 180 * 16)));
    // QPainter counts in sixteenths of a degree. The arcs start at 3 and 9 o'clock and run 297 and
    // 243 degrees, 540 together, so half of the turn is painted twice and translucent colours look
    // denser there.
    p->drawArc(square, -180 * 16, static_cast<int>(std::lround(-1.35 * 180 * 16)));
}

}  // namespace

const QList<QColor>& appLoaderPalette() {
    // The order matters: the dots take the first three colours by index, and the large form takes
    // all five.
    static const QList<QColor> palette{QColor(0xFF6FB1F0u), QColor(0xFF7C6FF0u),
                                       QColor(0xFFF38FB6u), QColor(0xFF5CCBB4u),
                                       QColor(0xFFF6B964u)};
    return palette;
}

QConicalGradient clockwiseSweepFromTop(const QPointF& center, const QList<QColor>& colors) {
    // 90 degrees is 12 o'clock in QConicalGradient's counter-clockwise angles.
    QConicalGradient gradient(center, 90);
    if (colors.isEmpty()) return gradient;
    const auto n = static_cast<qreal>(colors.size());
    for (qsizetype i = 0; i < colors.size(); ++i) {
        const qreal clockwise = static_cast<qreal>(i) / n;
        // Four colours land at 1.0, 0.75, 0.5 and 0.25. Without the closing stop at 0.0 the last
        // quarter would stay in the last colour and meet the first at a hard seam.
        gradient.setColorAt(i == 0 ? 1.0 : 1.0 - clockwise, colors.at(i));
    }
    // The loop closes: the first colour again at the end of the turn.
    gradient.setColorAt(0.0, colors.first());
    return gradient;
}

AppLoaderItem::AppLoaderItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Two separate signals, so that an animated t does not re-evaluate bindings on form, whiteForm
    // and ringStroke with each frame.
    connect(this, &AppLoaderItem::inputsChanged, this, [this] { update(); });
    connect(this, &AppLoaderItem::tChanged, this, [this] { update(); });
}

// Known progress wins over everything, even the spectacular flag. Otherwise a size of 39 gives
// dots and 40 the large form, unless the flag asks for it sooner.
AppLoaderItem::Form AppLoaderItem::formFor(bool hasProgress, bool spectacular, qreal size) {
    if (hasProgress) return DeterminateRing;
    if (!spectacular && size < 40) return OrbitDots;
    return Spectacular;
}

qreal AppLoaderItem::ringStrokeFor(qreal size) {
    // The minimum takes over below a size of about 27.8: 24 would give 2.16 and gets 2.5, while 48
    // gives 4.32.
    return std::max(0.09 * size, 2.5);
}

void AppLoaderItem::setSize(qreal size) {
    if (qFuzzyCompare(size, m_size)) return;
    m_size = size;
    emit inputsChanged();
}

void AppLoaderItem::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit inputsChanged();
}

void AppLoaderItem::resetColor() {
    // An invalid colour means none was given, which brings the palette back.
    setColor(QColor());
}

void AppLoaderItem::setProgress(qreal progress) {
    // NaN never equals itself, so without the second test setting an unknown progress again would
    // signal and repaint each time.
    if (progress == m_progress || (std::isnan(progress) && std::isnan(m_progress))) return;
    m_progress = progress;
    emit inputsChanged();
}

void AppLoaderItem::setSpectacular(bool spectacular) {
    if (spectacular == m_spectacular) return;
    m_spectacular = spectacular;
    emit inputsChanged();
}

void AppLoaderItem::setT(qreal t) {
    if (t == m_t) return;
    m_t = t;
    emit tChanged();
}

AppLoaderItem::Form AppLoaderItem::form() const {
    // A progress of 0 is known progress and shows the empty ring; only NaN means unknown.
    return formFor(!std::isnan(m_progress), m_spectacular, m_size);
}

bool AppLoaderItem::whiteForm() const {
    // Only fully opaque white counts. In the large form and the ring any other colour is ignored
    // and the pastels stay; the dots use whatever valid colour is set.
    return m_color.isValid() && m_color.rgba() == 0xFFFFFFFFu;
}

void AppLoaderItem::paint(QPainter* painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    switch (form()) {
        case OrbitDots:
            paintDots(painter);
            break;
        case Spectacular:
            paintSpectacular(painter);
            break;
        case DeterminateRing:
            paintRing(painter);
            break;
    }
}

void AppLoaderItem::paintDots(QPainter* p) const {
    const qreal s = m_size;
    const QPointF centre = boundingRect().center();
    const qreal d = s / 5.2;
    const qreal r = 0.28 * s;
    const qreal theta = 2 * kPi * m_t;
    for (int i = 0; i < 3; ++i) {
        const QColor color = m_color.isValid() ? m_color : appLoaderPalette().at(i);
        const qreal phi = theta + i * 2 * kPi / 3;
        const QPointF c(centre.x() + r * std::cos(phi), centre.y() + r * std::sin(phi));
        // Dots shrink to half size at the top of the orbit and reach full size at the bottom,
        // where sin(phi) is 1 as y grows downwards. That makes the lower ones seem nearer.
        const qreal scale = 0.75 + 0.25 * std::sin(phi);
        paintGlowingDot(p, c, d * scale, color, 0.55 * color.alphaF(), 0.9 * d * scale,
                        0.05 * d * scale);
    }
}

void AppLoaderItem::paintSpectacular(QPainter* p) const {
    const qreal s = m_size;
    const QPointF centre = boundingRect().center();
    const qreal theta = 2 * kPi * m_t;
    const bool white = whiteForm();
    const QColor w = Qt::white;
    // Turns the painter about the centre, not the origin, and restores it, so one layer's rotation
    // does not leak into the next.
    auto rotated = [&](qreal radians, auto draw) {
        p->save();
        p->translate(centre);
        p->rotate(radians * 180 / kPi);
        p->translate(-centre);
        draw();
        p->restore();
    };
    rotated(theta, [&] {
        paintPastelOrbitRing(
            p, centre, s, 0.055 * s,
            white ? QList<QColor>{withAlpha(w, 0.15), withAlpha(w, 0.85), withAlpha(w, 0.15)}
                  : appLoaderPalette());
    });
    // The inner ring turns against the outer one, 1.35 times as fast.
    rotated(-1.35 * theta, [&] {
        paintPastelOrbitRing(
            p, centre, 0.78 * s, 0.035 * s,
            white ? QList<QColor>{withAlpha(w, 0.35), withAlpha(w, 0.55)}
                  : QList<QColor>{QColor(0xFFF38FB6u), QColor(0xFFF6B964u), QColor(0xFF7C6FF0u)});
    });
    // Five dots 72 degrees apart, riding close to the inner ring, whose line lies at 0.3725 of the
    // size against their 0.36. They circle at their own speed, so they drift along it.
    for (int i = 0; i < 5; ++i) {
        const qreal phi = -1.6 * theta + i * 2 * kPi / 5;
        const QPointF c(centre.x() + 0.36 * s * std::cos(phi),
                        centre.y() + 0.36 * s * std::sin(phi));
        const QColor color = white ? withAlpha(w, 0.85) : appLoaderPalette().at(i);
        paintGlowingDot(p, c, 0.09 * s, color, white ? 0.45 : 0.6, 1.4 * 0.09 * s);
    }
    // The glow breathes between 0.13 and 0.37 once per run of t. Painted last, it tints the rings
    // and dots beneath it.
    const qreal g = 0.25 + 0.12 * std::sin(theta);
    QRadialGradient glow(centre, 0.46 * s);
    glow.setColorAt(0, withAlpha(white ? w : QColor(0xFF7C6FF0u), g));
    glow.setColorAt(1, withAlpha(white ? w : QColor(0xFF5CCBB4u), 0));
    p->setPen(Qt::NoPen);
    p->setBrush(glow);
    p->drawEllipse(centre, 0.46 * s, 0.46 * s);
}

void AppLoaderItem::paintRing(QPainter* p) const {
    const qreal stroke = ringStroke();
    const QRectF box = boundingRect();
    const QPointF centre = box.center();
    // Half a stroke is left on each side: a 48 px item of size 48 has a stroke of 4.32 and a
    // radius of 21.84.
    const qreal radius = (std::min(box.width(), box.height()) - stroke) / 2;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const bool white = whiteForm();
    QPen track(withAlpha(white ? QColor(Qt::white) : QColor(0xFF7C6FF0u), 0.18), stroke);
    track.setCapStyle(Qt::RoundCap);
    p->setPen(track);
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(circle);
    const qreal progress = std::clamp(m_progress, 0.0, 1.0);
    // At zero only the track shows; a zero-length arc with round caps could still leave a dot.
    if (progress <= 0) return;
    const QList<QColor> colors = white
                                     ? QList<QColor>{withAlpha(Qt::white, 0.35), QColor(Qt::white)}
                                     : QList<QColor>{QColor(0xFF6FB1F0u), QColor(0xFF7C6FF0u),
                                                     QColor(0xFFF38FB6u), QColor(0xFF5CCBB4u)};
    // The sweep spans the whole turn, not just the arc, so growing progress uncovers colours
    // instead of stretching them: at 0.25 the arc has just reached the second of the four pastels.
    QPen arc(QBrush(clockwiseSweepFromTop(centre, colors)), stroke);
    arc.setCapStyle(Qt::RoundCap);
    p->setPen(arc);
    if (progress >= 1) {
        p->drawEllipse(circle);
        return;
    }
    // Starts at 12 o'clock and runs clockwise because the span is negative: 0.25 gives -1440
    // sixteenths, 90 degrees, ending at 3 o'clock.
    p->drawArc(circle, 90 * 16, static_cast<int>(std::lround(-progress * 360 * 16)));
}
