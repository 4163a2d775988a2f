#pragma once
// Fetches map tiles for every map of the process through one network
// manager with a disk cache of its own. Tile hosts are outside sites: a
// request carries no token, no cookie and no credentials, and cookies a
// host sets are dropped. Tiles are decoded on a worker thread; the answer
// arrives on the caller's thread, through the context object.

#include <QImage>
#include <QObject>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

enum class MapTileOutcome {
    // The image is in `image`.
    loaded,
    // The host did not deliver (network error, bad status, too large).
    failed,
    // It delivered something that is no picture.
    notAPicture,
};

class MapTileLoader : public QObject {
    Q_OBJECT

public:
    // A tile above this size is refused.
    static constexpr qint64 kMaxTileBytes = 2 * 1024 * 1024;

    static MapTileLoader& instance();

    using Done = std::function<void(MapTileOutcome, QImage)>;
    // `done` runs once, on `context`'s thread, unless `context` went first.
    void fetch(const QUrl& url, QObject* context, Done done);

    // Requests sent since the process started (for the benchmark).
    qint64 requestsSent() const { return m_sent; }
    QNetworkAccessManager& manager() { return *m_manager; }

private:
    explicit MapTileLoader(QObject* parent = nullptr);

    QNetworkAccessManager* m_manager;
    qint64 m_sent = 0;
};
