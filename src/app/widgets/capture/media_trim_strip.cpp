/*
 * Turns places on a trim strip into times and paints the strip's background. The three fraction
 * functions map 0 to 1 onto milliseconds while keeping the minimum length or the trimmed range,
 * and work without any item. The painted item shows the loading colour, else the waveform, else
 * the thumbnails, and its setters request a repaint through the changed signal. Thumbnails are
 * decoded when they are set, so painting does no decoding.
 */
#include "widgets/capture/media_trim_strip.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWaveformBars = 56;
const QColor kLoadingColor(0xFF1A1A1A);
const QColor kPlaceholderColor(0xFF222222);
const QColor kBarColor(0xFF5A5D66);

}  // namespace

// An empty list gives 56 flat bars of 0.15. Up to 56 levels come back as they are, without the
// clamping that longer lists receive.
QList<double> downsampleWaveformBars(const QList<double>& levels) {
    const qsizetype n = levels.size();
    if (n == 0) return QList<double>(kWaveformBars, 0.15);
    if (n <= kWaveformBars) return levels;
    QList<double> bars;
    bars.reserve(kWaveformBars);
    for (int i = 0; i < kWaveformBars; ++i) {
        // Rounding down here and up for the end leaves no level out and no range empty; neighbours
        // may share one. With 100 levels, bar 0 covers indexes 0 to 1 and bar 1 covers 1 to 3.
        const qsizetype from = qsizetype(std::floor(double(i) * double(n) / kWaveformBars));
        const qsizetype to =
            std::min<qsizetype>(qsizetype(std::ceil(double(i + 1) * double(n) / kWaveformBars)), n);
        // The peak keeps short loud moments that a mean would flatten. Levels that are not finite
        // are skipped, and the lower bound of 0.08 keeps a silent bar visible.
        double peak = 0;
        for (qsizetype j = from; j < to; ++j)
            if (std::isfinite(levels[j])) peak = std::max(peak, levels[j]);
        bars.append(std::clamp(peak, 0.08, 1.0));
    }
    return bars;
}

// The start can go no later than the end minus the minimum: with 10000 ms, an end at 6000 and a
// minimum of 1000, a fraction of 0.8 is held at 0.5 and gives 5000. An unknown length gives 0.
qint64 trimStartForFraction(double fraction, qint64 durationMs, qint64 endMs,
                            qint64 minDurationMs) {
    const double d = double(durationMs);
    const double endFrac = d > 0 ? double(endMs) / d : 1.0;
    const double maxStart =
        d > 0 ? std::clamp((endFrac * d - double(minDurationMs)) / d, 0.0, 1.0) : 0.0;
    return std::llround(std::clamp(fraction, 0.0, maxStart) * d);
}

// Mirrors the start: with 10000 ms, a start at 4000 and a minimum of 1000, a fraction of 0.2 is
// raised to 0.5 and gives 5000. The end never passes the clip's length, even if less than the
// minimum then remains.
qint64 trimEndForFraction(double fraction, qint64 durationMs, qint64 startMs,
                          qint64 minDurationMs) {
    const double d = double(durationMs);
    const double startFrac = d > 0 ? double(startMs) / d : 0.0;
    const double minEnd =
        d > 0 ? std::clamp((startFrac * d + double(minDurationMs)) / d, 0.0, 1.0) : 1.0;
    return std::llround(std::clamp(fraction, minEnd, 1.0) * d);
}

qint64 trimSeekForFraction(double fraction, qint64 durationMs, qint64 startMs, qint64 endMs) {
    const double d = double(durationMs);
    const double startFrac = d > 0 ? double(startMs) / d : 0.0;
    const double endFrac = d > 0 ? double(endMs) / d : 1.0;
    // std::clamp needs its bounds in order, so an end before the start is raised to the start. In
    // a range of 2000 to 6000 out of 10000 ms, a fraction of 0.9 gives 6000.
    return std::llround(std::clamp(fraction, startFrac, std::max(startFrac, endFrac)) * d);
}

MediaTrimBackground::MediaTrimBackground(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &MediaTrimBackground::changed, this, [this] { update(); });
}

