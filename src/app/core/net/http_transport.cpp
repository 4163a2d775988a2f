/*
 * Sends one request through a QNetworkAccessManager and ends in either an ApiResponse for a 2xx
 * status or a thrown ApiError. sendHttpRequest prepares the headers and one form of body, attaches
 * a ReplyGuard to the reply and then suspends until the reply finishes. The guard follows the
 * reply's signals, enforces the time limits, cancellation and the redirect rule, and notes why it
 * aborted. On resuming, that reason is read first, then the HTTP status, then Qt's network error,
 * because an abort by the guard would otherwise look like any other network failure.
 */
#include "core/net/http_transport.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcHttp, "quillo.http")

namespace {

// Why the guard ended a reply. Qt reports abort() with the same error code whatever led to it, so
// the reason has to be kept apart from the reply; None means the reply ended by itself.
enum class Abort {
    None,
    Cancel,
    ConnectTimeout,
    SendTimeout,
    SendStalled,
    ReceiveTimeout,
    ForeignRedirect
};

// Watches one reply through its phases and enforces the limit of each.
//
// Connecting lasts until the connection shows: TLS done, body bytes written,
// the request sent or the answer starting. Qt gives no such sign for a request
// without a body on a plain or reused connection, so for those the receive
// limit runs from the start, and the connect limit only counts when Qt opened
// a new socket for the request and it never showed life.
//
// Sending (requests with a body) lasts until the last body byte is written or
// the answer starts. Its total has a limit only when one is given, but it may
// never go the idle limit without a byte going out: a peer that stops reading
// would otherwise hold the request for ever. Qt says "request sent" as soon
// as the headers leave, so that sign does not end the sending of a body.
// Receiving runs from then to the answer being complete; its limit restarts
// whenever answer bytes arrive.
class ReplyGuard : public QObject {
public:
    // Must run before control returns to the event loop, or early signals of the reply would be
    // missed. The progress callbacks are copied into the lambdas, and using this as the context
    // object drops the connections when the guard is destroyed.
    ReplyGuard(QNetworkReply* reply, const ApiRequest& request, bool hasBody, HttpLimits limits,
               QUrl origin, bool sendsAuthorization)
        : m_reply(reply), m_limits(limits), m_origin(std::move(origin)), m_hasBody(hasBody) {
        m_connectTimer.setSingleShot(true);
        m_phaseTimer.setSingleShot(true);
        m_idleTimer.setSingleShot(true);
        connect(&m_connectTimer, &QTimer::timeout, this, [this] { onConnectLimit(); });
        connect(&m_phaseTimer, &QTimer::timeout, this, [this] { onPhaseLimit(); });
        connect(&m_idleTimer, &QTimer::timeout, this, [this] {
            if (m_phase == Phase::Sending) abortWith(Abort::SendStalled);
        });
        connect(reply, &QNetworkReply::socketStartedConnecting, this,
                [this] { m_newSocket = true; });
        connect(reply, &QNetworkReply::encrypted, this, [this] { connected(); });
        connect(reply, &QNetworkReply::uploadProgress, this,
                [this, onSend = request.onSendProgress](qint64 sent, qint64 total) {
                    // Runs before the phase is tested, because it moves Connecting to Sending and
                    // this same signal must then be judged as part of sending.
                    if (sent > 0) connected();
                    if (m_phase == Phase::Sending) {
                        // Qt gives a total of -1 when the size is unknown, so only a positive
                        // total can prove the body complete. With a total of 1000, a report of 400
                        // restarts the idle limit and one of 1000 starts receiving. A repeated 400
                        // restarts nothing, as no new byte left.
                        if (total > 0 && sent >= total)
                            receiving();
                        else if (sent > m_sent)
                            m_idleTimer.start(m_limits.sendIdle);
                    }
                    m_sent = std::max(m_sent, sent);
                    if (onSend) onSend(sent, total);
                });
        // A bodiless request is in Receiving from the start, so here the call only marks the
        // connection as live, which restarts the receive limit the first time.
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            if (!m_hasBody) receiving();
        });
        // Headers may arrive before the body has all gone out, for instance when the server turns
        // an upload down early; that ends the sending limits.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { receiving(); });
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this, onReceive = request.onReceiveProgress](qint64 received, qint64 total) {
                    // Only growth counts as life, so a repeated report cannot prolong the wait.
                    // receiving() does nothing once the phase is reached, which is why the timer
                    // is restarted separately.
                    if (received > m_received) {
                        m_received = received;
                        receiving();
                        // The receive limit bounds silence, not the whole answer:
                        // a long download that keeps flowing must complete.
                        m_phaseTimer.start(m_limits.receive);
                    }
                    if (onReceive) onReceive(received, total);
                });
        connect(reply, &QNetworkReply::redirected, this,
                [this, sendsAuthorization](const QUrl& to) {
                    // Under the user-verified policy Qt waits for redirectAllowed before it
                    // follows. A request with an authorization value may only go where the first
                    // URL's origin matches, so its token does not reach another host; a step from
                    // https to http on the same host is refused too. Requests without one may go
                    // anywhere.
                    if (!sendsAuthorization || isSameOrigin(to, m_origin)) {
                        emit m_reply->redirectAllowed();
                    } else {
                        qCInfo(lcHttp) << "refused a redirect to another origin" << to.host();
                        abortWith(Abort::ForeignRedirect);
                    }
                });
        // Stopped here so that no limit fires between the end of the reply and the destruction of
        // the guard.
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_connectTimer.stop();
            m_phaseTimer.stop();
            m_idleTimer.stop();
        });
        if (request.cancelToken) {
            connect(request.cancelToken.get(), &ApiCancelToken::cancelled, this,
                    [this] { abortWith(Abort::Cancel); });
        }
        // Without a body both timers run together: with the default limits, 15 seconds for
        // connecting and 30 seconds for receiving. The receive timer starts afresh if the
        // connection shows life.
        m_connectTimer.start(m_limits.connect);
        if (!m_hasBody) {
            m_phase = Phase::Receiving;
            m_phaseTimer.start(m_limits.receive);
        }
    }

    Abort reason() const { return m_reason; }

