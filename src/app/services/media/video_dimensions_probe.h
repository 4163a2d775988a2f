#pragma once
// The pixel size of videos whose message does not carry it, found once per
// media URL for the whole run: from the file this device sent, else from the
// video downloaded through the media cache, through ffprobe. Found sizes are
// kept until the process ends (never on disk); a failure is not remembered, so
// a later thumbnail of the same video tries again. While a look-up for a URL
// runs, further requests for it wait for that one instead of starting another.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class MediaCache;

class VideoDimensionsProbe : public QObject {
    Q_OBJECT
public:
    static VideoDimensionsProbe& instance();

    std::optional<QSize> known(const QString& url) const;
    // Starts a look-up unless the size is known or one runs; `probed` tells
    // when it is found. Never throws; failures end silently.
    void request(const QString& url, const QString& messageId = {});
    bool running(const QString& url) const { return m_running.contains(url); }

    // The cache to download through (none: the app's); tests give their own.
    void setCache(MediaCache* cache) { m_cache = cache; }
    // Forgets what was found (tests).
    void forgetAll() { m_known.clear(); }

signals:
    void probed(const QString& url, QSize size);

private:
    static QCoro::Task<void> lookUp(QString url, QString messageId);
    void finished(const QString& url, std::optional<QSize> size);

    QHash<QString, QSize> m_known;
    QSet<QString> m_running;
    MediaCache* m_cache = nullptr;
};
