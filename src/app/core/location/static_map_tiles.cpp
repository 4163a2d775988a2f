/*
 * Works out which tiles a still map needs, where they are drawn and where they are fetched.
 * staticMapTiles projects the point with staticMapWorldPixel and lays the view round it; the z, x
 * and y of each result are what staticMapTileUrl takes. Nothing is kept between calls, and the
 * host setting is read anew for each address.
 */
#include "core/location/static_map_tiles.h"

#include "core/base/prefs.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

// y grows southwards from the top of the world. At zoom 1 the world is 512 pixels wide, so
// latitude 0, longitude 0 lands on (256, 256).
QPointF staticMapWorldPixel(double lat, double lng, int zoom) {
    const double world = kStaticMapTileSize * std::ldexp(1.0, zoom);
    const double phi = qDegreesToRadians(lat);
    const double px = (lng + 180.0) / 360.0 * world;
    const double py = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / M_PI) / 2.0 * world;
    return {px, py};
}

QList<StaticMapTile> staticMapTiles(double lat, double lng, double width, double height, int zoom) {
    QList<StaticMapTile> tiles;
    if (width <= 0 || height <= 0 || zoom < 0 || zoom > 22) return tiles;
    const QPointF centre = staticMapWorldPixel(lat, lng, zoom);
    // A latitude such as 100 makes the logarithm NaN, and converting that to int below would be
    // undefined.
    if (!std::isfinite(centre.x()) || !std::isfinite(centre.y())) return tiles;
    const int n = 1 << zoom;
    const double left = centre.x() - width / 2;
    const double top = centre.y() - height / 2;
    const int firstColumn = int(std::floor(left / kStaticMapTileSize));
    const int lastColumn = int(std::floor((left + width) / kStaticMapTileSize));
    const int firstRow = int(std::floor(top / kStaticMapTileSize));
    const int lastRow = int(std::floor((top + height) / kStaticMapTileSize));
    for (int i = firstColumn; i <= lastColumn; ++i) {
        for (int j = firstRow; j <= lastRow; ++j) {
            if (j < 0 || j >= n) continue;
            StaticMapTile tile;
            tile.z = zoom;
            // Only the request wraps; rect uses the unwrapped i. At zoom 1, longitude 180 and
            // width 300, left is 362 and column 2 asks for x 0 but is drawn at 150.
            tile.x = ((i % n) + n) % n;
            tile.y = j;
            tile.rect =
                QRectF(double(i) * kStaticMapTileSize - left, double(j) * kStaticMapTileSize - top,
                       kStaticMapTileSize, kStaticMapTileSize);
            tiles.append(tile);
        }
    }
    return tiles;
}

QRectF staticMapPinRect(double width, double height) {
    // A width of 150 gives 33, while 100 would give 22 and is raised to 24.
    const double size = std::clamp(width * 0.22, 24.0, 40.0);
    return {width / 2 - size / 2, height / 2 - size, size, size};
}

QUrl staticMapTileUrl(int z, int x, int y) {
    QString host = QString::fromLatin1(kStaticMapTileHostDefault);
    if (const auto stored = Prefs::instance().string(QString::fromLatin1(kStaticMapTileHostKey))) {
        const QUrl candidate(stored->trimmed(), QUrl::StrictMode);
        if (candidate.isValid() && !candidate.host().isEmpty() &&
            (candidate.scheme() == QLatin1String("https") ||
             candidate.scheme() == QLatin1String("http")))
            host = candidate.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                                      QUrl::StripTrailingSlash);
    }
    return QUrl(QStringLiteral("%1/%2/%3/%4.png").arg(host).arg(z).arg(x).arg(y));
}
