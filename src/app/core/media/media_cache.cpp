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
