/*
 * Paints a small map picture from tiles placed for one point, clipped to a circle or a box with
 * rounded corners. A change of point, zoom or size leads to relayout(), which lists the wanted
 * tiles, fills those already decoded from a cache shared by the process, and starts a fetch() for
 * the rest. Each fetch downloads, decodes on a worker thread and writes its image back only if the
 * map lives and its layout is still current. paint() draws whatever has arrived, and the fade
 * timer keeps repainting until new tiles are opaque.
 */
#include "widgets/location/static_location_map.h"

#include "core/base/async.h"
#include "core/media/media_cache.h"

#include <QCache>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStaticMap, "quillo.location.staticmap")

namespace {

// Decoded tiles shared by every still map of the process.
QCache<QString, QImage>& staticMapMemory() {
    // Each image is inserted at the default cost of 1, so the limit is 96 tiles; past that the
    // least recently used are deleted.
    static QCache<QString, QImage> cache(96);
    return cache;
}

// A tile larger than this is no map tile.
constexpr int kStaticMapMaxSide = 1024;

QImage decodeStaticMapTile(const QString& path) {
    QImageReader reader(path);
    // The size comes from the header, so an oversized picture is refused before its pixels take up
    // memory. A format that cannot tell its size is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kStaticMapMaxSide || size.height() > kStaticMapMaxSide)
        return {};
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.width() != kStaticMapTileSize)
        image = image.scaled(kStaticMapTileSize, kStaticMapTileSize, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    // Converted here, on the worker thread, because the painter blends this format directly and
    // would otherwise convert on each repaint.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPainterPath staticMapShape(const QRectF& r, double tl, double tr, double br, double bl) {
    // Half the shorter side is the most a corner can take before two arcs overlap: a 200 by 100
    // box allows 50, so a radius of 80 becomes 50.
    const double limit = std::min(r.width(), r.height()) / 2;
    tl = std::clamp(tl, 0.0, limit);
    tr = std::clamp(tr, 0.0, limit);
    br = std::clamp(br, 0.0, limit);
    bl = std::clamp(bl, 0.0, limit);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Angles run anticlockwise from three o'clock, so 90 with a sweep of -90 goes from the top of
    // the corner circle to its right. A zero radius adds no arc and leaves the corner square.
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

// A map pin in `box`: a round head narrowing to the tip at the bottom
// centre, with a white dot.
void drawStaticMapPin(QPainter* painter, const QRectF& box) {
    // The head scales with the width alone; the height only decides how far down the tip sits. A
    // box 40 wide has a head radius of 13.6, centred 16 below the top.
    const double w = box.width();
    const QPointF tip(box.center().x(), box.bottom());
    const double headRadius = w * 0.34;
    const QPointF head(box.center().x(), box.top() + w * 0.40);
    QPainterPath pin;
    pin.moveTo(tip);
    pin.cubicTo(QPointF(head.x() - headRadius * 0.55, tip.y() - w * 0.22),
                QPointF(head.x() - headRadius, head.y() + headRadius * 0.55),
                QPointF(head.x() - headRadius, head.y()));
    // Starts at the leftmost point, where the curve from the tip ends pointing straight up, and
    // sweeps over the top to the right, so the joins show no kink.
    pin.arcTo(QRectF(head.x() - headRadius, head.y() - headRadius, 2 * headRadius, 2 * headRadius),
              180, -180);
    pin.cubicTo(QPointF(head.x() + headRadius, head.y() + headRadius * 0.55),
                QPointF(head.x() + headRadius * 0.55, tip.y() - w * 0.22), tip);
    pin.closeSubpath();
    painter->setPen(QPen(QColor(0x00, 0x00, 0x00, 0x40), 1));
    painter->setBrush(QColor(0xE5, 0x39, 0x35));
    painter->drawPath(pin);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawEllipse(head, headRadius * 0.42, headRadius * 0.42);
}

}  // namespace

StaticLocationMap::StaticLocationMap(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    m_clock.start();
    m_fade.setInterval(16);
    connect(&m_fade, &QTimer::timeout, this, [this] {
        bool fading = false;
        for (const Placed& p : std::as_const(m_tiles))
            if (p.shownAtMs >= 0 && m_clock.elapsed() - p.shownAtMs < kFadeMs) fading = true;
        // The timer stops but this tick still repaints, or the last tiles would stay slightly
        // transparent.
        if (!fading) m_fade.stop();
        update();
    });
}

// Running fetches share this flag and read it before touching any member.
StaticLocationMap::~StaticLocationMap() {
    *m_alive = false;
}

void StaticLocationMap::clearMemoryCache() {
    staticMapMemory().clear();
}

void StaticLocationMap::setLatitude(double lat) {
    // qFuzzyCompare is a relative test and says little around zero, so a value of 0 is taken as a
    // change each time.
    if (qFuzzyCompare(lat, m_lat) && lat != 0) return;
    m_lat = lat;
    emit pointChanged();
    relayout();
}

void StaticLocationMap::setLongitude(double lng) {
    if (qFuzzyCompare(lng, m_lng) && lng != 0) return;
    m_lng = lng;
    emit pointChanged();
    relayout();
}

void StaticLocationMap::setZoom(int zoom) {
    if (zoom == m_zoom) return;
    m_zoom = zoom;
    emit pointChanged();
    relayout();
}

void StaticLocationMap::setShowPin(bool show) {
    if (show == m_showPin) return;
    m_showPin = show;
    emit shapeChanged();
    update();
}

int StaticLocationMap::loadedTiles() const {
    return int(std::count_if(m_tiles.cbegin(), m_tiles.cend(),
                             [](const Placed& p) { return !p.image.isNull(); }));
}

void StaticLocationMap::componentComplete() {
    QQuickPaintedItem::componentComplete();
    // The radii and `circular` are MEMBER properties without setters, so their signal is the one
    // place to hook the repaint.
    connect(this, &StaticLocationMap::shapeChanged, this, [this] { update(); });
    relayout();
}

void StaticLocationMap::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) relayout();
}

