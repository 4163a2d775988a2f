/*
 * Simulates and paints falling shapes from one shared particle list. play() opens the emission
 * window and starts the timer; step() may add a batch, moves the particles, drops those below the
 * item and asks for a repaint, while paint() only reads the list. The timer stops itself once the
 * window has closed and the list is empty. Colour and size are fixed when a particle is emitted,
 * but the shape is looked up at paint time, so changing it also changes particles in flight.
 */
#include "widgets/chat/particle_burst_item.h"

#include <QPainter>
#include <QtMath>

namespace {
// Particles per step are capped so a long play stays light to paint.
constexpr int kMaxParticles = 400;
// The share of its velocity a particle loses per 16 ms tick.
constexpr double kDrag = 0.05;
constexpr double kMinForce = 5;
constexpr double kMaxForce = 20;
}  // namespace

ParticleBurstItem::ParticleBurstItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    // Presses go through to whatever lies beneath the shower.
    setAcceptedMouseButtons(Qt::NoButton);
    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { step(kStepMs); });
}

void ParticleBurstItem::setShape(Shape shape) {
    if (shape == m_shape) return;
    m_shape = shape;
    emit shapeChanged();
}

QVariantList ParticleBurstItem::colors() const {
    QVariantList out;
    for (const QColor& c : m_colors) out << c;
    return out;
}

void ParticleBurstItem::setColors(const QVariantList& colors) {
    m_colors.clear();
    for (const QVariant& v : colors) {
        const QColor c = v.value<QColor>();
        // Entries that are no colour are dropped. If none remain, emitBatch falls back to gold.
        if (c.isValid()) m_colors << c;
    }
    emit shapeChanged();
}

void ParticleBurstItem::play() {
    // Playing again during a burst resets the window to its full length instead of adding to it,
    // and leaves flying particles alone. With m_running off, the caller has to call step().
    m_emitLeftMs = kEmitMs;
    if (m_running && !m_timer.isActive()) m_timer.start();
    emit particlesChanged();
}

void ParticleBurstItem::emitBatch() {
    const int room = kMaxParticles - int(m_particles.size());
    // With 390 particles alive and 30 per emission, only 10 are added.
    const int n = std::min(m_perEmission, room);
    for (int i = 0; i < n; ++i) {
        Particle p;
        // From along the top edge, blasting downwards with a little spread.
        p.pos = QPointF(m_random.bounded(std::max(1.0, width())), -m_maxSize);
        const double force = kMinForce + m_random.bounded(kMaxForce - kMinForce);
        // y grows downwards, so a quarter turn points down; the spread is 0.45 radians, about 26
        // degrees, to either side.
        const double direction = M_PI / 2 + (m_random.bounded(1.0) - 0.5) * 0.9;
        p.velocity = QPointF(std::cos(direction), std::sin(direction)) * force * 0.35;
        // The 0.01 floor keeps the random range above zero when both sizes are equal.
        const double side = m_minSize + m_random.bounded(std::max(0.01, m_maxSize - m_minSize));
        p.size = QSizeF(side, side);
        p.color = m_colors.isEmpty() ? QColor(0xFFFFD700)
                                     : m_colors[int(m_random.bounded(int(m_colors.size())))];
        p.angle = m_random.bounded(360.0);
        p.spin = (m_random.bounded(1.0) - 0.5) * 12;
        m_particles.append(p);
    }
}

void ParticleBurstItem::step(int ms) {
    if (m_emitLeftMs > 0) {
        m_emitLeftMs = std::max(0, m_emitLeftMs - ms);
        // One draw per call, however long the step is: a call with 32 ms moves particles twice as
        // far but emits no more often.
        if (m_random.bounded(1.0) < m_emissionFrequency) emitBatch();
    }
    const double ticks = ms / double(kStepMs);
    const double bottom = height() + m_maxSize;
    for (Particle& p : m_particles) {
        // Gravity and drag balance out: at the default 0.03 a tick adds 0.3 and keeps 95 percent,
        // so the fall settles at 5.7 px per tick.
        p.velocity.ry() += m_gravity * 10 * ticks;
        p.velocity *= std::pow(1 - kDrag, ticks);
        p.pos += p.velocity * ticks;
        p.angle += p.spin * ticks;
    }
    m_particles.removeIf([&](const Particle& p) { return p.pos.y() > bottom; });
    // Both conditions count: stopping when emission ends would freeze the particles still falling.
    if (!emitting() && m_particles.isEmpty()) m_timer.stop();
    emit particlesChanged();
    update();
}

void ParticleBurstItem::paint(QPainter* painter) {
    if (m_particles.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const Particle& p : m_particles) {
        const QPainterPath path =
            m_shape == Heart ? heartParticlePath(p.size) : confettiStarPath(p.size);
        painter->save();
        painter->translate(p.pos);
        // Hearts take a tenth of the angle, so they start tilted by less than 36 degrees and sway
        // slowly instead of tumbling. The shift after the rotation makes p.pos the centre the
        // outline turns about.
        painter->rotate(m_shape == Heart ? p.angle * 0.1 : p.angle);
        painter->translate(-p.size.width() / 2, -p.size.height() / 2);
        painter->setBrush(p.color);
        painter->drawPath(path);
        painter->restore();
    }
}

// Runs from the notch at the top over the left lobe to the tip at the bottom, then back up the
// mirrored right side.
QPainterPath ParticleBurstItem::heartParticlePath(const QSizeF& size) {
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    path.moveTo(w / 2, 0.35 * h);
    path.cubicTo(w / 2, 0.15 * h, 0.1 * w, 0.1 * h, 0.1 * w, 0.4 * h);
    path.cubicTo(0.1 * w, 0.65 * h, w / 2, 0.85 * h, w / 2, h);
    path.cubicTo(w / 2, 0.85 * h, 0.9 * w, 0.65 * h, 0.9 * w, 0.4 * h);
    path.cubicTo(0.9 * w, 0.1 * h, w / 2, 0.15 * h, w / 2, 0.35 * h);
    path.closeSubpath();
    return path;
}

QPainterPath ParticleBurstItem::confettiStarPath(const QSizeF& size) {
    const double w = size.width();
    const double r = w / 2;
    // Tips lie 72 degrees apart with an inner corner halfway between. A 10 px box gives radii of 5
    // and 2. Only the width counts, as emitBatch makes square sizes.
    const double inner = r / 2.5;
    QPainterPath path;
    path.moveTo(w, r);
    for (int k = 0; k < 5; ++k) {
        const double a = k * 2 * M_PI / 5;
        path.lineTo(r + r * std::cos(a), r + r * std::sin(a));
        const double b = a + M_PI / 5;
        path.lineTo(r + inner * std::cos(b), r + inner * std::sin(b));
    }
    path.closeSubpath();
    return path;
}
