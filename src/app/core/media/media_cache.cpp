#include "core/media/media_cache.h"

#include "core/net/api_client.h"

MediaCache& MediaCache::instance() {
    static MediaCache cache;
    return cache;
}

QCoro::Task<void> MediaCache::ensureReady() {
    ready_ = true;
    co_return;
}

void MediaCache::setApiClient(ApiClient* client) {
    api_ = client;
}
ApiClient* MediaCache::apiClient() const {
    return api_;
}
