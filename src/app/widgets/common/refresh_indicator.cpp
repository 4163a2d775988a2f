/*
 * Turns scroll notifications into a pull length, and that length plus a cycling phase into a
 * painted drop. The controller owns the state: scroll calls change the pull, a release either
 * starts a refresh or a spring back, and two timers advance the phase and the spring. A refresh
 * ends through the callback's task or through finishRefresh(), and both reach endRefresh(). The
 * drop item knows nothing of the controller; it repaints whenever one of its values changes and
 * draws either the stretched comet or the ring. The soft parts of both go through one helper that
 * blurs an off-screen layer.
 */
#include "widgets/common/refresh_indicator.h"

#include "core/base/async.h"
#include "widgets/common/brand_icon_items.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

constexpr qreal kTau = 2 * std::numbers::pi;

// Replaces the colour's own alpha instead of multiplying it; values outside 0..1 are clamped.
QColor auroraAlpha(QColor c, qreal alpha) {
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

// Floor, not truncation, keeps negative input in the cycle: -0.25 gives 0.75.
qreal auroraFract(qreal x) {
    return x - std::floor(x);
}

// Draws `draw` blurred with a Gaussian of about `sigma` (three box passes),
// within `area` plus room for the blur.
void auroraBlurred(QPainter& p, qreal sigma, QRectF area,
                   const std::function<void(QPainter&)>& draw) {
    // Solves r² + r = sigma², where r² + r is the variance of three box passes of width 2r + 1.
    // For sigma 5 that is 4.52, rounded to 5.
    const int radius = std::max(1, int(std::lround(std::sqrt(sigma * sigma + 0.25) - 0.5)));
    // Three passes carry colour up to 3 * radius outwards. With sigma 5 that is 15 px, inside the
    // margin of 17, so the blur is not cut off at the layer's edge.
    const qreal margin = 3 * sigma + 2;
    const QRect box = area.adjusted(-margin, -margin, margin, margin).toAlignedRect();
    if (box.isEmpty()) return;
    QImage layer(box.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before blurImage() changes the pixels it was drawing
        // on.
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        // Lets `draw` use the same coordinates as the target painter, although the layer starts at
        // the box's corner.
        lp.translate(-box.topLeft());
        draw(lp);
    }
    blurImage(layer, radius);
    p.drawImage(box.topLeft(), layer);
}

// Leaves its pen and brush set on the painter, so code drawing after it must set its own.
void auroraDisc(QPainter& p, QPointF centre, qreal r, const QBrush& brush) {
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawEllipse(centre, r, r);
}

}  // namespace

QColor auroraColor(qreal x) {
    static const QColor palette[] = {QColor(0xFF6FB1F0), QColor(0xFF7C6FF0), QColor(0xFFF38FB6),
                                     QColor(0xFFF6B964), QColor(0xFF5CCBB4)};
    // With x = 0.3, 5 * f is 1.5: entry 1 mixed half and half with entry 2. Past the last entry
    // the mix runs back to entry 0, so the cycle has no seam.
    const qreal f = auroraFract(x);
    // A tiny negative x can round f up to exactly 1. The cap then gives i = 4 and k = 1, which is
    // entry 0, instead of reading past the palette.
    const int i = std::min(4, int(std::floor(5 * f)));
    const qreal k = 5 * f - i;
    const QColor& a = palette[i];
    const QColor& b = palette[(i + 1) % 5];
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * k),
                            float(a.greenF() + (b.greenF() - a.greenF()) * k),
                            float(a.blueF() + (b.blueF() - a.blueF()) * k));
}

// ---- controller ----

RefreshIndicatorController::RefreshIndicatorController(QObject* parent)
    : QObject(parent), m_clock(&Clock::system()) {
    setClock(Clock::system());
}

RefreshIndicatorController::~RefreshIndicatorController() {
    *m_alive = false;
}

// Replacing the timers also ends a running pulse or spring, while the pull stays as it was. The
// start times belong to the old clock, so switch clocks only while the indicator is idle.
void RefreshIndicatorController::setClock(Clock& clock) {
    m_clock = &clock;
    m_pulseTimer = clock.createTimer(this);
    connect(m_pulseTimer.get(), &AppTimer::timeout, this, [this] {
        // Computed from the elapsed time, not by adding ticks, so late ticks don't slow the cycle:
        // 3000 ms after the start gives 0.25.
        m_phase = auroraFract(qreal(m_clock->monotonicMs() - m_pulseStartMs) / kPulseMs);
        emit phaseChanged();
    });
    m_snapTimer = clock.createTimer(this);
    connect(m_snapTimer.get(), &AppTimer::timeout, this, &RefreshIndicatorController::onSnapTick);
}

