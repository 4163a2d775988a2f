/*
 * Sends HTTP requests to the configured server and hides access token expiry from callers. The
 * verb helpers, translation, transcription and URL signing pass through send(), which picks a
 * transport, sorts a failure and may call tryRefresh() and then itself once more. The refresh
 * bypasses send() and goes straight to the transport, so it cannot start another refresh. Base
 * URL, both tokens and the configure generation are shared by these coroutines and can change at
 * any co_await. configure() has to run before server-relative paths resolve, because the base URL
 * is empty until then.
 */
#include "core/net/api_client.h"

#include "core/base/clock.h"
#include "core/net/http_transport.h"
#include "core/net/upload_sender.h"

#include <QCoro/QCoroSignal>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcApi, "quillo.api")

// The one refresh in the air; every caller that arrives meanwhile waits for `finished`.
class RefreshFlight : public QObject {
    Q_OBJECT
signals:
    void finished(RefreshOutcome outcome);
};

namespace {

// Looked up anywhere in a failed request's path, so an absolute URL matches as well. Failures
// under it start no refresh and no transient notice in send().
const QString kAuthPaths = QStringLiteral("/api/auth/");
const QString kPausedReject = QStringLiteral("pausedReject");
// Marks a replayed request. Its own 401 then starts no second refresh, which bounds the recursion
// in send() to one level.
const QString kRetried = QStringLiteral("retried");

// Data that is not an object, a missing member and a member that is not a string all give an empty
// string, so callers cannot tell these from an empty answer.
QString trimmedMember(const QJsonValue& data, const QString& key) {
    const QJsonValue value = data.toObject().value(key);
    return value.isString() ? value.toString().trimmed() : QString();
}

}  // namespace

// Trimming comes before the empty check, so a variable holding just spaces counts as unset.
QString ApiClient::defaultServerUrl() {
    const QString fromEnvironment = qEnvironmentVariable("QUILLO_SERVER_URL").trimmed();
    return fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultServerUrl) : fromEnvironment;
}

// The base URL stays empty here, and isServerOrigin() answers false until configure() fills it.
// The network manager is a child object and is deleted with the client.
ApiClient::ApiClient(QString serverUrl, QObject* parent)
    : QObject(parent)
    , m_nam(new QNetworkAccessManager(this))
    , m_serverUrl(std::move(serverUrl))
    , m_clock(&Clock::system()) {}

ApiClient::~ApiClient() = default;

void ApiClient::setServerUrl(const QString& serverUrl) {
    m_serverUrl = serverUrl;
    // An empty base URL means configure() has not run yet. Filling it here regardless would make
    // the client look configured.
    if (!m_baseUrl.isEmpty())
        m_baseUrl = QString(m_serverUrl).remove(QRegularExpression(QStringLiteral("/+$")));
}

void ApiClient::configure(std::optional<QString> accessToken, std::optional<QString> refreshToken) {
    // Paths begin with a slash, so a base ending in "//" would otherwise give "///api" in the
    // joined URL.
    m_baseUrl = QString(m_serverUrl).remove(QRegularExpression(QStringLiteral("/+$")));
    m_accessToken = std::move(accessToken);
    m_refreshToken = std::move(refreshToken);
    // A refresh that started under the old number finds the mismatch when its answer arrives and
    // leaves the tokens just stored alone.
    ++m_configureGeneration;
    // Emitted last, since a directly connected slot may read the base URL and tokens at once.
    emit accessTokenChanged();
}

QHash<QByteArray, QByteArray> ApiClient::authHeaders() const {
    if (!m_accessToken) return {};
    return {{QByteArrayLiteral("Authorization"), "Bearer " + m_accessToken->toUtf8()}};
}

QHash<QByteArray, QByteArray> ApiClient::authHeadersFor(const QUrl& url) const {
    return isServerOrigin(url) ? authHeaders() : QHash<QByteArray, QByteArray>{};
}

bool ApiClient::isServerOrigin(const QUrl& url) const {
    return !m_baseUrl.isEmpty() && isSameOrigin(url, QUrl(m_baseUrl));
}

