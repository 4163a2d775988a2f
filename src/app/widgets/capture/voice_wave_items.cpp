/*
 * Paints two bar waveforms from lists of heights. The live item only stores what setLevels gives
 * it, so new levels have to be set before setCount, whose change asks for the repaint. The message
 * item derives its bars from the id and repaints when an input really changes. Both fill their
 * bars from a gradient spanning the item's height, not the bar's, so a short bar shows only the
 * colours around the middle.
 */
#include "widgets/capture/voice_wave_items.h"

#include <QCryptographicHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

const QList<QColor> kVoiceGradient{QColor(0xFF9B7BFF), QColor(0xFF7C6FF0), QColor(0xFFF38FB6)};

// Spreads the colours evenly: three land at 0, 0.5 and 1. A single colour goes to 0, as i / (n -
// 1) would divide by zero. The opacity multiplies a colour's own alpha, so translucent colours
// stay translucent.
QLinearGradient voiceVerticalGradient(double height, const QList<QColor>& colours, double opacity) {
    QLinearGradient g(0, 0, 0, height);
    const int n = int(colours.size());
    for (int i = 0; i < n; ++i) {
        QColor c = colours.at(i);
        c.setAlphaF(c.alphaF() * opacity);
        g.setColorAt(n == 1 ? 0 : double(i) / (n - 1), c);
    }
    return g;
}

}  // namespace

VoiceLiveWave::VoiceLiveWave(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

QVariantList VoiceLiveWave::levels() const {
    QVariantList out;
    for (double v : m_levels) out.append(v);
    return out;
}

// Neither signals nor repaints; that is left to setCount. Levels passed with an unchanged count
// stay unseen until something else repaints the item.
void VoiceLiveWave::setLevels(const QVariantList& levels) {
    m_levels.clear();
    for (const QVariant& v : levels) m_levels.append(v.toDouble());
}

void VoiceLiveWave::setCount(int count) {
    if (count == m_count) return;
    m_count = count;
    emit levelsChanged();
    update();
}

void VoiceLiveWave::paint(QPainter* painter) {
    ++m_paints;
    const double w = width();
    const double h = height();
    if (w <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // The last bar needs no 3 px gap after it, hence w + 3. A width of 100 gives floor(103 / 6.5)
    // = 15 slots, and the oldest levels are dropped beyond that. An item too narrow for one slot
    // falls through to the dots.
    const int slotCount = int(std::floor((w + 3) / kPitch));
    QList<double> shown = m_levels;
    if (shown.size() > slotCount) shown = shown.mid(shown.size() - slotCount);
    const int n = int(shown.size());
    if (n == 0) {
        QColor dot(0xFF7C6FF0);
        dot.setAlphaF(0.22);
        painter->setBrush(dot);
        for (double x = 0; x < w; x += kPitch)
            painter->drawRoundedRect(QRectF(x, h / 2 - 2, kBarWidth, 4), 2, 2);
        return;
    }
    const QLinearGradient plain = voiceVerticalGradient(h, kVoiceGradient, 1);
    const QLinearGradient glow = voiceVerticalGradient(h, kVoiceGradient, 0.18);
    for (int i = 0; i < n; ++i) {
        // Counts back from the right edge. With w = 100 and 15 bars the first starts at 4 and the
        // last at 95, ending 1.5 short of the edge.
        const double x = w - n * kPitch + 1.5 + i * kPitch;
        const double barH = std::max(3.0, std::clamp(shown.at(i), 0.06, 1.0) * h * 0.92);
        const QRectF bar(x, h / 2 - barH / 2, kBarWidth, barH);
        if (i >= n - 6) {
            // A soft halo around the newest bars, in place of a blur.
            painter->setBrush(glow);
            // Widest first: the translucent layers add up, so the glow is densest next to the bar.
            for (double spread : {4.0, 2.5, 1.2})
                painter->drawRoundedRect(bar.adjusted(-spread, -spread, spread, spread), 3 + spread,
                                         3 + spread);
        }
        painter->setBrush(plain);
        painter->drawRoundedRect(bar, 3, 3);
    }
}

QList<double> voiceMessageBars(const QString& messageId) {
    // A digest of the id, not qHash: qHash is seeded per process.
    const QByteArray digest =
        QCryptographicHash::hash(messageId.toUtf8(), QCryptographicHash::Sha1);
    // Clearing the top bit keeps the seed within 31 bits, as the loop below does.
    qint64 seed = qFromBigEndian<quint32>(digest.constData()) & 0x7fffffff;
    QList<double> bars;
    bars.reserve(28);
    for (int i = 0; i < 28; ++i) {
        // The product needs the 64-bit type, since 31 times a 31-bit value overflows an int. From
        // a seed of 1000 the first step gives 31000, remainder 0, height 0.22; the second gives
        // 961001, remainder 1, height 0.2278.
        seed = (seed * 31 + i) & 0x7fffffff;
        bars.append(0.22 + 0.78 * double(seed % 100) / 100.0);
    }
    return bars;
}

VoiceMessageWave::VoiceMessageWave(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_colours(kVoiceGradient) {
    setAntialiasing(true);
}

void VoiceMessageWave::setMessageId(const QString& id) {
    if (id == m_messageId) return;
    m_messageId = id;
    // The bars are rebuilt before the signal, because playedBars is read again on changed() and
    // depends on their number.
    m_bars = voiceMessageBars(id);
    emit changed();
    update();
}

void VoiceMessageWave::setProgress(double progress) {
    if (progress == m_progress) return;
    m_progress = progress;
    emit changed();
    update();
}

QVariantList VoiceMessageWave::colours() const {
    QVariantList out;
    for (const QColor& c : m_colours) out.append(c);
    return out;
}

void VoiceMessageWave::setColours(const QVariantList& colours) {
    QList<QColor> next;
    for (const QVariant& v : colours) next.append(v.value<QColor>());
    if (next == m_colours) return;
    m_colours = next;
    emit changed();
    update();
}

void VoiceMessageWave::setUnplayedOpacity(double opacity) {
    if (opacity == m_unplayed) return;
    m_unplayed = opacity;
    emit changed();
    update();
}

int VoiceMessageWave::playedBars() const {
    if (m_progress <= 0) return 0;
    const int n = int(m_bars.size());
    // The bar being played counts as played. With 28 bars, progress 0.5 gives 15, and progress 1
    // would give 29 without the cap.
    return std::min(n, int(std::floor(n * m_progress)) + 1);
}

void VoiceMessageWave::paint(QPainter* painter) {
    const int n = int(m_bars.size());
    if (n == 0 || m_colours.isEmpty()) return;
    const double w = width();
    const double h = height();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    // Bars have a fixed width and are centred, not stretched: 28 bars take 72.8 + 54 = 126.8 px.
    // In a narrower item left turns negative and both ends overrun equally. The step of 4.6 below
    // is the bar plus its gap and must change with them.
    const double total = 2.6 * n + 2 * (n - 1);
    const double left = (w - total) / 2;
    const int played = playedBars();
    const QLinearGradient full = voiceVerticalGradient(h, m_colours, 1);
    const QLinearGradient faded = voiceVerticalGradient(h, m_colours, m_unplayed);
    for (int i = 0; i < n; ++i) {
        const double barH = std::max(3.0, m_bars.at(i) * h * 0.92);
        painter->setBrush(i < played ? full : faded);
        painter->drawRoundedRect(QRectF(left + i * 4.6, h / 2 - barH / 2, 2.6, barH), 1.3, 1.3);
    }
}