qreal RefreshIndicatorController::brandSize() const {
    if (m_refreshing) return 40;
    // The comet's head radius without its breathing, times 1.7. At the trigger, armed, it is 23 *
    // 1.7 = 39.1, so the change to the fixed 40 hardly shows; at a tiny pull 15.3 is raised to 20.
    return std::clamp((9 + 11 * progress() + (m_armed ? 3 : 0)) * 1.7, 20.0, 56.0);
}

bool RefreshIndicatorController::atTop(qreal offset, qreal minExtent) const {
    // Positions above the top count as the top too, since a negative distance becomes 0.
    return std::max(offset - minExtent, 0.0) <= kTopSlack;
}

void RefreshIndicatorController::scrollUpdate(qreal offset, qreal minExtent, qreal delta,
                                              bool vertical) {
    if (m_refreshing || !vertical) return;
    if (!atTop(offset, minExtent)) {
        if (m_pull > 0) animateSnapBack();
        return;
    }
    // A list that moves past its top gives the pull directly as the overshoot. One that stops at
    // the top gives only deltas, which are added up: a pull of 40 and a delta of 10 leave 30.
    if (offset < minExtent) {
        setPull(minExtent - offset);
    } else if (delta < 0 || (delta > 0 && m_pull > 0)) {
        setPull(m_pull - delta);
    }
}

void RefreshIndicatorController::overscroll(qreal amount, qreal offset, qreal minExtent,
                                            bool vertical) {
    if (m_refreshing || !vertical) return;
    if (!atTop(offset, minExtent)) {
        if (m_pull > 0) animateSnapBack();
        return;
    }
    if (amount > 0 && offset - minExtent <= kTopSlack) setPull(m_pull + amount);
}

void RefreshIndicatorController::scrollEnd(qreal offset, qreal minExtent, bool vertical) {
    if (m_refreshing || !vertical) return;
    if (!atTop(offset, minExtent)) {
        if (m_pull > 0) animateSnapBack();
        return;
    }
    if (m_pull >= kTrigger)
        runRefresh();
    else if (m_pull > 0)
        animateSnapBack();
}

void RefreshIndicatorController::setPull(qreal value) {
    if (m_refreshing) return;
    const qreal v = std::clamp(value, 0.0, kMaxPull);
    // Steps under 0.4 px are dropped, sparing the bindings and the repaint they would cause.
    if (v == m_pull || std::abs(v - m_pull) < kMinStep) return;
    m_pull = v;
    // Follows the pull both ways: dragging back below the trigger disarms again before the
    // release.
    m_armed = v >= kTrigger;
    emit changed();
    if (v > 1)
        ensurePulse();
    else
        maybeStopPulse();
}

void RefreshIndicatorController::ensurePulse() {
    // A pulse already running keeps its start time, so the colours don't jump when a pull turns
    // into a refresh.
    if (m_pulseTimer->isActive()) return;
    m_pulseStartMs = m_clock->monotonicMs();
    m_phase = 0;
    m_pulseTimer->start(kTickMs);
    emit changed();
}

void RefreshIndicatorController::maybeStopPulse() {
    // Callers must clear the refreshing flag and the pull first, otherwise the pulse goes on.
    if (m_refreshing || m_pull > 0 || !m_pulseTimer->isActive()) return;
    m_pulseTimer->stop();
    m_phase = 0;
    emit phaseChanged();
    emit changed();
}

void RefreshIndicatorController::runRefresh() {
    if (m_refreshing) return;
    // A spring still running would otherwise compete for the pull that is fixed below.
    m_snapTimer->stop();
    m_refreshing = true;
    // Written directly because setPull() ignores calls during a refresh. A pull of 130 drops to 92
    // here.
    m_pull = kTrigger;
    m_armed = false;
    emit changed();
    ensurePulse();
    // The state is complete by now, so a handler that calls finishRefresh() straight from the
    // signal ends the refresh properly.
    if (m_onRefresh)
        fireAndForget(runCallback(), QStringLiteral("refresh indicator"));
    else
        emit refreshRequested();
}

QCoro::Task<void> RefreshIndicatorController::runCallback() {
    // The coroutine's own copy of the flag outlives the controller, whose destructor sets it to
    // false.
    auto alive = m_alive;
    std::exception_ptr failure;
    try {
        auto refreshing = m_onRefresh();
        co_await std::move(refreshing);
    } catch (...) {
        failure = std::current_exception();
    }
    // No member may be touched before this check, as the controller may have gone during the wait.
    // A failure is then dropped with it.
    if (!*alive) co_return;
    endRefresh();
    // Raised only after endRefresh(), so a failed refresh doesn't leave the ring turning.
    if (failure) std::rethrow_exception(failure);
}

