/*
 * Works out the upright size of a picture file, fits it into an area and maps touches back onto
 * it. fromFile runs fromFileNow on a worker, which takes its size from uprightPictureSize and lays
 * it out with fit; normalizeTouch then reads the resulting rectangle. readUprightPicture decodes
 * the pixels separately.
 */
#include "core/capture/media_image_layout.h"

#include <QCoro/QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

MediaImageLayout MediaImageLayout::fit(QSizeF imageSize, QSizeF area) {
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || area.width() <= 0 ||
        area.height() <= 0)
        return {imageSize, QRectF()};
    // The smaller ratio makes both sides fit: 4000x3000 in 400x600 takes 0.1 and lies at (0, 150),
    // 400x300 large.
    const double scale =
        std::min(area.width() / imageSize.width(), area.height() / imageSize.height());
    const QSizeF shown = imageSize * scale;
    return {imageSize, QRectF((area.width() - shown.width()) / 2,
                              (area.height() - shown.height()) / 2, shown.width(), shown.height())};
}

QSize uprightPictureSize(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return {};
    QSize size = reader.size();
    if (!size.isValid()) {
        // A format without a size in its header: decode to learn it (the
        // decoded picture is already upright).
        const QImage image = reader.read();
        return image.isNull() ? QSize() : image.size();
    }
    // The reader reports the size as stored, even with auto-transform on. Turns by 90 and by 270
    // both contain this bit, so 4000x3000 becomes 3000x4000 for either.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
    return size;
}

std::optional<MediaImageLayout> MediaImageLayout::fromFileNow(const QString& path) {
    const QSize size = uprightPictureSize(path);
    if (size.isEmpty()) return std::nullopt;
    return fit(QSizeF(size), QSizeF(1, 1));
}

QCoro::Task<std::optional<MediaImageLayout>> MediaImageLayout::fromFile(QString path) {
    // The worker gets its own copy of the path.
    auto work = QtConcurrent::run([path] { return fromFileNow(path); });
    const std::optional<MediaImageLayout> layout = co_await std::move(work);
    co_return layout;
}

std::optional<QPointF> MediaImageLayout::normalizeTouch(QPointF point) const {
    const QRectF& r = imageRect;
    // An empty rectangle, as fit returns for empty sizes, would mean dividing by zero below.
    if (r.width() <= 0 || r.height() <= 0) return std::nullopt;
    if (point.x() < r.left() || point.y() < r.top() || point.x() >= r.right() ||
        point.y() >= r.bottom())
        return std::nullopt;
    return QPointF((point.x() - r.left()) / r.width(), (point.y() - r.top()) / r.height());
}

QImage readUprightPicture(const QString& path, int maxSide) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (maxSide > 0 && stored.isValid() && std::max(stored.width(), stored.height()) > maxSide) {
        // The scaled size is of the picture as stored; the turn comes after.
        const double k = double(maxSide) / std::max(stored.width(), stored.height());
        // At least 1 keeps thin pictures alive: 5000x2 limited to 1000 would otherwise round to a
        // height of 0.
        reader.setScaledSize(QSize(std::max(1, int(stored.width() * k + 0.5)),
                                   std::max(1, int(stored.height() * k + 0.5))));
    }
    return reader.read();
}
