/*
 * Picks at most one URL per message, queues it and downloads the queue one job at a time into the
 * media cache. A URL goes from the message filter through prefetchUrl to enqueue, which resolves
 * its cache key; pump starts a job, and run calls pump again when the job ends, which keeps the
 * chain going. m_pending holds the keys of the queued jobs and the running one, so a change to
 * m_queue has to keep it in step.
 */
#include "core/media/media_prefetch.h"

#include "core/base/async.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/prefs/chat_prefs.h"
#include "models/message.h"

#include <algorithm>

MediaPrefetch& MediaPrefetch::instance() {
    // The object is not deleted here, so the pointer captured by the switch callback stays valid
    // for the rest of the run.
    static MediaPrefetch* prefetch = [] {
        auto* made = new MediaPrefetch(MediaCache::instance());
        setMediaPrefetchSwitch([made](bool enabled) { made->setEnabled(enabled); });
        return made;
    }();
    return *prefetch;
}

MediaPrefetch::MediaPrefetch(MediaCache& cache, QObject* parent)
    : QObject(parent), m_cache(cache) {}

MediaPrefetch::~MediaPrefetch() = default;

std::optional<QString> MediaPrefetch::displayUrlFor(const Message& message) {
    if (!message.media) return std::nullopt;
    const MediaInfo& media = *message.media;
    if (media.thumbUrl && !media.thumbUrl->isEmpty()) return *media.thumbUrl;
    // A video without a thumbnail yields nothing, since its URL is not a picture. A missing size
    // counts as small enough, and exactly 3,145,728 bytes still passes.
    if (message.type != QLatin1String("video") && !media.url.isEmpty() &&
        (!media.size || *media.size <= kMaxFullImageBytes))
        return media.url;
    return std::nullopt;
}

bool MediaPrefetch::shouldPrefetchMessage(const Message& message,
                                          const std::optional<QString>& myId) {
    if (message.deleted || !message.media) return false;
    if (message.type != QLatin1String("image") && message.type != QLatin1String("video"))
        return false;
    if (myId && message.senderId == *myId) return false;
    return displayUrlFor(message).has_value();
}

void MediaPrefetch::prefetchMessages(ApiClient* api, const QList<Message>& messages,
                                     const std::optional<QString>& myId) {
    if (!m_enabled) return;
    int taken = 0;
    for (const Message& message : messages) {
        if (taken >= kMaxPerList) break;
        if (!shouldPrefetchMessage(message, myId)) continue;
        if (m_enabled) prefetchUrl(api, *displayUrlFor(message));
        // Counts messages that qualify, not downloads: a picture already in the cache still uses
        // one of the 10 places.
        ++taken;
    }
}

void MediaPrefetch::prefetchMessage(ApiClient* api, const Message& message,
                                    const std::optional<QString>& myId) {
    if (!m_enabled || !shouldPrefetchMessage(message, myId)) return;
    prefetchUrl(api, *displayUrlFor(message));
}

void MediaPrefetch::prefetchUrl(ApiClient* api, const QString& url) {
    if (!m_enabled || url.isEmpty()) return;
    fireAndForget(enqueue(QPointer<ApiClient>(api), url), QStringLiteral("MediaPrefetch.enqueue"));
}

void MediaPrefetch::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled) cancelPending();
}

void MediaPrefetch::cancelPending() {
    // The running job has already left m_queue, so its key stays until run removes it. A queued
    // key left behind here would block that URL from being queued again.
    for (const Job& job : m_queue) m_pending.remove(job.key);
    m_queue.clear();
}

QCoro::Task<void> MediaPrefetch::enqueue(QPointer<ApiClient> api, QString url) {
    if (!m_enabled) co_return;
    const QString key = m_cache.absoluteUrl(api, url);
    if (m_pending.contains(key)) co_return;
    try {
        if (m_cache.manager().fileFromCache(key)) co_return;
    } catch (const std::exception&) {
        co_return;  // a failing lookup drops the reference
    }
    // The lookup is synchronous here, but stays guarded as if it were not.
    if (!m_enabled || m_pending.contains(key)) co_return;
    m_pending.insert(key);
    m_queue.push_back(Job{api, key, url});
    trimPending();
    pump();
}

void MediaPrefetch::trimPending() {
    while (int(m_queue.size()) > kMaxQueued) {
        // The oldest job goes first: a 41st entry pushes out the front one, and its key with it.
        m_pending.remove(m_queue.front().key);
        m_queue.pop_front();
    }
}

void MediaPrefetch::pump() {
    if (!m_enabled) return;
    while (m_running == 0 && !m_queue.empty()) {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        // Set before run is called, because a QCoro task starts executing at once and may finish
        // before the call returns.
        m_running = 1;
        fireAndForget(run(std::move(job)), QStringLiteral("MediaPrefetch.run"));
    }
}

QCoro::Task<void> MediaPrefetch::run(Job job) {
    if (m_enabled) {
        try {
            auto fetching = m_cache.getFile(job.api, job.url);
            co_await std::move(fetching);
        } catch (...) {
            // Background warming: a failed download just leaves the next one.
        }
    }
    // The key and the running count are released before the signal, so a slot sees the job as over
    // and may queue another. If that starts a download, the pump below finds m_running at 1 and
    // does nothing.
    m_pending.remove(job.key);
    m_running = std::clamp(m_running - 1, 0, 1);
    emit jobFinished(job.key);
    pump();
}