void RefreshIndicatorController::finishRefresh() {
    if (m_refreshing) endRefresh();
}

void RefreshIndicatorController::endRefresh() {
    // The drop goes at once, without springing back.
    m_refreshing = false;
    // Must be 0 before maybeStopPulse(), which keeps the pulse while any pull is left.
    m_pull = 0;
    emit changed();
    maybeStopPulse();
}

void RefreshIndicatorController::animateSnapBack() {
    if (m_pull <= 0 || m_refreshing) return;
    m_snapFrom = m_pull;
    // Longer pulls take longer: 50 px gives 195 ms. The constant part also keeps the divisor in
    // onSnapTick() above zero.
    m_snapDurationMs = int(std::lround(m_snapFrom * 0.7 + 160));
    m_snapStartMs = m_clock->monotonicMs();
    m_snapTimer->start(kTickMs);
}

void RefreshIndicatorController::onSnapTick() {
    if (m_refreshing) {
        m_snapTimer->stop();
        return;
    }
    const qreal value =
        std::clamp(qreal(m_clock->monotonicMs() - m_snapStartMs) / m_snapDurationMs, 0.0, 1.0);
    if (value >= 1) {
        m_snapTimer->stop();
        // Sets an exact 0, which maybeStopPulse() needs to stop the pulse.
        m_pull = 0;
        m_armed = false;
        emit changed();
        maybeStopPulse();
        return;
    }
    static const QEasingCurve easeOutBack(QEasingCurve::OutBack);
    // The curve rises above 1 before it settles, so the pull dips below 0 for a moment. setPull()
    // would clamp that and skip small steps, hence the direct write.
    m_pull = m_snapFrom * (1 - easeOutBack.valueForProgress(value));
    emit changed();
}

// ---- painter ----

AuroraDropItem::AuroraDropItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

template <class T>
void AuroraDropItem::assign(T& field, T value) {
    // An equal value causes neither a signal nor a repaint.
    if (field == value) return;
    field = value;
    emit valuesChanged();
    update();
}

void AuroraDropItem::setPull(qreal v) {
    assign(m_pull, v);
}
void AuroraDropItem::setTopInset(qreal v) {
    assign(m_topInset, v);
}
void AuroraDropItem::setProgress(qreal v) {
    assign(m_progress, v);
}
void AuroraDropItem::setArmed(bool v) {
    assign(m_armed, v);
}
void AuroraDropItem::setRefreshing(bool v) {
    assign(m_refreshing, v);
}
void AuroraDropItem::setPhase(qreal v) {
    assign(m_t, v);
}
void AuroraDropItem::setOnDark(bool v) {
    assign(m_onDark, v);
}

void AuroraDropItem::paint(QPainter* painter) {
    paintDrop(*painter, size());
}

void AuroraDropItem::paintDrop(QPainter& p, const QSizeF& size) const {
    const qreal Y = m_pull;
    // Also covers the negative pulls at the end of the spring back.
    if (Y < 2 && !m_refreshing) return;
    p.setRenderHint(QPainter::Antialiasing);
    const qreal t = m_t;
    const qreal cx = size.width() / 2;
    const qreal cy = m_topInset + 2 + Y;
    const qreal bob = m_refreshing ? 2.2 * std::sin(kTau * t) : 0;

    // Aura.
    const qreal R = 0.85 * Y + 56;
    const qreal A = m_refreshing ? 0.1 : 0.04 + 0.07 * m_progress;
    QRadialGradient aura(QPointF(cx, cy), R);
    aura.setColorAt(0, auroraAlpha(auroraColor(t), A));
    aura.setColorAt(0.45, auroraAlpha(auroraColor(t + 0.3), 0.4 * A));
    aura.setColorAt(1, Qt::transparent);
    auroraDisc(p, QPointF(cx, cy + bob), R, aura);

    if (m_refreshing)
        paintGalaxy(p, QPointF(cx, cy + bob));
    else
        paintComet(p, cx, m_topInset + 2, cy);
}

