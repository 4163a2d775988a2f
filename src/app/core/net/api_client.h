#pragma once
// The client's one HTTP client for the product's server: base URL, bearer
// token, single-flight token refresh with one replay, local refusal while the
// network is paused, media URLs (plain, with token, signed).

#include "core/base/providers.h"
#include "core/net/api_errors.h"
#include "core/net/api_request.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class QNetworkAccessManager;
class RefreshFlight;

class ApiClient : public QObject {
    Q_OBJECT
public:
    // The product server when nothing else is configured.
    static constexpr const char* kDefaultServerUrl = "https://quillo.home.arpa";
    static constexpr std::chrono::milliseconds kConnectLimit{15000};
    static constexpr std::chrono::milliseconds kReceiveLimit{30000};
    static constexpr std::chrono::milliseconds kSlowReceiveLimit{150000};  // translate, transcribe
    static constexpr std::chrono::seconds kSignedUrlFallbackLife{240};
    static constexpr std::chrono::seconds kSignedUrlMargin{30};

    // QUILLO_SERVER_URL when set (the dev server, a test deployment), else kDefaultServerUrl.
    static QString defaultServerUrl();

    // `serverUrl` is the server this client talks to once configured.
    explicit ApiClient(QString serverUrl = defaultServerUrl(), QObject* parent = nullptr);
    ~ApiClient() override;

    // The server used by the next configure(); changing it also moves a configured client.
    void setServerUrl(const QString& serverUrl);
    QString serverUrl() const { return m_serverUrl; }

    // Takes the server URL (trailing slashes removed) as base URL and stores both tokens.
    void configure(std::optional<QString> accessToken, std::optional<QString> refreshToken);

    QString baseUrl() const { return m_baseUrl; }
    std::optional<QString> accessToken() const { return m_accessToken; }
    std::optional<QString> refreshToken() const { return m_refreshToken; }
    bool hasAccessToken() const { return m_accessToken.has_value(); }

    // Default limits of every request; a request's own limits replace them.
    HttpLimits defaultLimits() const { return m_limits; }
    void setDefaultLimits(HttpLimits limits) { m_limits = limits; }

    // Callbacks set by the session.
    void setIsNetworkPaused(std::function<bool()> callback) {
        m_isNetworkPaused = std::move(callback);
    }
    void setOnTransientNetworkFailure(std::function<void()> callback) {
        m_onTransientNetworkFailure = std::move(callback);
    }
    using TokensRefreshed =
        std::function<QCoro::Task<void>(QString accessToken, std::optional<QString> refreshToken,
                                        std::optional<QString> sessionId)>;
    void setOnTokensRefreshed(TokensRefreshed callback) {
        m_onTokensRefreshed = std::move(callback);
    }
    void setOnAuthInvalid(std::function<void()> callback) { m_onAuthInvalid = std::move(callback); }
    // Hears every failure passed on to a caller except local refusals while
    // paused; the root hands it to the device issue log.
    void setFailureSink(std::function<void(const ApiError&)> sink) {
        m_failureSink = std::move(sink);
    }

    // The wall clock that signed URL expiry is measured on.
    void setClock(Clock* clock) { m_clock = clock; }

    // {platform, deviceLabel, clientLabel}, carried by every refresh request.
    void setDeviceInfo(QMap<QString, QString> payload) { m_devicePayload = std::move(payload); }

    // {"Authorization": "Bearer <token>"} or empty without a token.
    QHash<QByteArray, QByteArray> authHeaders() const;
    // authHeaders() for a URL of the server's own origin, empty for any other URL.
    QHash<QByteArray, QByteArray> authHeadersFor(const QUrl& url) const;
    // True when `url` has the scheme, host and port of the base URL.
    bool isServerOrigin(const QUrl& url) const;

    // `path` itself when it begins with "http", else the base URL followed by it.
    // With `withToken`, "token=<access token>" is appended, but only to URLs of
    // the server's own origin.
    QString mediaUrl(const QString& path, bool withToken = false) const;

    // A short-lived signed URL for a media path, cached until shortly before it
    // expires. Never fails: falls back to mediaUrl(path, true).
    QCoro::Task<QString> signedMediaUrl(QString path);

    // Sends a request with the client's conventions (pause check, bearer for the
    // server's own origin, refresh and one replay after a 401). Failures throw ApiError.
    QCoro::Task<ApiResponse> send(ApiRequest request);
    QCoro::Task<ApiResponse> get(QString path, QUrlQuery query = {});
    QCoro::Task<ApiResponse> post(QString path, QJsonValue body = QJsonValue::Undefined);
    QCoro::Task<ApiResponse> put(QString path, QJsonValue body = QJsonValue::Undefined);
    QCoro::Task<ApiResponse> patch(QString path, QJsonValue body = QJsonValue::Undefined);
    QCoro::Task<ApiResponse> del(QString path, QJsonValue body = QJsonValue::Undefined);

    // The single-flight token refresh; concurrent callers share one outcome.
    QCoro::Task<RefreshOutcome> tryRefresh();
    // A refresh answer still in the air when this is called is dropped
    // (outcome transient): the tokens it would bring belong to a session that
    // has ended. Sign-out calls it before its own clean-up runs.
    void dropRefreshInFlight() { ++m_configureGeneration; }

    // Both wait `receiveLimit` for the answer: a slow service answers late.
    QCoro::Task<QString> translateMessage(
        QString conversationId, QString messageId, QString targetLocale,
        std::chrono::milliseconds receiveLimit = kSlowReceiveLimit);
    QCoro::Task<QString> transcribeMessage(
        QString conversationId, QString messageId,
        std::chrono::milliseconds receiveLimit = kSlowReceiveLimit);

    // A fresh multipart body for replaying an upload, from the request's
    // "uploadFilePath" and "uploadFileName" extras; nullopt when the file is gone.
    static std::optional<MultipartForm> rebuildUploadFormData(const ApiRequest& request);

    // One path segment from outside input (an id), percent-encoded so it cannot
    // change the request's path or query. Throws std::invalid_argument for "",
    // "." and "..".
    static QString pathSegment(const QString& value);

    QNetworkAccessManager* networkAccessManager() const { return m_nam; }

signals:
    // The access token changed: a refresh succeeded or configure() ran.
    // Holders of pictures that failed with the old token ask again.
    void accessTokenChanged();
    // The server refused the refresh token itself (401 or 403): the session
    // it belongs to has ended and only a new sign-in brings one back.
    void refreshRejected();

private:
    QUrl resolve(const QString& path, const QUrlQuery& query) const;
    HttpLimits limitsFor(const ApiRequest& request) const;
    QCoro::Task<RefreshOutcome> refreshAttempt();
    void notifyTransient();
    void notifyAuthInvalid();
    qint64 nowMs() const;

    struct SignedUrl {
        QString url;
        qint64 expiresAtMs = 0;
    };

    QNetworkAccessManager* m_nam;
    QString m_serverUrl;
    QString m_baseUrl;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    HttpLimits m_limits;
    std::function<bool()> m_isNetworkPaused;
    std::function<void()> m_onTransientNetworkFailure;
    TokensRefreshed m_onTokensRefreshed;
    std::function<void()> m_onAuthInvalid;
    std::function<void(const ApiError&)> m_failureSink;
    Clock* m_clock;
    std::shared_ptr<RefreshFlight> m_refreshFlight;
    quint64 m_configureGeneration = 0;
    QMap<QString, QString> m_devicePayload;
    QHash<QString, SignedUrl> m_signedUrls;
};

// The one HTTP client of the process.
extern const Provider<ApiClient> apiProvider;