private:
    enum class Phase { Connecting, Sending, Receiving };

    // Acts on the first sign of life only, since several signals can report it. From Connecting it
    // enters Sending and starts the idle limit, plus the total limit if one is given.
    void connected() {
        if (m_connected) return;
        m_connected = true;
        m_connectTimer.stop();
        if (m_phase == Phase::Connecting) {
            m_phase = Phase::Sending;
            if (m_limits.send) m_phaseTimer.start(*m_limits.send);
            m_idleTimer.start(m_limits.sendIdle);
        } else if (m_phase == Phase::Receiving) {
            m_phaseTimer.start(m_limits.receive);  // the handshake does not count
        }
    }
    // connected() comes first to stop the connect timer. If the answer is the first sign of life,
    // that call passes briefly through Sending; the lines below then end the idle limit and reuse
    // the phase timer for receiving.
    void receiving() {
        connected();
        if (m_phase == Phase::Receiving) return;
        m_phase = Phase::Receiving;
        m_idleTimer.stop();
        m_phaseTimer.start(m_limits.receive);
    }
    void onConnectLimit() {
        if (m_connected) return;
        if (m_hasBody || m_newSocket) abortWith(Abort::ConnectTimeout);
    }
    // One timer serves both the total send limit and the receive limit, so the phase tells which
    // of them ran out.
    void onPhaseLimit() {
        if (m_phase == Phase::Sending) return abortWith(Abort::SendTimeout);
        if (m_phase == Phase::Receiving) return abortWith(Abort::ReceiveTimeout);
    }
    void abortWith(Abort reason) {
        // The first reason wins, and a reply that has already finished keeps its result, so a late
        // cancel does not turn a complete answer into an error.
        if (m_reason != Abort::None || !m_reply || m_reply->isFinished()) return;
        // Set before abort(), because abort() emits finished and the waiting coroutine reads the
        // reason afterwards.
        m_reason = reason;
        m_connectTimer.stop();
        m_phaseTimer.stop();
        m_idleTimer.stop();
        m_reply->abort();
    }

    // Becomes null if the reply is deleted first, which abortWith checks.
    QPointer<QNetworkReply> m_reply;
    HttpLimits m_limits;
    QUrl m_origin;
    bool m_hasBody;
    QTimer m_connectTimer;
    QTimer m_phaseTimer;
    QTimer m_idleTimer;  // bytes of the body must keep leaving
    qint64 m_sent = 0;
    Phase m_phase = Phase::Connecting;
    bool m_connected = false;
    bool m_newSocket = false;
    qint64 m_received = 0;
    Abort m_reason = Abort::None;
};

QByteArray jsonBytes(const QJsonValue& value) {
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A bare scalar: write it inside an array and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // QJsonDocument holds only an object or an array at the top, hence the wrapping. The string hi
    // becomes ["hi"], six characters, and dropping the first and last leaves "hi" with its quotes.
    return wrapped.mid(1, wrapped.size() - 2);
}

