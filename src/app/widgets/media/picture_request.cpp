/*
 * Fetches one picture for an owner object, either through a QML image provider or by decoding a
 * file in the thread pool. Both ways end in the done callback, with a null image on failure. A
 * returned response is the caller's to drop with dropPictureResponse(); a null return leaves
 * nothing to cancel.
 */
#include "widgets/media/picture_request.h"

#include "widgets/media/media_image_provider.h"

#include <QFutureWatcher>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

QQuickImageResponse* requestPicture(QObject* owner, const QString& source, QSize requested,
                                    std::function<void(QImage)> done) {
    const QUrl url(source);
    if (url.scheme() == QLatin1String("image")) {
        QQmlEngine* engine = qmlEngine(owner);
        auto* provider =
            engine ? dynamic_cast<QQuickAsyncImageProvider*>(engine->imageProvider(url.host()))
                   : nullptr;
        if (!provider) {
            // Called before this function returns, unlike the other outcomes.
            done({});
            return nullptr;
        }
        // The id is everything after "image://<provider>/", still encoded.
        const QString prefix = QStringLiteral("image://") + url.host() + QLatin1Char('/');
        QQuickImageResponse* response =
            provider->requestImageResponse(source.mid(prefix.size()), requested);
        // Queued, because a response may emit finished() from inside its own lock; done then runs
        // from the owner's event loop.
        QObject::connect(
            response, &QQuickImageResponse::finished, owner,
            [response, done = std::move(done)] {
                QImage image;
                if (response->errorString().isEmpty()) {
                    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
                    if (factory) image = factory->image();
                }
                done(std::move(image));
            },
            Qt::QueuedConnection);
        return response;
    }
    // Anything that is not a file URL is taken as a plain path.
    const QString path = url.isLocalFile() ? url.toLocalFile() : source;
    auto* watcher = new QFutureWatcher<QImage>(owner);
    QObject::connect(watcher, &QFutureWatcher<QImage>::finished, owner,
                     [watcher, done = std::move(done)] {
                         done(watcher->result());
                         watcher->deleteLater();
                     });
    watcher->setFuture(QtConcurrent::run(&MediaImageProvider::decode, path, requested));
    return nullptr;
}

void dropPictureResponse(QObject* owner, QPointer<QQuickImageResponse>& response) {
    if (response) {
        // Disconnected first, so that a finish during the cancel does not reach done.
        response->disconnect(owner);
        response->cancel();
        response->deleteLater();
    }
    response = nullptr;
}