void MediaTrimBackground::setThumbnails(const QVariantList& thumbnails) {
    m_thumbnails = thumbnails;
    // Ten small JPEGs: decoding them all again on each new slot is cheap.
    QList<QImage> images;
    images.reserve(thumbnails.size());
    // Each slot keeps its entry: empty or undecodable bytes leave a null image, which paint fills
    // with the placeholder colour, so the later thumbnails stay in their cells.
    for (qsizetype i = 0; i < thumbnails.size(); ++i) {
        const QByteArray bytes = thumbnails[i].toByteArray();
        QImage image;
        if (!bytes.isEmpty()) image.loadFromData(bytes, "JPEG");
        images.append(image);
    }
    m_images = std::move(images);
    emit changed();
}

void MediaTrimBackground::setWaveform(const QVariantList& waveform) {
    m_waveform = waveform;
    emit changed();
}

void MediaTrimBackground::setLoading(bool loading) {
    if (m_loading == loading) return;
    m_loading = loading;
    emit changed();
}

void MediaTrimBackground::setWaveformGradient(const QVariantList& gradient) {
    m_gradient = gradient;
    emit changed();
}

void MediaTrimBackground::setRoundedBars(bool rounded) {
    if (m_roundedBars == rounded) return;
    m_roundedBars = rounded;
    emit changed();
}

int MediaTrimBackground::decodedCount() const {
    return int(std::count_if(m_images.cbegin(), m_images.cend(),
                             [](const QImage& image) { return !image.isNull(); }));
}

void MediaTrimBackground::paint(QPainter* painter) {
    const QRectF box(0, 0, width(), height());
    if (box.width() <= 0 || box.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(box, 4, 4);
    painter->setClipPath(clip);
    if (m_loading) {
        painter->fillRect(box, kLoadingColor);
        return;
    }
    if (!m_waveform.isEmpty()) {
        const qsizetype n = m_waveform.size();
        const double slot = box.width() / double(n);
        // At 400 pixels and 100 levels a slot is 4 wide and its bar 2.48. The minimum of 2 keeps
        // bars visible in narrow slots, where they may touch or overlap.
        const double barWidth = std::max(2.0, 0.62 * slot);
        QBrush fill(kBarColor);
        // Stops are spaced by size - 1, so two colours are the least that works; three land at 0,
        // 0.5 and 1. The gradient spans the whole height, so a short bar shows only its middle
        // colours.
        if (m_gradient.size() >= 2) {
            QLinearGradient gradient(box.width() / 2, 0, box.width() / 2, box.height());
            for (qsizetype i = 0; i < m_gradient.size(); ++i)
                gradient.setColorAt(double(i) / double(m_gradient.size() - 1),
                                    m_gradient[i].value<QColor>());
            fill = QBrush(gradient);
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        for (qsizetype i = 0; i < n; ++i) {
            const double v = std::clamp(m_waveform[i].toDouble(), 0.06, 1.0);
            const double h = std::max(3.0, v * box.height());
            const double x = double(i) * slot + slot / 2;
            const double y = box.height() / 2;
            // Bars grow both ways from the centre line. Rounded ones are at least 4 pixels high,
            // the others at least 3.
            const double half = m_roundedBars ? std::max(2.0, h / 2) : h / 2;
            const double radius = m_roundedBars ? barWidth / 2 : 2.0;
            painter->drawRoundedRect(QRectF(x - barWidth / 2, y - half, barWidth, 2 * half), radius,
                                     radius);
        }
        return;
    }
    const qsizetype cells = m_images.size();
    if (cells == 0) return;
    const double cellWidth = box.width() / double(cells);
    for (qsizetype i = 0; i < cells; ++i) {
        const QRectF cell(double(i) * cellWidth, 0, cellWidth, box.height());
        const QImage& image = m_images[i];
        if (image.isNull()) {
            painter->fillRect(cell, kPlaceholderColor);
            continue;
        }
        // Cover the cell: scale to fill, crop the overflow around the centre.
        const double scale = std::max(cell.width() / image.width(), cell.height() / image.height());
        // The cell's size in image pixels. A 200 by 100 image in a 40 by 40 cell has scale 0.4, so
        // a 100 by 100 part starting at x = 50 is drawn.
        const QSizeF shown(cell.width() / scale, cell.height() / scale);
        const QRectF source((image.width() - shown.width()) / 2,
                            (image.height() - shown.height()) / 2, shown.width(), shown.height());
        painter->drawImage(cell, image, source);
    }
}