void AuroraDropItem::paintComet(QPainter& p, qreal cx, qreal y0, qreal cy) const {
    const qreal t = m_t;
    const qreal P = m_progress;
    const qreal Y = m_pull;
    const qreal s = std::sin(kTau * t);
    // The neck's half width, 1.6 to 4 px; the head's radius below grows from 9 to 20, plus 3 when
    // armed, and breathes by 1.2.
    const qreal w = 1.6 + 2.4 * P;
    const qreal r = 9 + 11 * P + (m_armed ? 3 : 0) + 1.2 * s;

    QPainterPath outline(QPointF(cx - w, y0));
    outline.cubicTo(QPointF(cx - w, y0 + Y / 2), QPointF(cx - r, cy - 1.3 * r),
                    QPointF(cx - 0.92 * r, cy));
    // Radius r through (cx ± 0.92r, cy): the circle's centre lies 0.392r above
    // them, and the short arc runs below, counter-clockwise on screen (Qt's
    // angles also turn counter-clockwise, from the right-hand side).
    const qreal half = std::acos(0.92) * 180 / std::numbers::pi;
    const qreal lift = std::sqrt(1 - 0.92 * 0.92) * r;
    // The angle is about 23°, so the arc starts at 203° and sweeps 134° through the bottom. Its
    // ends meet the curves' ends exactly; otherwise arcTo() would add a straight line.
    outline.arcTo(QRectF(cx - r, cy - lift - r, 2 * r, 2 * r), 180 + half, 180 - 2 * half);
    outline.cubicTo(QPointF(cx + r, cy - 1.3 * r), QPointF(cx + w, y0 + Y / 2),
                    QPointF(cx + w, y0));
    outline.closeSubpath();

    QLinearGradient fill(QPointF(cx, y0), QPointF(cx, cy));
    fill.setColorAt(0, auroraAlpha(auroraColor(t), 0));
    fill.setColorAt(0.5, auroraAlpha(auroraColor(t + 0.12), 0.22 + 0.28 * P));
    fill.setColorAt(1, auroraAlpha(auroraColor(t + 0.3), 0.4 + 0.3 * P));
    const QBrush brush(fill);
    auroraBlurred(p, 5, outline.boundingRect(), [&](QPainter& lp) {
        lp.setPen(Qt::NoPen);
        lp.setBrush(brush);
        lp.drawPath(outline);
    });
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(outline);

    if (Y > 12) {
        static const qreal seeds[] = {0.0, 0.37, 0.61, 0.18, 0.84, 0.5, 0.27, 0.72, 0.93};
        for (int i = 0; i < 9; ++i) {
            const qreal u = seeds[i];
            // Each bead rises from 4 px above the head's centre to 2 px below the top of the neck
            // as its phase goes from 0 to 1.
            const qreal phase = auroraFract((0.45 + 0.28 * (i % 3)) * t + u);
            const qreal fade = std::sin(std::numbers::pi * phase);
            // The sine is 0 at both ends of the path, which hides the jump back to the start.
            // Beads this faint are skipped before they cost a blur layer.
            if (fade <= 0.02) continue;
            const QPointF at(cx + std::sin(kTau * (2 * phase + u)) * (5 + 9 * P),
                             cy - phase * (Y - 6) - 4);
            const QColor colour = auroraColor(u + 0.4 * t);
            const qreal h = (1.3 + 0.7 * (i % 4)) * (0.5 + 0.8 * P) * fade;
            auroraBlurred(p, 3, QRectF(at.x() - 2.4 * h, at.y() - 2.4 * h, 4.8 * h, 4.8 * h),
                          [&](QPainter& lp) {
                              auroraDisc(lp, at, 2.4 * h, auroraAlpha(colour, 0.25 * fade * P));
                          });
            auroraDisc(p, at, h, auroraAlpha(colour, 0.9 * fade));
        }
    }
    // The bloom comes first so that the orb and its glow lie over it.
    if (m_armed) paintBloom(p, QPointF(cx, cy), r);
    paintOrb(p, QPointF(cx, cy), r);
}

void AuroraDropItem::paintOrb(QPainter& p, QPointF centre, qreal r) const {
    const qreal t = m_t;
    const qreal sigma = std::max(0.5, 0.7 * r);
    auroraBlurred(p, sigma, QRectF(centre.x() - 2 * r, centre.y() - 2 * r, 4 * r, 4 * r),
                  [&](QPainter& lp) {
                      auroraDisc(lp, centre, 2 * r,
                                 auroraAlpha(auroraColor(t + 0.3), 0.12 + 0.12 * m_progress));
                  });
    QRadialGradient ball(centre, r);
    ball.setColorAt(0, Qt::white);
    ball.setColorAt(0.6, auroraColor(t + 0.45));
    ball.setColorAt(1, auroraAlpha(auroraColor(t + 0.6), 0.9));
    auroraDisc(p, centre, r, ball);
    auroraDisc(p, centre + QPointF(-0.3 * r, -0.34 * r), 0.22 * r, auroraAlpha(Qt::white, 0.85));
}