QString ApiClient::mediaUrl(const QString& path, bool withToken) const {
    QString url = path.startsWith(QLatin1String("http")) ? path : m_baseUrl + path;
    if (withToken && m_accessToken && isServerOrigin(QUrl(url))) {
        // A path "/m/1" gets "?token=", while "/m/1?s=2" already has a query and gets "&token=".
        url += url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        url += QStringLiteral("token=") + *m_accessToken;
    }
    return url;
}

QString ApiClient::pathSegment(const QString& value) {
    // Percent-encoding leaves dots as they are, so "." and ".." would survive it and act as
    // directory steps in the path. An empty value would leave an empty segment.
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw std::invalid_argument("Invalid path segment");
    // Separators are encoded too: "a/b?c" becomes "a%2Fb%3Fc" and stays one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl ApiClient::resolve(const QString& path, const QUrlQuery& query) const {
    QUrl url(path.startsWith(QLatin1String("http")) ? path : m_baseUrl + path);
    if (!query.isEmpty()) {
        const QString extra = query.query(QUrl::FullyEncoded);
        const QString existing = url.query(QUrl::FullyEncoded);
        // setQuery() replaces the whole query, so the part already in the path is put back by
        // hand. A path ending in "?a=1" with an extra b=2 gives "a=1&b=2".
        url.setQuery(existing.isEmpty() ? extra : existing + QLatin1Char('&') + extra);
    }
    return url;
}

// Starts from a copy of the defaults, so limits the request leaves unset keep the client's values
// and the defaults themselves do not change.
HttpLimits ApiClient::limitsFor(const ApiRequest& request) const {
    HttpLimits limits = m_limits;
    if (request.connectTimeout) limits.connect = *request.connectTimeout;
    if (request.sendTimeout) limits.send = request.sendTimeout;
    if (request.receiveTimeout) limits.receive = *request.receiveTimeout;
    if (request.sendIdleTimeout) limits.sendIdle = *request.sendIdleTimeout;
    return limits;
}

// The callback is optional, and calling an empty std::function would throw std::bad_function_call
// in the middle of error handling.
void ApiClient::notifyTransient() {
    if (m_onTransientNetworkFailure) m_onTransientNetworkFailure();
}

void ApiClient::notifyAuthInvalid() {
    if (m_onAuthInvalid) m_onAuthInvalid();
}

qint64 ApiClient::nowMs() const {
    return m_clock->now().toMSecsSinceEpoch();
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request) {
    // A paused network refuses locally: nothing is sent and nothing is recorded.
    if (m_isNetworkPaused && m_isNetworkPaused()) {
        request.extras.insert(kPausedReject, true);
        // The path is stored without its query string. This throw lies outside the try block
        // below, so it skips the refresh, the callbacks and the failure sink.
        ApiError error(ApiErrorKind::connectionError, request.method,
                       request.path.section(QLatin1Char('?'), 0, 0), request.extras);
        error.innerError = QStringLiteral("Network paused");
        throw error;
    }
    const QUrl url = resolve(request.path, request.query);
    // The token goes only to the server's own origin, never to an outside host.
    QByteArray authorization;
    if (m_accessToken && isServerOrigin(url)) authorization = "Bearer " + m_accessToken->toUtf8();

    // A catch handler cannot contain co_await, so the error is copied out and the refresh runs
    // after the block. Exceptions of other types pass straight to the caller.
    std::optional<ApiError> failure;
    try {
        // A body file takes the streamed path by itself; a multipart or raw body takes it when
        // streamBody is set too.
        QCoro::Task<ApiResponse> sending =
            (request.streamBody && (request.multipart || request.rawBody)) || request.bodyFile
                ? sendStreamedRequest(request, url, authorization, limitsFor(request))
                : sendHttpRequest(m_nam, request, url, authorization, limitsFor(request));
        ApiResponse response = co_await sending;
        co_return response;
    } catch (const ApiError& error) {
        failure = error;
    }
    const ApiError first = *failure;
    const bool authPath = first.path.contains(kAuthPaths);

    // A 401 from another host (a picture or file host) says nothing about our
    // tokens: no refresh, no replay.
    if (first.statusCode == 401 && !first.extraIsTrue(kRetried) && !authPath && m_refreshToken &&
        isServerOrigin(url)) {
        QCoro::Task<RefreshOutcome> refreshing = tryRefresh();
        const RefreshOutcome outcome = co_await refreshing;
        if (outcome == RefreshOutcome::success) {
            // The replay goes through send() again, which reads the access token afresh and so
            // carries the one the refresh just stored. The pause check applies to it again as
            // well.
            ApiRequest replay = request;
            replay.extras.insert(kRetried, true);
            if (replay.multipart) {
                std::optional<MultipartForm> rebuilt = rebuildUploadFormData(replay);
                if (!rebuilt) {
                    notifyAuthInvalid();
                    throw first;
                }
                replay.multipart = std::move(rebuilt);
            }
            std::optional<ApiResponse> replayed;
            try {
                QCoro::Task<ApiResponse> replaying = send(replay);
                replayed = co_await replaying;
            } catch (const std::exception&) {
                // The caller hears of the first failure; the replay's own is dropped.
            }
            // When the replay failed, nothing is returned here and control falls through to the
            // sink and the rethrow of the first failure.
            if (replayed) co_return *replayed;
        } else if (outcome == RefreshOutcome::invalid) {
            notifyAuthInvalid();
        } else {
            notifyTransient();
        }
    } else if (!authPath && isTransientNetworkError(first)) {
        notifyTransient();
    }
    // A replay's own failure is dropped: the call that replayed it reports
    // the first failure, so one failed request is recorded once.
    if (m_failureSink && !first.extraIsTrue(kPausedReject) && !first.extraIsTrue(kRetried)) {
        try {
            m_failureSink(first);
        } catch (...) {
            // A failing sink never hides the request's own error.
        }
    }
    throw first;
}

