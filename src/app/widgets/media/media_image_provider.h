#pragma once
// Network images of QML through the media cache: "image://media/<generation>/
// <percent-encoded reference>". The file comes from the cache (downloaded
// with the bearer when needed) on the UI thread; decoding runs in the thread
// pool at the size the view asked for, so a 24-megapixel photo never lands
// whole in memory for a chat thumbnail. The generation is MediaImages'
// token generation: an image that failed loads again after a token refresh.

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>

#include <functional>

class ApiClient;
class MediaCache;

class MediaImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr const char* kId = "media";

    // `api` gives the client to download with; by default the cache's own.
    explicit MediaImageProvider(MediaCache& cache, std::function<ApiClient*()> api = {});

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

    // The reference inside an image id, or "" when the id is not one of ours.
    static QString referenceOf(const QString& id);
    // Reads the file scaled down (never up) to fit `requested`; a zero side
    // follows the other. A null image when the file cannot be read.
    static QImage decode(const QString& path, const QSize& requested);

private:
    MediaCache& m_cache;
    std::function<ApiClient*()> m_api;
};

// What QML binds image sources to.
class MediaImageSource : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(MediaImages)
    QML_SINGLETON
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)
public:
    explicit MediaImageSource(QObject* parent = nullptr);

    int generation() const;
    // Pass `generation` from the binding, so that the binding follows it.
    Q_INVOKABLE QString url(const QString& reference, int generation) const;

signals:
    void generationChanged();
};