void AuroraDropItem::paintBloom(QPainter& p, QPointF centre, qreal r) const {
    const qreal t = m_t;
    // The longest ray ends at 2r + 8 + 5, so this is the least reach that holds them all.
    const qreal reach = 2 * r + 13;
    auroraBlurred(p, 1.5, QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach),
                  [&](QPainter& lp) {
                      for (int k = 0; k < 12; ++k) {
                          const qreal angle = kTau * k / 12 + 0.8 * t;
                          const qreal outer = 2 * r + 8 + 5 * std::sin(kTau * (2 * t + k / 12.0));
                          const QPointF dir(std::cos(angle), std::sin(angle));
                          QPen pen(auroraAlpha(auroraColor(k / 12.0 + 0.3 * t), 0.55), 2.4);
                          pen.setCapStyle(Qt::RoundCap);
                          lp.setPen(pen);
                          lp.drawLine(centre + dir * (r + 2), centre + dir * outer);
                      }
                  });
    // The ring widens by 34 px as q runs from 0 to 1, while its opacity and width shrink towards
    // 0.
    const qreal q = auroraFract(1.5 * t);
    QPen ring(auroraAlpha(auroraColor(t + 0.5), 0.5 * (1 - q)), 2.2 * (1 - q));
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, r + 34 * q, r + 34 * q);
}

void AuroraDropItem::paintGalaxy(QPainter& p, QPointF centre) const {
    const qreal t = m_t;
    const qreal theta = kTau * t;
    const qreal h = 0.5 * std::sin(theta) + 0.5;
    const qreal halo = 26 * (1.4 + 0.16 * h);
    auroraBlurred(p, 14, QRectF(centre.x() - halo, centre.y() - halo, 2 * halo, 2 * halo),
                  [&](QPainter& lp) {
                      auroraDisc(lp, centre, halo, auroraAlpha(auroraColor(t), 0.08 + 0.05 * h));
                  });

    // The sweep runs clockwise on screen from angle θ; Qt's conical gradient
    // runs counter-clockwise, so the stops are laid in reverse.
    QConicalGradient sweep(centre, -theta * 180 / std::numbers::pi);
    const QColor stops[] = {QColor(0xFF6FB1F0), QColor(0xFF7C6FF0), QColor(0xFFF38FB6),
                            QColor(0xFFF6B964), QColor(0xFF5CCBB4), QColor(0xFF6FB1F0)};
    // The first and last stops have the same colour, so the ring closes without a visible edge.
    for (int i = 0; i < 6; ++i) sweep.setColorAt(1 - i / 5.0, stops[i]);
    const QBrush ringBrush(sweep);
    // The blurred stroke reaches 26 + 3.5 = 29.5 px from the centre, just inside this square's 30.
    auroraBlurred(p, 3.5, QRectF(centre.x() - 30, centre.y() - 30, 60, 60), [&](QPainter& lp) {
        lp.setPen(QPen(ringBrush, 7));
        lp.setBrush(Qt::NoBrush);
        lp.drawEllipse(centre, 26.0, 26.0);
    });
    p.setPen(QPen(ringBrush, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 26.0, 26.0);

    for (int j = 0; j < 4; ++j) {
        // Neighbouring orbits turn in opposite directions.
        const qreal d = j % 2 == 0 ? 1 : -1;
        const QColor colour = auroraColor(j / 4.0 + t);
        const qreal orbit = 33 + 5 * j;
        for (int k = 0; k < 6; ++k) {
            // Later dots lag 0.17 rad each against the direction of travel, which makes them a
            // tail on either kind of orbit.
            const qreal angle = (1 + 0.35 * j) * theta * d + 1.7 * j - 0.17 * k * d;
            const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * orbit;
            const qreal radius = (1 - k / 7.0) * (2.4 + 0.4 * j);
            // Only the leading dot glows: 4 blur layers a frame instead of 24.
            if (k == 0) {
                auroraBlurred(p, 3,
                              QRectF(at.x() - 2.2 * radius, at.y() - 2.2 * radius, 4.4 * radius,
                                     4.4 * radius),
                              [&](QPainter& lp) {
                                  auroraDisc(lp, at, 2.2 * radius, auroraAlpha(colour, 0.4));
                              });
            }
            auroraDisc(p, at, radius, auroraAlpha(colour, (1 - k / 6.0) * 0.85));
        }
    }
}