// The verb helpers are not coroutines themselves: they hand back the task of send(), so its
// refresh and error rules hold for them unchanged.
QCoro::Task<ApiResponse> ApiClient::get(QString path, QUrlQuery query) {
    ApiRequest request = ApiRequest::make("GET", std::move(path));
    request.query = std::move(query);
    return send(std::move(request));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, QJsonValue body) {
    return send(ApiRequest::make("POST", std::move(path), std::move(body)));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, QJsonValue body) {
    return send(ApiRequest::make("PUT", std::move(path), std::move(body)));
}

QCoro::Task<ApiResponse> ApiClient::patch(QString path, QJsonValue body) {
    return send(ApiRequest::make("PATCH", std::move(path), std::move(body)));
}

QCoro::Task<ApiResponse> ApiClient::del(QString path, QJsonValue body) {
    return send(ApiRequest::make("DELETE", std::move(path), std::move(body)));
}

QCoro::Task<RefreshOutcome> ApiClient::tryRefresh() {
    if (!m_refreshToken) co_return RefreshOutcome::invalid;
    if (m_refreshFlight) {
        // The waiter's own reference keeps the signal's sender alive until it resumes, even though
        // the member is cleared before the signal goes out.
        const std::shared_ptr<RefreshFlight> flight = m_refreshFlight;
        auto finished = qCoro(flight.get(), &RefreshFlight::finished);
        const RefreshOutcome shared = co_await finished;
        co_return shared;
    }
    const auto flight = std::make_shared<RefreshFlight>();
    // Must be set before the attempt starts: a QCoro task runs at once up to its first suspension,
    // and a caller arriving after that has to find the flight.
    m_refreshFlight = flight;
    QCoro::Task<RefreshOutcome> attempting = refreshAttempt();
    const RefreshOutcome outcome = co_await attempting;
    // Cleared before the signal, because a resumed waiter may call tryRefresh() straight away. It
    // would otherwise wait on a flight whose signal has already gone out.
    if (m_refreshFlight == flight) m_refreshFlight.reset();
    emit flight->finished(outcome);
    co_return outcome;
}

