#pragma once
// The authenticated media cache. For now only what start-up and the session
// need: readiness before the first frame and the HTTP client it downloads with.

#include <QCoro/QCoroTask>
#include <QPointer>

class ApiClient;

class MediaCache {
public:
    static MediaCache& instance();
    // Completes once the cache's index is usable.
    QCoro::Task<void> ensureReady();
    void setApiClient(ApiClient* client);
    ApiClient* apiClient() const;

private:
    QPointer<ApiClient> m_api;
    bool m_ready = false;
};
