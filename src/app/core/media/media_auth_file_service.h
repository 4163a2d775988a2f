#pragma once
// The media cache's HTTP file service: the server's own media files get the
// signed-in user's bearer token, and one shared token refresh and one retry
// after a 401. Any other host gets the caller's headers without an
// Authorization header, whoever asked: the token never leaves the server.

#include "core/media/media_file_service.h"

#include <functional>

class ApiClient;

class MediaAuthFileService : public HttpMediaFileService {
public:
    using ClientGetter = std::function<ApiClient*()>;
    // Called after a refresh started here succeeded.
    using RefreshedHook = std::function<void()>;

    explicit MediaAuthFileService(ClientGetter client, RefreshedHook onRefreshed = {});

    QCoro::Task<MediaReply> get(QString url, MediaHeaders headers) override;

    static bool isQuilloMediaUrl(const QString& url);

    static constexpr int kConcurrentFetches = 10;

private:
    static QCoro::Task<bool> ensureAccessToken(ApiClient* api);
    static QCoro::Task<bool> refreshAccessToken(ApiClient* api);
    MediaHeaders mergeHeaders(ApiClient* api, const MediaHeaders& headers) const;

    ClientGetter m_client;
    RefreshedHook m_onRefreshed;
};