QCoro::Task<RefreshOutcome> ApiClient::refreshAttempt() {
    if (!m_refreshToken) co_return RefreshOutcome::invalid;
    QJsonObject body{{QStringLiteral("refreshToken"), *m_refreshToken}};
    for (auto it = m_devicePayload.cbegin(); it != m_devicePayload.cend(); ++it)
        body.insert(it.key(), it.value());
    // Sent bare: no bearer header, no pause check and no refresh of its own.
    ApiRequest request = ApiRequest::make("POST", QStringLiteral("/api/auth/refresh"), body);
    // Fixed limits of 15 s to connect and 30 s to receive, with no send limit. The client's
    // default limits do not apply to a refresh.
    const HttpLimits limits{kConnectLimit, std::nullopt, kReceiveLimit};
    // Taken before the await and compared after it. With 3 noted here, a configure() or
    // dropRefreshInFlight() in between makes it 4, and the answer is dropped.
    const quint64 generation = m_configureGeneration;
    try {
        QCoro::Task<ApiResponse> sending =
            sendHttpRequest(m_nam, request, resolve(request.path, {}), QByteArray(), limits);
        const ApiResponse response = co_await sending;
        const QJsonObject answer = response.data.toObject();
        const QJsonValue access = answer.value(QStringLiteral("accessToken"));
        if (generation != m_configureGeneration) {
            // Signed out or in again meanwhile: this answer belongs to tokens
            // that are gone and must not bring them back.
            qCInfo(lcApi) << "token refresh answer dropped: the client was configured meanwhile";
            co_return RefreshOutcome::transient;
        }
        if (!access.isString()) {
            qCWarning(lcApi) << "refresh answer without an access token";
            co_return RefreshOutcome::transient;
        }
        const QJsonValue refresh = answer.value(QStringLiteral("refreshToken"));
        const QJsonValue sessionId = answer.value(QStringLiteral("sessionId"));
        m_accessToken = access.toString();
        // A missing or empty refresh token in the answer keeps the current one, so a server that
        // does not rotate it leaves the session able to refresh again.
        if (refresh.isString() && !refresh.toString().isEmpty())
            m_refreshToken = refresh.toString();
        emit accessTokenChanged();
        if (m_onTokensRefreshed) {
            std::optional<QString> session;
            if (sessionId.isString()) session = sessionId.toString();
            QCoro::Task<void> callback =
                m_onTokensRefreshed(*m_accessToken, m_refreshToken, session);
            // Awaited before the outcome is returned, so neither the replay nor the other waiters
            // continue until the session's callback has finished with the new tokens.
            co_await callback;
        }
        co_return RefreshOutcome::success;
    } catch (const ApiError& error) {
        // An error without a status, such as a failed connection, counts as 0 and so ends as
        // transient. A 500 does too; 401 and 403 mean the token was refused.
        const int status = error.statusCode.value_or(0);
        qCInfo(lcApi) << "token refresh failed:" << apiErrorKindName(error.kind) << status;
        if (status != 401 && status != 403) co_return RefreshOutcome::transient;
        // A refusal of tokens that are gone by now says nothing of the current ones.
        if (generation == m_configureGeneration) emit refreshRejected();
        co_return RefreshOutcome::invalid;
    } catch (const std::exception& error) {
        qCWarning(lcApi) << "token refresh failed:" << error.what();
        co_return RefreshOutcome::transient;
    }
}

std::optional<MultipartForm> ApiClient::rebuildUploadFormData(const ApiRequest& request) {
    const QVariant pathValue = request.extras.value(QStringLiteral("uploadFilePath"));
    // A missing extra has no string type and ends here as well, so an upload can be replayed only
    // if its sender recorded the file path.
    if (pathValue.typeId() != QMetaType::QString) return std::nullopt;
    const QString filePath = pathValue.toString();
    if (filePath.isEmpty()) return std::nullopt;
    const QFileInfo info(filePath);
    // An empty file is refused like a missing one, and a folder fails isFile().
    if (!info.isFile() || info.size() == 0) return std::nullopt;

    const QVariant nameValue = request.extras.value(QStringLiteral("uploadFileName"));
    QString fileName =
        nameValue.typeId() == QMetaType::QString ? nameValue.toString().trimmed() : QString();
    // Only the file's own name goes to the server, never the folders above it,
    // whichever separator the path uses.
    if (fileName.isEmpty()) fileName = uploadFileBaseName(filePath);

    // Keep what the first form carried besides the file: its text fields and
    // the file's content type.
    MultipartForm form;
    MultipartForm::FilePart part{QStringLiteral("file"), filePath, fileName};
    if (request.multipart) {
        form.fields = request.multipart->fields;
        for (const auto& original : request.multipart->files) {
            // If several parts are named "file", the content type of the last one wins.
            if (original.name == QLatin1String("file")) part.contentType = original.contentType;
        }
    }
    form.files.append(part);
    return form;
}

