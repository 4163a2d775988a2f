#pragma once
// Pictures of pairing codes as a second device meets them: scaled, turned,
// re-encoded, photographed at a slant and surrounded by other things.

#include "e2e/visual_code/visual_code_format.h"
#include "e2e/visual_code/visual_code_raster.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRandomGenerator>
#include <QTransform>

namespace code_pictures {

inline QByteArray blobFromSeed(quint32 seed) {
    QRandomGenerator rng(seed);
    QByteArray blob(77, '\0');
    for (int i = 0; i < 77; ++i) blob[i] = char(rng.bounded(256));
    blob[0] = 1;
    return blob;
}

inline QByteArray codePng(const QByteArray& blob, int size = 1024) {
    VisualCodeEncoder encoder;
    return VisualCodeRaster::png(encoder.encodeToBits(blob), size);
}

inline QImage codeImage(const QByteArray& blob, int size = 1024) {
    return QImage::fromData(codePng(blob, size), "PNG").convertToFormat(QImage::Format_RGB32);
}

inline QByteArray encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A photo-like backdrop: a lighting gradient, a few darker shapes and sensor
// noise.
inline QImage backdrop(int w, int h, quint32 seed) {
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    {
        QPainter p(&img);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor(190, 170, 140));
        g.setColorAt(1, QColor(90, 100, 120));
        p.fillRect(img.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 12; ++i) {
            p.setBrush(QColor(int(rng.bounded(120)), int(rng.bounded(120)), int(rng.bounded(120))));
            p.setPen(Qt::NoPen);
            const int rw = 20 + int(rng.bounded(w / 6)), rh = 20 + int(rng.bounded(h / 6));
            p.drawRect(int(rng.bounded(w)), int(rng.bounded(h)), rw, rh);
        }
    }
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(25)) - 12;
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                          std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return img;
}

// The code drawn into `target` through a perspective map that sends its four
// corners to `quad`, as a slanted camera sees a screen; smooth sampling as a
// lens would.
inline void paintWarped(QImage& target, const QImage& code, const QPolygonF& quad) {
    QTransform t;
    const double w = code.width(), h = code.height();
    const QPolygonF square({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
    if (!QTransform::quadToQuad(square, quad, t)) qFatal("not a quadrilateral");
    QPainter p(&target);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    p.drawImage(0, 0, code);
}

// A photo (`w` x `h`, backdrop `seed`) of a light phone screen seen at a
// slant, the code drawn on it in perspective.
inline QImage slantedScreenPhoto(int w, int h, quint32 seed, const QColor& screenColor,
                                 const QPolygonF& screen, const QImage& code,
                                 const QPolygonF& codeQuad) {
    QImage photo = backdrop(w, h, seed);
    QPainter p(&photo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(screenColor);
    p.setPen(Qt::NoPen);
    p.drawPolygon(screen);
    p.end();
    paintWarped(photo, code, codeQuad);
    return photo;
}

// The 4000 x 3000 phone photo of the benchmark and the robustness tests.
inline QImage phonePhotoOf(const QImage& code) {
    return slantedScreenPhoto(4000, 3000, 5, QColor(236, 236, 232),
                              QPolygonF({QPointF(1160, 640), QPointF(2880, 700),
                                         QPointF(2830, 2390), QPointF(1190, 2330)}),
                              code,
                              QPolygonF({QPointF(1260, 740), QPointF(2780, 790),
                                         QPointF(2730, 2290), QPointF(1290, 2230)}));
}

}  // namespace code_pictures
