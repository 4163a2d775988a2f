/*
 * Paints a picture whose decoding runs on a worker thread, while the item's own state stays on the
 * UI thread. A new source or decode width goes through reload, which starts the decode; the
 * watcher's finished handler stores the image and asks for a repaint. A request number ties each
 * result to the reload that wanted it. The radii affect painting alone and need no new decode.
 */
#include "widgets/link_preview/rounded_picture.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

RoundedPicture::RoundedPicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] {
        // The numbers differ when reload has since moved on without a decode, as when the source
        // was cleared; the late image must not bring the old picture back.
        if (m_watcher.property("request").toInt() != m_request) return;
        m_image = m_watcher.result();
        m_status = m_image.isNull() ? Status::Error : Status::Ready;
        emit statusChanged();
        update();
    });
}

RoundedPicture::~RoundedPicture() {
    // Disconnected first, so the handler cannot run on an item being destroyed, then waits for the
    // current decode to end.
    m_watcher.disconnect();
    m_watcher.waitForFinished();
}

void RoundedPicture::setSource(const QUrl& source) {
    if (source == m_source) return;
    m_source = source;
    emit sourceChanged();
    reload();
}

void RoundedPicture::setDecodeWidth(int width) {
    if (width == m_decodeWidth) return;
    m_decodeWidth = width;
    emit sourceChanged();
    reload();
}

void RoundedPicture::setTopRadius(double radius) {
    if (qFuzzyCompare(radius, m_topRadius)) return;
    m_topRadius = radius;
    emit shapeChanged();
    update();
}

void RoundedPicture::setBottomRadius(double radius) {
    if (qFuzzyCompare(radius, m_bottomRadius)) return;
    m_bottomRadius = radius;
    emit shapeChanged();
    update();
}

QImage RoundedPicture::decodeAtWidth(const QString& path, int width) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // 4000 × 3000 at width 240 is read as 240 × 180. The minimum of 1 matters for very flat
    // pictures: 10000 × 10 would round down to height 0. A width of 0 or an unknown size reads the
    // file at full size.
    if (width > 0 && full.isValid() && full.width() > width)
        reader.setScaledSize(QSize(width, qMax(1, full.height() * width / full.width())));
    QImage image = reader.read();
    return image;
}

void RoundedPicture::reload() {
    const int request = ++m_request;
    m_image = QImage();
    if (!m_source.isValid() || !m_source.isLocalFile()) {
        m_status = Status::Null;
        emit statusChanged();
        update();
        return;
    }
    m_status = Status::Loading;
    emit statusChanged();
    // Set before the future, so the finished handler finds the number of the decode it reports.
    m_watcher.setProperty("request", request);
    // The worker gets copies of the path and width and calls a static method, so it touches no
    // member of the item.
    m_watcher.setFuture(
        QtConcurrent::run(&RoundedPicture::decodeAtWidth, m_source.toLocalFile(), m_decodeWidth));
}

void RoundedPicture::paint(QPainter* painter) {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return;
    const QRectF box(0, 0, width(), height());
    QPainterPath shape;
    // Limited to half of each side so that opposite corners cannot overlap: in a 100 × 40 box a
    // radius of 30 becomes 20.
    const double t = std::min({m_topRadius, box.width() / 2, box.height() / 2});
    const double b = std::min({m_bottomRadius, box.width() / 2, box.height() / 2});
    shape.moveTo(box.left() + t, box.top());
    shape.lineTo(box.right() - t, box.top());
    shape.quadTo(box.right(), box.top(), box.right(), box.top() + t);
    shape.lineTo(box.right(), box.bottom() - b);
    shape.quadTo(box.right(), box.bottom(), box.right() - b, box.bottom());
    shape.lineTo(box.left() + b, box.bottom());
    shape.quadTo(box.left(), box.bottom(), box.left(), box.bottom() - b);
    shape.lineTo(box.left(), box.top() + t);
    shape.quadTo(box.left(), box.top(), box.left() + t, box.top());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(shape);
    // Cover: scale to fill, crop the middle.
    const QSizeF image = m_image.size();
    // The larger ratio leaves no gap. A 400 × 400 image in a 200 × 100 box gives max(0.5, 0.25) =
    // 0.5, so 400 × 200 image pixels are shown, starting at y = 100.
    const double scale = std::max(box.width() / image.width(), box.height() / image.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF source((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2,
                        shown.width(), shown.height());
    painter->drawImage(box, m_image, source);
}
