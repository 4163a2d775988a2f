/*
 * Answers QML image requests from the media cache without blocking the thread that asks. A request
 * makes a response and a link to it, then queues the load on the cache's thread; the load awaits
 * the file, has it decoded in the thread pool and delivers an image or an error through the link.
 * The response may be deleted before the load ends, so the load reaches it only through the link,
 * under its mutex. The QML singleton builds the ids that the provider takes apart again.
 */
#include "widgets/media/media_image_provider.h"

#include "core/base/async.h"
#include "core/media/media_cache.h"

#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <memory>

Q_LOGGING_CATEGORY(lcMediaImage, "quillo.media.image")

namespace {

class MediaImageResponse;

// Shared by the response (which the image loader may delete at any time
// after a cancel) and the load that fills it.
struct ResponseLink {
    QMutex mutex;
    MediaImageResponse* response = nullptr;
};

class MediaImageResponse : public QQuickImageResponse {
public:
    explicit MediaImageResponse(std::shared_ptr<ResponseLink> link) : m_link(std::move(link)) {
        // No lock yet: the link is still known only to the code making this response.
        m_link->response = this;
    }
    ~MediaImageResponse() override {
        // Waits for a delivery in progress, then clears the pointer so that a later one finds
        // nothing to fill.
        QMutexLocker lock(&m_link->mutex);
        m_link->response = nullptr;
    }

    QQuickTextureFactory* textureFactory() const override {
        QMutexLocker lock(&m_dataMutex);
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override {
        QMutexLocker lock(&m_dataMutex);
        return m_error;
    }

    // Called with the link's mutex held.
    void complete(QImage image, QString error) {
        {
            // A lock of its own, released before finished(): a slot called directly from that
            // signal may read the image or the error, and QMutex is not recursive.
            QMutexLocker lock(&m_dataMutex);
            m_image = std::move(image);
            m_error = std::move(error);
        }
        emit finished();
    }

private:
    std::shared_ptr<ResponseLink> m_link;
    mutable QMutex m_dataMutex;
    QImage m_image;
    QString m_error;
};

void deliver(const std::shared_ptr<ResponseLink>& link, QImage image, QString error) {
    // Held through complete(), so the destructor cannot finish on another thread while the
    // response is being filled.
    QMutexLocker lock(&link->mutex);
    if (link->response) link->response->complete(std::move(image), std::move(error));
}

QCoro::Task<void> loadImage(std::shared_ptr<ResponseLink> link, QPointer<MediaCache> cache,
                            ApiClient* api, QString reference, QSize requested) {
    QString path;
    QString failure;
    try {
        if (!cache) throw std::runtime_error("media cache is gone");
        auto fetching = cache->getFile(api, reference);
        path = co_await std::move(fetching);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        qCInfo(lcMediaImage).noquote() << "image not loaded:" << failure;
        deliver(link, {}, failure);
        co_return;
    }
    auto decoding = QtConcurrent::run(&MediaImageProvider::decode, path, requested);
    QImage image = co_await std::move(decoding);
    if (image.isNull())
        deliver(link, {}, QStringLiteral("Cannot decode the image"));
    else
        deliver(link, std::move(image), {});
}

}  // namespace

MediaImageProvider::MediaImageProvider(MediaCache& cache, std::function<ApiClient*()> api)
    : m_cache(cache), m_api(std::move(api)) {}

QString MediaImageProvider::referenceOf(const QString& id) {
    // The first slash ends the generation; slashes inside the reference are encoded, so
    // "3/a%2Fb.png" gives "a/b.png".
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    if (slash < 0) return {};
    return QUrl::fromPercentEncoding(id.mid(slash + 1).toUtf8());
}

QQuickImageResponse* MediaImageProvider::requestImageResponse(const QString& id,
                                                              const QSize& requestedSize) {
    auto link = std::make_shared<ResponseLink>();
    auto* response = new MediaImageResponse(link);
    const QString reference = referenceOf(id);
    if (reference.isEmpty()) {
        // Answered later, like every other request: the loader connects to
        // the response only after this returns.
        QMetaObject::invokeMethod(
            &m_cache, [link, id] { deliver(link, {}, QStringLiteral("Not a media image: ") + id); },
            Qt::QueuedConnection);
        return response;
    }
    // The loader calls in from its own thread; the cache lives on the UI thread.
    QPointer<MediaCache> cache(&m_cache);
    // The provider's own client wins; the cache's is looked up only later, in the queued call on
    // the cache's thread.
    ApiClient* api = m_api ? m_api() : nullptr;
    QMetaObject::invokeMethod(
        &m_cache,
        [link, cache, api, reference, requestedSize] {
            fireAndForget(loadImage(link, cache, api ? api : (cache ? cache->apiClient() : nullptr),
                                    reference, requestedSize),
                          QStringLiteral("MediaImageProvider.load"));
        },
        Qt::QueuedConnection);
    return response;
}

QImage MediaImageProvider::decode(const QString& path, const QSize& requested) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Read before decoding, so that the reader can be told to scale while it decodes. An unknown
    // size skips the scaling and the image comes in full.
    const QSize original = reader.size();
    if (original.isValid() && (requested.width() > 0 || requested.height() > 0)) {
        // A 4000 × 3000 file asked for at 200 × 0 starts with a bound of 200 × 3000; the missing
        // height then becomes 3000 * 200 / 4000 = 150. With 0 × 0 the file is read at its own
        // size.
        QSize bound(requested.width() > 0 ? requested.width() : original.width(),
                    requested.height() > 0 ? requested.height() : original.height());
        if (requested.width() <= 0)
            bound.setWidth(original.width() * requested.height() / std::max(1, original.height()));
        if (requested.height() <= 0)
            bound.setHeight(original.height() * requested.width() / std::max(1, original.width()));
        if (original.width() > bound.width() || original.height() > bound.height())
            reader.setScaledSize(original.scaled(bound, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) qCInfo(lcMediaImage) << "decode failed:" << reader.errorString();
    return image;
}

MediaImageSource::MediaImageSource(QObject* parent) : QObject(parent) {
    connect(&MediaCache::instance(), &MediaCache::tokenGenerationChanged, this,
            &MediaImageSource::generationChanged);
}

int MediaImageSource::generation() const {
    return MediaCache::instance().tokenGeneration();
}

QString MediaImageSource::url(const QString& reference, int generation) const {
    if (reference.isEmpty()) return {};
    // The encoded reference goes in last: its "%2F" would read as the place marker %2 to an arg()
    // that came after it.
    return QStringLiteral("image://%1/%2/%3")
        .arg(QLatin1String(MediaImageProvider::kId))
        .arg(generation)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(reference)));
}