QString networkErrorName(QNetworkReply::NetworkError error) {
    const QMetaEnum meta = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    const char* key = meta.valueToKey(error);
    // A code without an enumerator has no key, so its number is given instead.
    return key ? QString::fromLatin1(key) : QString::number(int(error));
}

// With a status present, anything but a network-layer or proxy failure only
// reflects the status (Qt reports a 400 as a protocol error, for one).
bool isHttpAnswer(QNetworkReply::NetworkError error) {
    // Zero is no error, and content errors start at 201: a 404 is reported as
    // ContentNotFoundError, 203, and passes. A connection closed halfway through a 200 answer has
    // code 2 and fails, so a truncated body is not returned as a success.
    const int code = int(error);
    return code == 0 || code >= 201;
}

ApiErrorKind transportKind(QNetworkReply::NetworkError error) {
    if (error == QNetworkReply::TimeoutError) return ApiErrorKind::receiveTimeout;
    // Codes from 301 up are Qt's protocol and server errors. Lower ones, such as 3 for a host not
    // found, become connectionError, which isTransientNetworkError accepts.
    if (int(error) >= 301) return ApiErrorKind::unknown;
    return ApiErrorKind::connectionError;
}

}  // namespace

// Same scheme, host and port, with a missing port read as the scheme's default: https without a
// port equals https on 443. An invalid URL or one without a host matches nothing, not even itself.
bool isSameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    const QString scheme = a.scheme().toLower();
    if (scheme != b.scheme().toLower()) return false;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort);
}

QByteArray quotedHeaderValue(const QString& value) {
    QByteArray out = value.toUtf8();
    // A quote would end the quoted value and a line break would end the header line, so a name
    // could otherwise add header text of its own. The name a"b.txt goes out as a%22b.txt.
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

// Returns a form the caller owns, or null when a file cannot be opened; the unique_ptr then frees
// the form together with the files already attached to it.
QHttpMultiPart* buildMultipart(const MultipartForm& form) {
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto& field : form.fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + quotedHeaderValue(field.name) + '"');
        part.setBody(field.value.toUtf8());
        multipart->append(part);
    }
    for (const auto& file : form.files) {
        auto device = std::make_unique<QFile>(file.filePath);
        if (!device->open(QIODevice::ReadOnly)) return nullptr;
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + quotedHeaderValue(file.name) +
                           "\"; filename=\"" + quotedHeaderValue(file.fileName) + '"');
        part.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType.toUtf8());
        // The part only borrows the device and reads it during sending, so the file must live as
        // long as the form. Making it a child of the form ensures that.
        part.setBodyDevice(device.get());
        device.release()->setParent(multipart.get());
        multipart->append(part);
    }
    return multipart.release();
}

QJsonValue decodeResponseBody(const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty()) return QJsonValue(QJsonValue::Null);
    QJsonParseError error{};
    // The brackets let a bare scalar such as 5 parse as well. They would also turn the invalid
    // body 1,2 into a valid array of two, which the size test below rejects, so that body comes
    // back as plain text, as an HTML page does.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]", &error);
    if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1)
        return doc.array().at(0);
    return QString::fromUtf8(bytes);
}