void StaticLocationMap::relayout() {
    // While QML is still setting the first properties nothing is fetched; componentComplete() then
    // lays out once with all of them.
    if (!isComponentComplete()) return;
    // Fetches of the former layout carry the old number and drop their result.
    ++m_generation;
    m_tiles.clear();
    m_failed = 0;
    for (const StaticMapTile& tile : staticMapTiles(m_lat, m_lng, width(), height(), m_zoom)) {
        Placed placed{tile, {}, -1};
        const QUrl url = staticMapTileUrl(tile.z, tile.x, tile.y);
        const QString key = url.toString();
        // The pointer belongs to the cache and may die at a later insert, so the image is copied,
        // which only shares its pixels.
        if (const QImage* known = staticMapMemory().object(key)) {
            placed.image = *known;
            placed.shownAtMs = -1;  // already seen: no fade
            m_tiles.append(placed);
            continue;
        }
        m_tiles.append(placed);
        // The fetch checks that this map still lives before it touches it.
        fireAndForget(fetch(key, url, m_generation), QStringLiteral("static map tile"));
    }
    emit tilesChanged();
    update();
}

// The arguments are taken by value because the coroutine outlives the loop iteration that called
// it.
QCoro::Task<void> StaticLocationMap::fetch(QString key, QUrl url, int generation) {
    const std::shared_ptr<bool> alive = m_alive;
    QImage image;
    try {
        MediaHeaders headers;
        headers.insert("User-Agent", QByteArray(kStaticMapUserAgent));
        auto getting = MediaCache::outsideImages().manager().getSingleFile(
            url.toString(QUrl::FullyEncoded), headers);
        const CachedMediaFile file = co_await std::move(getting);
        auto decoding = QtConcurrent::run(decodeStaticMapTile, file.path);
        image = co_await std::move(decoding);
    } catch (const std::exception& e) {
        // A failure goes on with a null image, as does a picture that would not decode, and both
        // are counted as failed below.
        qCDebug(lcStaticMap) << "tile not loaded:" << e.what();
    }
    // The flag has to be tested first: m_generation cannot be read once the map is gone.
    if (!*alive || generation != m_generation) co_return;
    if (!image.isNull()) staticMapMemory().insert(key, new QImage(image));
    for (Placed& placed : m_tiles) {
        if (staticMapTileUrl(placed.tile.z, placed.tile.x, placed.tile.y).toString() != key)
            continue;
        if (image.isNull()) {
            ++m_failed;
            continue;
        }
        placed.image = image;
        placed.shownAtMs = m_clock.elapsed();
    }
    if (!image.isNull()) m_fade.start();
    emit tilesChanged();
    update();
}

void StaticLocationMap::paint(QPainter* painter) {
    const QRectF box = boundingRect();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    if (m_circular)
        shape.addEllipse(box);
    else
        shape = staticMapShape(box, m_topLeft, m_topRight, m_bottomRight, m_bottomLeft);
    painter->save();
    painter->setClipPath(shape);
    painter->fillRect(box, QColor::fromRgba(kBackground));
    const qint64 now = m_clock.elapsed();
    for (const Placed& placed : std::as_const(m_tiles)) {
        if (placed.image.isNull()) continue;
        // A tile that arrived 30 ms ago is drawn at 30 / 120 = 0.25; one taken from memory has -1
        // and is opaque at once.
        const double opacity =
            placed.shownAtMs < 0 ? 1.0 : std::min(1.0, double(now - placed.shownAtMs) / kFadeMs);
        painter->setOpacity(opacity);
        painter->drawImage(placed.tile.rect, placed.image);
    }
    painter->setOpacity(1.0);
    if (m_showPin) drawStaticMapPin(painter, staticMapPinRect(box.width(), box.height()));
    painter->restore();
}
