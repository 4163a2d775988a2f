#include "core/media/media_cache.h"

#include "core/net/api_client.h"

MediaCache& MediaCache::instance() {
    static MediaCache cache;
    return cache;
}

QCoro::Task<void> MediaCache::ensureReady() {
    m_ready = true;
    co_return;
}

void MediaCache::setApiClient(ApiClient* client) {
    m_api = client;
}
ApiClient* MediaCache::apiClient() const {
    return m_api;
}

QCoro::Task<void> MediaCache::evictUrl(ApiClient* client, QString url) {
    if (url.isEmpty()) co_return;
    const QString key = client ? client->mediaUrl(url, true) : url;
    // The cache keeps no files yet; listeners (the storage screen, tests)
    // still hear which entry went.
    if (m_onEvicted) m_onEvicted(key);
}
