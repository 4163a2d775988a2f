#pragma once
// Failures of the HTTP client and the one-line texts the user sees for them.

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

// How a request through the HTTP client failed. The names (apiErrorKindName)
// appear in log lines and in the device issue log.
enum class ApiErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badResponse,
    cancel,
    connectionError,
    unknown,
};

QString apiErrorKindName(ApiErrorKind kind);

// The failure of one request. It never holds the request's headers, so it can
// be logged and recorded without leaking the bearer token.
class ApiError : public std::exception {
public:
    ApiError() = default;
    ApiError(ApiErrorKind kind, QByteArray method, QString path, QVariantMap extras);

    ApiErrorKind kind = ApiErrorKind::unknown;
    QByteArray method;
    QString path;                   // the path the caller asked for, without its query
    QVariantMap extras;             // "pausedReject", "retried", "uploadFilePath", ...
    std::optional<int> statusCode;  // set when the server answered
    QJsonValue responseData;        // the decoded answer body (undefined without one)
    QString innerError;             // the cause below this error, e.g. "Network paused"
    QString message;                // the transport's description, may be empty

    bool hasResponse() const { return statusCode.has_value(); }
    bool extraIsTrue(const QString& key) const { return extras.value(key).toBool(); }
    // The server's "error" member when the answer body is an object holding a string there.
    std::optional<QString> serverErrorText() const;
    // "ApiError [<kind>]: <message>" with the inner error on a second line.
    QString toString() const;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// A wait of the asynchronous runtime that ran out (e.g. a socket acknowledgement).
class TimeLimitError : public std::runtime_error {
public:
    explicit TimeLimitError(const QString& what = QStringLiteral("Time limit exceeded"))
        : std::runtime_error(what.toStdString()) {}
};

// A failure of an operating-system socket outside the HTTP client.
class OsSocketError : public std::runtime_error {
public:
    explicit OsSocketError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A file that held fewer bytes than a request announced: it shrank while an
// upload read it. Final: the same request can only fail the same way.
class ShortFileReadError : public std::runtime_error {
public:
    ShortFileReadError(qint64 expected, qint64 got);
    qint64 expected = 0;
    qint64 got = 0;
};

// Outcome of a token refresh.
enum class RefreshOutcome { success, invalid, transient };

// "RefreshOutcome.success", "RefreshOutcome.invalid", "RefreshOutcome.transient".
QString refreshOutcomeText(RefreshOutcome outcome);

// A captured failure as logs and error states show it: an ApiError's own
// text, else what().
QString apiErrorText(const std::exception_ptr& error);

// The one line shown to the user for any failure.
QString apiErrorMessage(const std::exception& error);
QString apiErrorMessage(const std::exception_ptr& error);

// The user text for a failed message send.
QString sendErrorMessage(const std::exception& error);
QString sendErrorMessage(const std::exception_ptr& error);

bool isTransientNetworkError(const ApiError& error);
bool isTransientNetworkFailureMessage(const QString& text);
bool isTransientUploadError(const std::exception& error);
bool isTransientUploadError(const std::exception_ptr& error);
