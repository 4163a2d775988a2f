#pragma once
// Warms the media cache in the background with the thumbnails and small
// images of messages other people sent: one download at a time from a queue
// of at most 40, skipping what is cached. Off until the saved switch says
// otherwise, so nothing is fetched against the user's choice before the
// preferences are read.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <deque>
#include <optional>

class ApiClient;
class MediaCache;
struct Message;

class MediaPrefetch : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxQueued = 40;
    static constexpr int kMaxPerList = 10;
    static constexpr qint64 kMaxFullImageBytes = 3145728;

    // The one prefetcher, on the media cache, following the saved switch.
    static MediaPrefetch& instance();

    explicit MediaPrefetch(MediaCache& cache, QObject* parent = nullptr);
    ~MediaPrefetch() override;

    void prefetchMessages(ApiClient* api, const QList<Message>& messages,
                          const std::optional<QString>& myId);
    void prefetchMessage(ApiClient* api, const Message& message,
                         const std::optional<QString>& myId);
    void prefetchUrl(ApiClient* api, const QString& url);
    // Off also drops every queued job; a running download finishes.
    void setEnabled(bool enabled);
    void cancelPending();

    bool isEnabled() const { return m_enabled; }
    int queuedCount() const { return int(m_queue.size()); }
    int running() const { return m_running; }
    bool isPending(const QString& key) const { return m_pending.contains(key); }

    static bool shouldPrefetchMessage(const Message& message, const std::optional<QString>& myId);
    static std::optional<QString> displayUrlFor(const Message& message);

signals:
    // After each job, whatever its outcome.
    void jobFinished(const QString& key);

private:
    struct Job {
        QPointer<ApiClient> api;
        QString key;
        QString url;
    };

    QCoro::Task<void> enqueue(QPointer<ApiClient> api, QString url);
    void trimPending();
    void pump();
    QCoro::Task<void> run(Job job);

    MediaCache& m_cache;
    bool m_enabled = false;
    QSet<QString> m_pending;
    std::deque<Job> m_queue;
    int m_running = 0;
};
