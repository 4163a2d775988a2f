#pragma once
// The authenticated media cache. For now only what start-up and the session
// need: readiness before the first frame and the HTTP client it downloads with.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class ApiClient;

class MediaCache {
public:
    static MediaCache& instance();
    // Completes once the cache's index is usable.
    QCoro::Task<void> ensureReady();
    void setApiClient(ApiClient* client);
    ApiClient* apiClient() const;

    // Drops the cached file of a media URL as a message carries it (turned
    // into the client's authenticated URL first). Never fails.
    QCoro::Task<void> evictUrl(ApiClient* client, QString url);
    // Hears every eviction with the authenticated URL; an empty function stops it.
    void setOnEvicted(std::function<void(const QString& url)> listener) {
        m_onEvicted = std::move(listener);
    }

private:
    QPointer<ApiClient> m_api;
    bool m_ready = false;
    std::function<void(const QString&)> m_onEvicted;
};
