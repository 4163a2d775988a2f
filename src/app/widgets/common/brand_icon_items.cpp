#include "widgets/common/brand_icon_items.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

QString localPath(const QString& source) {
    if (source.startsWith(QLatin1String("qrc:"))) return source.mid(3);
    if (source.startsWith(QLatin1String("file:"))) return QUrl(source).toLocalFile();
    return source;
}

QSize devicePixels(const QQuickItem& item) {
    const qreal dpr = item.window() ? item.window()->effectiveDevicePixelRatio() : 1.0;
    return QSize(std::max(1, int(std::ceil(item.width() * dpr))),
                 std::max(1, int(std::ceil(item.height() * dpr))));
}

// One horizontal or vertical box pass over the premultiplied pixels.
void boxPass(QImage& img, int radius, bool horizontal) {
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w, len = horizontal ? w : h;
    std::vector<int> acc(4);
    std::vector<QRgb> line(len);
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < len; ++i)
            line[i] = horizontal ? reinterpret_cast<const QRgb*>(img.constScanLine(l))[i]
                                 : reinterpret_cast<const QRgb*>(img.constScanLine(i))[l];
        int sum[4] = {0, 0, 0, 0};
        const int window = 2 * radius + 1;
        for (int i = -radius - 1; i < len; ++i) {
            const int in = i + radius, out = i - radius - 1;
            if (in >= 0 && in < len) {
                const QRgb p = line[in];
                sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
            }
            if (out >= 0 && out < len) {
                const QRgb p = line[out];
                sum[0] -= qAlpha(p), sum[1] -= qRed(p), sum[2] -= qGreen(p), sum[3] -= qBlue(p);
            }
            if (i < 0) continue;
            const QRgb v =
                qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            if (horizontal)
                reinterpret_cast<QRgb*>(img.scanLine(l))[i] = v;
            else
                reinterpret_cast<QRgb*>(img.scanLine(i))[l] = v;
        }
    }
}

QPainterPath roundedSquare(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

QString sizedIconPath(const QString& path, int pixels) {
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return path;
    const QFileInfo info(path);
    const QString prefix = info.completeBaseName() + QLatin1Char('_');
    // Painted items paint on the render thread, one per window.
    static QMutex mutex;
    static QHash<QString, QList<int>> shippedSizes;
    QList<int> sizes;
    {
        QMutexLocker lock(&mutex);
        auto found = shippedSizes.constFind(path);
        if (found == shippedSizes.constEnd()) {
            const QStringList names =
                QDir(info.path())
                    .entryList({prefix + QLatin1String("*.png")}, QDir::Files, QDir::NoSort);
            for (const QString& name : names) {
                bool number = false;
                const int size = QStringView(name)
                                     .mid(prefix.size(), name.size() - prefix.size() - 4)
                                     .toInt(&number);
                if (number && size > 0) sizes << size;
            }
            std::sort(sizes.begin(), sizes.end());
            found = shippedSizes.insert(path, sizes);
        }
        sizes = *found;
    }
    for (int size : sizes) {
        if (size >= pixels)
            return QDir(info.path())
                .filePath(prefix + QString::number(size) + QLatin1String(".png"));
    }
    return path;
}

QImage loadIconImage(const QString& source, const QSize& pixelSize) {
    const QString path = localPath(source);
    if (path.isEmpty() || pixelSize.isEmpty()) return {};
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) return {};
        QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QSizeF natural = renderer.defaultSize();
        if (natural.isEmpty()) natural = pixelSize;
        const QSizeF fitted = natural.scaled(pixelSize, Qt::KeepAspectRatio);
        renderer.render(&p, QRectF(QPointF((pixelSize.width() - fitted.width()) / 2,
                                           (pixelSize.height() - fitted.height()) / 2),
                                   fitted));
        return image;
    }
    QImage raw;
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        // Read as what it is named: guessing the format loads every image
        // plugin (and its libraries) before the first icon is drawn.
        QImageReader reader(path, QByteArrayLiteral("png"));
        reader.setAutoDetectImageFormat(false);
        raw = reader.read();
    }
    // Not a PNG, or not one after all: let the reader find out what it is.
    if (raw.isNull()) raw = QImage(path);
    if (raw.isNull()) return {};
    return raw.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void blurImage(QImage& image, int radius) {
    if (radius < 1 || image.isNull()) return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
}

ShownPaintedItem::ShownPaintedItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void ShownPaintedItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // Hidden, it painted nothing: draw it now that it shows.
    if (change == ItemVisibleHasChanged && value.boolValue) update();
}

TintedIcon::TintedIcon(QQuickItem* parent) : ShownPaintedItem(parent) {
    setAntialiasing(true);
}

void TintedIcon::setSource(const QString& source) {
    if (m_source == source) return;
    m_source = source;
    m_cache = {};
    emit sourceChanged();
    update();
}

void TintedIcon::setColor(const QColor& color) {
    if (m_color == color) return;
    m_color = color;
    m_cache = {};
    emit colorChanged();
    update();
}

