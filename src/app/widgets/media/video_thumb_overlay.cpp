/*
 * Works out the two texts shown on a video thumbnail and paints such a text as a white badge with
 * the letters cut out. VideoThumbLabels gathers the inputs from QML and derives quality and
 * duration on each read, announcing changes through labelsChanged. When a side of the video is
 * missing it takes the size from the shared VideoDimensionsProbe, at once if already known,
 * otherwise through a request whose answer arrives in probed(). VideoKnockoutBadge is independent
 * of that and draws whatever label it is given.
 */
#include "widgets/media/video_thumb_overlay.h"

#include "services/media/device_gallery.h"
#include "services/media/video_dimensions_probe.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>

// The shorter side decides, so portrait and landscape agree: 1920x1080 and 1080x1920 are both
// "HD", because 1080 is not above 1080 but is above 720. 1280x720 is "SD" and 2560x1440 is "2K".
std::optional<QString> videoQualityShortLabel(std::optional<qint64> width,
                                              std::optional<qint64> height) {
    if (!width || !height || *width < 1 || *height < 1) return std::nullopt;
    const qint64 shorter = std::min(*width, *height);
    if (shorter > 1080) return QStringLiteral("2K");
    if (shorter > 720) return QStringLiteral("HD");
    return QStringLiteral("SD");
}

std::optional<QString> formatVideoDurationLabel(std::optional<qint64> durationMs) {
    if (!durationMs || *durationMs <= 0) return std::nullopt;
    // Rounds to the nearest whole second with halves going up: 1499 ms gives 1 and 1500 ms gives
    // 2.
    return DeviceGallery::formatDuration(qint64(std::floor(double(*durationMs) / 1000.0 + 0.5)));
}

namespace {

// Used for both measuring and drawing; with two different fonts the text would no longer fit the
// badge computed for it.
QFont knockoutBadgeFont() {
    QFont font;
    font.setPixelSize(VideoKnockoutBadge::kFontPx);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

VideoKnockoutBadge::VideoKnockoutBadge(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void VideoKnockoutBadge::setLabel(const QString& label) {
    if (label == m_label) return;
    m_label = label;
    const QSizeF size = badgeSize(label);
    setImplicitSize(size.width(), size.height());
    emit labelChanged();
    update();
}

// A text 14.2 wide is rounded up to 15 and gets 5 on each side, so the badge is 25 by 14. An empty
// label has no size, which makes render() return a null image and paint() draw nothing.
QSizeF VideoKnockoutBadge::badgeSize(const QString& label) {
    if (label.isEmpty()) return {};
    const QFontMetricsF metrics(knockoutBadgeFont());
    return {std::ceil(metrics.horizontalAdvance(label)) + 2 * kPadX, qreal(kFontPx + 2 * kPadY)};
}

QImage VideoKnockoutBadge::render(const QString& label, qreal dpr) {
    const QSizeF size = badgeSize(label);
    if (size.isEmpty()) return {};
    // The image is sized in device pixels, 50x28 for a 25x14 badge at ratio 2; the ratio set next
    // lets the drawing below stay in logical units.
    QImage layer((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(std::lround(255 * 0.92))));
    p.drawRoundedRect(QRectF(QPointF(0, 0), size), kRadius, kRadius);
    // The glyphs take the white away where they are.
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.setFont(knockoutBadgeFont());
    // DestinationOut looks at the source's alpha only, so any opaque pen colour cuts the same
    // hole.
    p.setPen(Qt::black);
    p.drawText(QRectF(kPadX, kPadY, size.width() - 2 * kPadX, kFontPx),
               Qt::AlignCenter | Qt::TextSingleLine, label);
    p.end();
    return layer;
}

void VideoKnockoutBadge::paint(QPainter* painter) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QImage badge = render(m_label, dpr);
    if (!badge.isNull()) painter->drawImage(QPointF(0, 0), badge);
}

VideoThumbLabels::VideoThumbLabels(QObject* parent) : QObject(parent) {
    // Every label object hears every probe answer; probed() picks out its own by URL.
    connect(&VideoDimensionsProbe::instance(), &VideoDimensionsProbe::probed, this,
            &VideoThumbLabels::probed);
}

void VideoThumbLabels::setUrl(const QString& url) {
    if (url == m_url) return;
    m_url = url;
    mediaChanged();
}

void VideoThumbLabels::setMediaWidth(int width) {
    if (width == m_width) return;
    m_width = width;
    mediaChanged();
}

void VideoThumbLabels::setMediaHeight(int height) {
    if (height == m_height) return;
    m_height = height;
    mediaChanged();
}

// The length plays no part in probing, so this bypasses mediaChanged() and keeps the probed size.
void VideoThumbLabels::setDurationMs(double ms) {
    if (ms == m_durationMs) return;
    m_durationMs = ms;
    emit inputChanged();
    emit labelsChanged();
}

void VideoThumbLabels::setMessageId(const QString& id) {
    if (id == m_messageId) return;
    m_messageId = id;
    emit inputChanged();
}

void VideoThumbLabels::mediaChanged() {
    // The earlier answer may belong to another URL, so it is dropped before anyone reads the
    // labels again.
    m_probed.reset();
    emit inputChanged();
    emit labelsChanged();
    if (m_width >= 0 && m_height >= 0) return;
    if (const auto known = VideoDimensionsProbe::instance().known(m_url)) {
        m_probed = known;
        emit labelsChanged();
        return;
    }
    // QML sets the inputs one by one: ask once they are all in.
    if (m_probeDue) return;
    m_probeDue = true;
    // The conditions are tested again when the timer fires, because later setters may have
    // supplied the missing side or changed the URL.
    QTimer::singleShot(0, this, [this] {
        m_probeDue = false;
        if ((m_width < 0 || m_height < 0) && !m_url.isEmpty() && !m_probed)
            VideoDimensionsProbe::instance().request(m_url, m_messageId);
    });
}

void VideoThumbLabels::probed(const QString& url, QSize size) {
    if (url != m_url || (m_width >= 0 && m_height >= 0)) return;
    m_probed = size;
    emit labelsChanged();
}

QString VideoThumbLabels::quality() const {
    std::optional<qint64> w = m_width >= 0 ? std::optional<qint64>(m_width) : std::nullopt;
    std::optional<qint64> h = m_height >= 0 ? std::optional<qint64>(m_height) : std::nullopt;
    // One missing side replaces both, so the two sources never mix: a stated width of 1920 without
    // a height, probed as 1280x720, counts as 1280x720.
    if ((!w || !h) && m_probed) {
        w = m_probed->width();
        h = m_probed->height();
    }
    return videoQualityShortLabel(w, h).value_or(QString());
}

QString VideoThumbLabels::duration() const {
    return formatVideoDurationLabel(m_durationMs > 0 ? std::optional<qint64>(qint64(m_durationMs))
                                                     : std::nullopt)
        .value_or(QString());
}