QCoro::Task<QString> ApiClient::signedMediaUrl(QString path) {
    const QString absolute = path.startsWith(QLatin1String("http")) ? path : m_baseUrl + path;
    // The cache key leaves out the query, so "/m/1" and "/m/1?s=2" share one entry.
    const QString key = absolute.section(QLatin1Char('?'), 0, 0);
    const auto cached = m_signedUrls.constFind(key);
    if (cached != m_signedUrls.cend() && cached->expiresAtMs > nowMs()) co_return cached->url;

    QString signedUrl;
    QJsonObject body;
    body.insert(QStringLiteral("path"), path);
    try {
        QCoro::Task<ApiResponse> signing = post(QStringLiteral("/api/media/sign"), body);
        const ApiResponse response = co_await signing;
        const QJsonValue url = response.data.toObject().value(QStringLiteral("url"));
        if (url.isString()) signedUrl = url.toString();
    } catch (const std::exception&) {
        signedUrl.clear();
    }
    // The fallback is not cached, so the next call asks the server for a signature again.
    if (signedUrl.isEmpty()) co_return mediaUrl(path, true);

    if (!signedUrl.startsWith(QLatin1String("http"))) signedUrl = m_baseUrl + signedUrl;
    bool ok = false;
    const qint64 exp =
        QUrlQuery(QUrl(signedUrl)).queryItemValue(QStringLiteral("exp")).toLongLong(&ok);
    // The exp value is in seconds and the cache in milliseconds: exp=1000 gives 1000000 - 30000 =
    // 970000, so an entry lapses 30 s before its URL does. Without a readable exp the entry lives
    // 240 s from now.
    const qint64 expiresAtMs =
        ok ? exp * 1000 - std::chrono::milliseconds(kSignedUrlMargin).count()
           : nowMs() + std::chrono::milliseconds(kSignedUrlFallbackLife).count();
    m_signedUrls.insert(key, SignedUrl{signedUrl, expiresAtMs});
    co_return signedUrl;
}

QCoro::Task<QString> ApiClient::translateMessage(QString conversationId, QString messageId,
                                                 QString targetLocale,
                                                 std::chrono::milliseconds receiveLimit) {
    // Both ids go into one arg() call on purpose. Chained calls would search the first id again,
    // and an encoded slash in it, "%2F", would be taken for the placeholder %2. A refused id
    // throws before anything is sent, and the caller gets it on awaiting the task.
    ApiRequest request =
        ApiRequest::make("POST",
                         QStringLiteral("/api/conversations/%1/messages/%2/translate")
                             .arg(pathSegment(conversationId), pathSegment(messageId)),
                         QJsonObject{{QStringLiteral("targetLocale"), targetLocale}});
    request.receiveTimeout = receiveLimit;
    QCoro::Task<ApiResponse> sending = send(std::move(request));
    const ApiResponse response = co_await sending;
    co_return trimmedMember(response.data, QStringLiteral("translation"));
}

QCoro::Task<QString> ApiClient::transcribeMessage(QString conversationId, QString messageId,
                                                  std::chrono::milliseconds receiveLimit) {
    ApiRequest request =
        ApiRequest::make("POST", QStringLiteral("/api/conversations/%1/messages/%2/transcribe")
                                     .arg(pathSegment(conversationId), pathSegment(messageId)));
    request.receiveTimeout = receiveLimit;
    QCoro::Task<ApiResponse> sending = send(std::move(request));
    const ApiResponse response = co_await sending;
    co_return trimmedMember(response.data, QStringLiteral("transcript"));
}

#include "api_client.moc"

// Built with the default server URL and without tokens, so whoever first takes the client from the
// container still has to call configure().
const Provider<ApiClient> apiProvider{
    [](ProviderContainer&) { return std::make_unique<ApiClient>(); }};