// The arguments are taken by value because they are used again after the suspension, when the
// caller's own objects may be gone. Only nam is borrowed.
QCoro::Task<ApiResponse> sendHttpRequest(QNetworkAccessManager* nam, ApiRequest request, QUrl url,
                                         QByteArray authorization, HttpLimits limits) {
    // The query is cut off, so "/api/items?q=x" is reported in errors as "/api/items".
    const QString path = request.path.section(QLatin1Char('?'), 0, 0);
    auto fail = [&](ApiErrorKind kind, QString message, QString inner) {
        ApiError error(kind, request.method, path, request.extras);
        error.message = std::move(message);
        error.innerError = std::move(inner);
        return error;
    };
    // A token emits cancelled() only once, so a guard connected after that would never hear of it;
    // this check catches tokens cancelled earlier.
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw fail(ApiErrorKind::cancel, QStringLiteral("The request was cancelled"), {});

    QNetworkRequest netRequest(url);
    // HTTP/1.1 only: the phase signals the guard reads are those of its handler.
    netRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Leaves each redirect to the guard, which allows or refuses it.
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                            QNetworkRequest::UserVerifiedRedirectPolicy);
    netRequest.setMaximumRedirectsAllowed(5);
    for (const auto& [name, value] : std::as_const(request.headers))
        netRequest.setRawHeader(name, value);
    // Set after the caller's headers, so it replaces an Authorization header given among them.
    if (!authorization.isEmpty()) netRequest.setRawHeader("Authorization", authorization);

    QNetworkReply* rawReply = nullptr;
    bool hasBody = true;
    // The first body that is set wins, in the order multipart, raw bytes, JSON.
    if (request.multipart) {
        QHttpMultiPart* multipart = buildMultipart(*request.multipart);
        if (!multipart) {
            throw fail(ApiErrorKind::unknown, QStringLiteral("The upload file cannot be read"),
                       QStringLiteral("File not readable"));
        }
        rawReply = nam->sendCustomRequest(netRequest, request.method, multipart);
        // Qt reads the form while sending and does not take ownership, so it is tied to the reply
        // and deleted with it.
        multipart->setParent(rawReply);
    } else if (request.rawBody) {
        rawReply = nam->sendCustomRequest(netRequest, request.method, *request.rawBody);
    } else if (!request.body.isUndefined()) {
        // Replaces a content type from the caller's headers, while a raw body keeps the caller's.
        netRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                             QByteArrayLiteral("application/json"));
        rawReply = nam->sendCustomRequest(netRequest, request.method, jsonBytes(request.body));
    } else {
        hasBody = false;
        rawReply = nam->sendCustomRequest(netRequest, request.method, QByteArray());
    }
    // Deletion is deferred because the coroutine may resume from within one of the reply's own
    // signals. Declared before the guard, so the guard is destroyed first.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        rawReply, [](QNetworkReply* r) { r->deleteLater(); });
    ReplyGuard guard(rawReply, request, hasBody, limits, url, !authorization.isEmpty());

    // Also resumes after an abort, since that finishes the reply too.
    co_await rawReply;

    const QVariant statusAttribute = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError netError = rawReply->error();
    switch (guard.reason()) {
        case Abort::Cancel:
            throw fail(ApiErrorKind::cancel, QStringLiteral("The request was cancelled"), {});
        case Abort::ConnectTimeout:
            throw fail(
                ApiErrorKind::connectionTimeout,
                QStringLiteral("The connection took longer than %1 ms").arg(limits.connect.count()),
                QStringLiteral("Connection timed out"));
        case Abort::SendTimeout:
            throw fail(ApiErrorKind::sendTimeout,
                       QStringLiteral("Sending took longer than %1 ms")
                           .arg(limits.send.value_or(std::chrono::milliseconds{0}).count()),
                       {});
        // Shares its kind with the total send limit, so callers treat both alike; only the message
        // tells them apart.
        case Abort::SendStalled:
            throw fail(ApiErrorKind::sendTimeout,
                       QStringLiteral("Sending stalled: no bytes went out for %1 ms")
                           .arg(limits.sendIdle.count()),
                       {});
        case Abort::ReceiveTimeout:
            throw fail(
                ApiErrorKind::receiveTimeout,
                QStringLiteral("Receiving took longer than %1 ms").arg(limits.receive.count()), {});
        case Abort::ForeignRedirect: {
            ApiError error = fail(ApiErrorKind::badResponse,
                                  QStringLiteral("Refused a redirect to another origin"), {});
            // Setting a status, even 0, makes hasResponse() true. The user then reads that the
            // action could not be completed, and a 302 does not count as transient for an upload.
            error.statusCode = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
            throw error;
        }
        case Abort::None:
            break;
    }

    if (statusAttribute.isValid() && isHttpAnswer(netError)) {
        ApiResponse response;
        response.statusCode = statusAttribute.toInt();
        response.bytes = rawReply->readAll();
        response.headers = rawReply->rawHeaderPairs();
        response.url = rawReply->url();
        // For a Bytes request data stays null and only bytes is filled.
        if (request.responseType == ApiResponseType::Json)
            response.data = decodeResponseBody(response.bytes);
        // Any other status throws, including a 304 or a redirect that was not followed.
        if (response.statusCode >= 200 && response.statusCode < 300) co_return response;
        ApiError error =
            fail(ApiErrorKind::badResponse,
                 QStringLiteral("The server answered with status %1").arg(response.statusCode), {});
        error.statusCode = response.statusCode;
        // Decoded whatever the response type, so a failed download can still show the server's
        // "error" text.
        error.responseData = decodeResponseBody(response.bytes);
        throw error;
    }
    // Reached without a status, or when the connection broke during the answer. An unknown host
    // gives connectionError with HostNotFoundError as the inner error.
    throw fail(transportKind(netError), rawReply->errorString(), networkErrorName(netError));
}