void TintedIcon::paint(QPainter* painter) {
    if (!drawsNow()) return;
    const QSize px = devicePixels(*this);
    if (m_cache.isNull() || m_cacheSize != px) {
        m_cacheSize = px;
        QImage image = loadIconImage(m_source, px);
        if (!image.isNull() && !m_source.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            // Raster art is fitted inside the square with smooth filtering.
            image = image.scaled(px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        if (!image.isNull() && m_color.alpha() > 0) {
            QPainter tint(&image);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(image.rect(), m_color);
        }
        m_cache = image;
    }
    if (m_cache.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF logical = QSizeF(m_cache.size()) * (width() / std::max(1, px.width()));
    painter->drawImage(
        QRectF(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2),
               logical),
        m_cache);
}

RoundedImage::RoundedImage(QQuickItem* parent) : ShownPaintedItem(parent) {
    setAntialiasing(true);
}

void RoundedImage::setSource(const QString& source) {
    if (m_source == source) return;
    m_source = source;
    m_cache = {};
    emit sourceChanged();
    update();
}

void RoundedImage::setRadius(qreal radius) {
    if (qFuzzyCompare(m_radius, radius)) return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void RoundedImage::paint(QPainter* painter) {
    if (!drawsNow()) return;
    const QSize px = devicePixels(*this);
    if (m_cache.isNull() || m_cacheSize != px) {
        m_cacheSize = px;
        // The shipped copy nearest above the pixels drawn, scaled once to
        // cover them and cropped: drawing a large icon small on every paint
        // costs a smooth downscale each time (on the image scaler's threads).
        const QImage image = loadIconImage(
            sizedIconPath(localPath(m_source), std::max(px.width(), px.height())), px);
        if (image.isNull()) {
            m_cache = {};
        } else {
            const QImage covered =
                image.size() == px
                    ? image
                    : image.scaled(px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            m_cache = covered.copy((covered.width() - px.width()) / 2,
                                   (covered.height() - px.height()) / 2, px.width(), px.height());
        }
    }
    if (m_cache.isNull()) return;
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF target(0, 0, width(), height());
    painter->setClipPath(roundedSquare(target, m_radius));
    painter->drawImage(target, m_cache);
}

// The mark is the same pixels wherever it shows at one size, and making it
// decodes the 512 px bubble art and blurs the shadow: every loader of the
// large form (one with each older page of a chat) made it again, a good part
// of the frame it appeared in. Made once per size and shared.
namespace {
QImage brandBubbleImage(const QSize& px, qreal s) {
    static QMutex mutex;
    static QHash<QString, QImage> made;
    const QString key =
        QStringLiteral("%1x%2@%3").arg(px.width()).arg(px.height()).arg(s, 0, 'g', 6);
    {
        QMutexLocker lock(&mutex);
        if (const auto found = made.constFind(key); found != made.constEnd()) return *found;
    }
    const QRectF square((px.width() - s) / 2, (px.height() - s) / 2, s, s);
    const qreal radius = 0.28 * s;
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    // The shadow: the square in the middle brand colour, blurred and moved down.
    QImage shadow(px, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter sp(&shadow);
        sp.setRenderHint(QPainter::Antialiasing);
        QColor c(0x8B, 0x7C, 0xF8);
        c.setAlphaF(0.28);
        sp.fillPath(roundedSquare(square.translated(0, 0.06 * s), radius), c);
    }
    blurImage(shadow, std::max(1, int(std::lround(0.18 * s / 2.0))));

    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.drawImage(0, 0, shadow);
    QLinearGradient gradient(square.topLeft(), square.bottomRight());
    gradient.setColorAt(0.0, QColor(0x5F, 0xA8, 0xF5));
    gradient.setColorAt(0.5, QColor(0x8B, 0x7C, 0xF8));
    gradient.setColorAt(1.0, QColor(0xC7, 0x7A, 0xE8));
    const QPainterPath clip = roundedSquare(square, radius);
    p.fillPath(clip, gradient);
    p.setClipPath(clip);
    // The bubble art is asked for slightly larger than the square and held
    // to it, so the bubble fills the square.
    QImage bubble = loadIconImage(QStringLiteral(":/qt/qml/Quillo/assets/icon/bubble.png"),
                                  QSize(int(s), int(s)));
    if (!bubble.isNull()) {
        bubble =
            bubble.scaled(QSize(int(s), int(s)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter tint(&bubble);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(bubble.rect(), Qt::white);
        tint.end();
        p.drawImage(
            QPointF(square.x() + (s - bubble.width()) / 2, square.y() + (s - bubble.height()) / 2),
            bubble);
    }
    p.end();
    QMutexLocker lock(&mutex);
    // Sizes come from the layouts, a handful of them; a window resized
    // through many scales starts the record afresh rather than grow it.
    if (made.size() >= 32) made.clear();
    made.insert(key, image);
    return image;
}
}  // namespace

BrandBubble::BrandBubble(QQuickItem* parent) : ShownPaintedItem(parent) {
    setAntialiasing(true);
}

void BrandBubble::setIconSize(qreal size) {
    if (qFuzzyCompare(m_iconSize, size)) return;
    m_iconSize = size;
    m_cache = {};
    emit iconSizeChanged();
    update();
}

void BrandBubble::paint(QPainter* painter) {
    if (!drawsNow()) return;
    const QSize px = devicePixels(*this);
    if (m_cache.isNull() || m_cacheSize != px) {
        m_cacheSize = px;
        m_cache = brandBubbleImage(px, m_iconSize * px.width() / std::max<qreal>(1.0, width()));
    }
    painter->drawImage(QRectF(0, 0, width(), height()), m_cache);
}
