#pragma once
// Where a picture sits inside an editor's drawing area, and touch points
// turned into coordinates relative to the picture, so that crop frames and
// strokes are kept independently of the screen size.

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

struct MediaImageLayout {
    // The picture's size in pixels, upright (its EXIF turn applied).
    QSizeF imageSize;
    // Where the picture lies in the area it was laid out in.
    QRectF imageRect;

    // The picture scaled to fit wholly inside the area, aspect ratio kept, as
    // large as fits, and centred (contain fit). An empty rectangle when either
    // size is empty.
    static MediaImageLayout fit(QSizeF imageSize, QSizeF area);

    // The picture of a file laid out in a square of side 1; none when the
    // file is no picture. Its size is the size the picture is shown at:
    // upright, with the EXIF turn applied, so that points normalised against
    // it land on the same spot of the picture as shown and as exported.
    // Decodes only what it needs on the worker pool.
    static QCoro::Task<std::optional<MediaImageLayout>> fromFile(QString path);
    // The same on the calling thread.
    static std::optional<MediaImageLayout> fromFileNow(const QString& path);

    // The point relative to imageRect, in [0, 1) on both axes; none outside
    // it (its left and top edges are inside, its right and bottom edges are
    // not).
    std::optional<QPointF> normalizeTouch(QPointF point) const;

    bool operator==(const MediaImageLayout&) const = default;
};

// The upright size of a picture file (its EXIF turn applied), read from its
// header where the format gives one, else by decoding it; empty when the
// file is no picture.
QSize uprightPictureSize(const QString& path);

// The picture of a file, upright (its EXIF turn applied); when `maxSide` is
// above 0, decoded scaled down so that its longer side is at most that (a
// picture shown on screen needs no more). Null when the file is no picture.
QImage readUprightPicture(const QString& path, int maxSide = 0);
