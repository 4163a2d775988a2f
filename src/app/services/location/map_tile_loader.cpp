/*
 * Downloads map tiles through a disk cache and decodes them on a worker thread. The finished
 * handler in fetch() checks error, status and size, then gives the bytes to QtConcurrent, and a
 * watcher brings the image back to the context's thread. Each request ends in one call of `done`,
 * unless its context is destroyed first; then the request or the result is dropped.
 */
#include "services/location/map_tile_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcMapTiles, "quillo.location.tiles")

namespace {

// Tile hosts are strangers: nothing they set is kept, nothing is sent back.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Runs on a pool thread, so it uses QImage and touches nothing but its argument. A null image
// means the bytes could not be read; converting here spares the painting thread that work.
QImage decodeTile(const QByteArray& bytes) {
    QImage image;
    if (!image.loadFromData(bytes)) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// The application object must exist at the first call, as it becomes the owner.
MapTileLoader& MapTileLoader::instance() {
    // Lives as long as the application; made on first use.
    static MapTileLoader* loader = new MapTileLoader(QCoreApplication::instance());
    return *loader;
}

MapTileLoader::MapTileLoader(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)) {
    m_manager->setCookieJar(new NoCookieJar(m_manager));
    auto* cache = new QNetworkDiskCache(m_manager);
    cache->setCacheDirectory(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                             QStringLiteral("/map_tiles"));
    cache->setMaximumCacheSize(200LL * 1024 * 1024);
    m_manager->setCache(cache);
}

void MapTileLoader::fetch(const QUrl& url, QObject* context, Done done) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Qt aborts a transfer that stalls for 30 s, which arrives below as an ordinary error.
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_manager->get(request);
    ++m_sent;
    // A host that sends more than a tile is cut off.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // `received` is the running total. abort() makes the reply finish with an error, so the
        // caller hears `failed`.
        if (received > kMaxTileBytes) reply->abort();
    });
    // A map that goes away takes its requests with it.
    connect(context, &QObject::destroyed, reply, [reply] {
        // Nothing of the map is left to hear the answer.
        QObject::disconnect(reply, &QNetworkReply::finished, nullptr, nullptr);
        // abort() emits finished right away; a handler still connected would call `done` for a map
        // in mid-destruction.
        reply->abort();
        // The finished handler, which normally deletes the reply, has just been disconnected.
        reply->deleteLater();
    });
    QPointer<QObject> owner(context);
    connect(reply, &QNetworkReply::finished, context, [reply, owner, done = std::move(done)] {
        reply->deleteLater();
        // Only HTTP answers carry a status; a local file has none.
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A 204 passes the test below, but its empty body ends as notAPicture.
        const int status = statusValue.isValid() ? statusValue.toInt() : 200;
        if (reply->error() != QNetworkReply::NoError ||
            (status != 304 && (status < 200 || status >= 300))) {
            qCDebug(lcMapTiles) << "tile failed" << reply->url().path() << status
                                << reply->errorString();
            done(MapTileOutcome::failed, {});
            return;
        }
        const QByteArray bytes = reply->readAll();
        // Tested again on the whole body, so the limit does not hang on a progress report.
        if (bytes.size() > kMaxTileBytes) {
            done(MapTileOutcome::failed, {});
            return;
        }
        // Owned by the context: if that goes during the decode, the watcher goes too and the image
        // is discarded.
        auto* watcher = new QFutureWatcher<QImage>(owner.data());
        QObject::connect(watcher, &QFutureWatcher<QImage>::finished, owner.data(), [watcher, done] {
            watcher->deleteLater();
            const QImage image = watcher->result();
            done(image.isNull() ? MapTileOutcome::notAPicture : MapTileOutcome::loaded, image);
        });
        // Set after the connect, so a quick decode cannot finish unheard.
        watcher->setFuture(QtConcurrent::run(decodeTile, bytes));
    });
}
