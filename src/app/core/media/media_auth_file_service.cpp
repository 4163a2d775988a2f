/*
 * Fetches media over HTTP and decides for each address which Authorization header goes along. get
 * sorts by origin first and by path second; for the server's media files it makes sure of a token,
 * sends, and after a 401 refreshes and sends once more. The client is held through a QPointer and
 * tested after each wait, since it may be destroyed meanwhile.
 */
#include "core/media/media_auth_file_service.h"

#include "core/net/api_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace {

// HTTP header names ignore case, so a caller's "authorization" must be found as well.
bool isAuthorization(const QByteArray& name) {
    return name.compare("authorization", Qt::CaseInsensitive) == 0;
}

MediaHeaders withoutAuthorization(MediaHeaders headers) {
    headers.removeIf([](const auto& it) { return isAuthorization(it.key()); });
    return headers;
}

}  // namespace

MediaAuthFileService::MediaAuthFileService(ClientGetter client, RefreshedHook onRefreshed)
    : m_client(std::move(client)), m_onRefreshed(std::move(onRefreshed)) {}

// Looks at the text alone and not at the host, so get asks this only after isServerOrigin has
// accepted the address.
bool MediaAuthFileService::isQuilloMediaUrl(const QString& url) {
    return url.contains(QLatin1String("/api/media/file/"));
}

QCoro::Task<MediaReply> MediaAuthFileService::get(QString url, MediaHeaders headers) {
    // The client may end while a download waits (the app quits, a new one
    // starts in its place): after each wait it is looked at again, never
    // touched once gone.
    const QPointer<ApiClient> api = m_client ? m_client() : nullptr;
    if (!api || api->baseUrl().isEmpty() || !api->isServerOrigin(QUrl(url))) {
        auto fetching = fetch(std::move(url), withoutAuthorization(std::move(headers)));
        co_return co_await std::move(fetching);
    }
    // Other paths on the server go out with the caller's headers unchanged, its Authorization
    // included.
    if (!isQuilloMediaUrl(url)) {
        auto fetching = fetch(std::move(url), std::move(headers));
        co_return co_await std::move(fetching);
    }
    // The outcome is not used: without a token the request still goes out and the server's answer
    // decides.
    auto ensuring = ensureAccessToken(api);
    co_await std::move(ensuring);
    if (!api) {
        auto fetching = fetch(std::move(url), withoutAuthorization(std::move(headers)));
        co_return co_await std::move(fetching);
    }

    auto first = fetch(url, mergeHeaders(api, headers));
    MediaReply reply = co_await std::move(first);
    if (!api || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 401)
        co_return reply;

    auto refreshing = refreshAccessToken(api);
    const bool refreshed = co_await std::move(refreshing);
    if (!refreshed || !api) co_return reply;  // the 401 stands
    reply.reset();                            // its body is not wanted; dropping the reply ends it
    if (m_onRefreshed) m_onRefreshed();
    // The headers are merged again to pick up the refreshed token. That is why url and headers
    // were not moved into the first try.
    auto retry = fetch(std::move(url), mergeHeaders(api, headers));
    co_return co_await std::move(retry);
}

QCoro::Task<bool> MediaAuthFileService::ensureAccessToken(ApiClient* api) {
    if (api->hasAccessToken()) co_return true;
    if (!api->refreshToken()) co_return false;
    auto refreshing = api->tryRefresh();
    co_return co_await std::move(refreshing) == RefreshOutcome::success;
}

// Unlike ensureAccessToken this ignores a token already held, because the server has just refused
// it.
QCoro::Task<bool> MediaAuthFileService::refreshAccessToken(ApiClient* api) {
    if (!api->refreshToken()) co_return false;
    auto refreshing = api->tryRefresh();
    co_return co_await std::move(refreshing) == RefreshOutcome::success;
}

MediaHeaders MediaAuthFileService::mergeHeaders(ApiClient* api, const MediaHeaders& headers) const {
    MediaHeaders merged = headers;
    const MediaHeaders auth = api->authHeaders();
    // A signed-out client has no headers to add, and then the caller's own Authorization stays.
    if (!auth.isEmpty()) merged = withoutAuthorization(std::move(merged));
    for (auto it = auth.cbegin(); it != auth.cend(); ++it) merged.insert(it.key(), it.value());
    return merged;
}
