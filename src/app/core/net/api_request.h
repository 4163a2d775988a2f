#pragma once
// One request through the HTTP client, its answer and the pieces that travel with it.

#include "models/json/json_text.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Cancels the requests that carry it; one token may serve several requests.
class ApiCancelToken : public QObject {
    Q_OBJECT
public:
    void cancel() {
        if (m_cancelled) return;
        m_cancelled = true;
        emit cancelled();
    }
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// A multipart body described by value, so it can be built afresh for every
// send (a streamed body can be sent only once).
struct MultipartForm {
    struct Field {
        QString name;
        QString value;
    };
    struct FilePart {
        QString name;      // the form field, usually "file"
        QString filePath;  // streamed from this local file
        QString fileName;  // the name the server sees
        QString contentType = QStringLiteral("application/octet-stream");
    };
    QList<Field> fields;
    QList<FilePart> files;
};

// The name a local file is uploaded under when the caller gives none: the
// text after the last slash or backslash, so no folder of the sender's
// machine reaches the server or the chat.
inline QString uploadFileBaseName(const QString& path) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// A stretch of a local file sent as a request body (a chunk of a resumable
// upload), read as it goes out, so the chunk is never held whole in memory.
struct ApiFileSlice {
    QString path;
    qint64 offset = 0;
    qint64 length = 0;
};

enum class ApiResponseType { Json, Bytes };

struct ApiRequest {
    QByteArray method = "GET";
    QString path;  // "/api/..." resolved against the base URL, or an absolute URL
    QUrlQuery query;
    QJsonValue body = QJsonValue::Undefined;  // sent as JSON when defined
    std::optional<MultipartForm> multipart;   // sent instead of a JSON body when set
    // Sent as they are (an upload chunk) when set and there is no multipart
    // form; the content type comes from `headers`.
    std::optional<QByteArray> rawBody;
    // Sent from the file as it goes out when set (always by the streaming
    // sender) and there is no multipart form or raw body.
    std::optional<ApiFileSlice> bodyFile;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QVariantMap extras;
    ApiResponseType responseType = ApiResponseType::Json;
    // Per-request limits; unset ones take the client's defaults (no send limit by default).
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::optional<std::chrono::milliseconds> sendIdleTimeout;
    // Large upload bodies: sent over a connection of their own by a sender
    // that writes them in large blocks (see upload_sender.h) instead of
    // through QNetworkAccessManager.
    bool streamBody = false;
    std::shared_ptr<ApiCancelToken> cancelToken;
    std::function<void(qint64 sent, qint64 total)> onSendProgress;
    std::function<void(qint64 received, qint64 total)> onReceiveProgress;

    static ApiRequest make(QByteArray method, QString path,
                           QJsonValue body = QJsonValue::Undefined) {
        ApiRequest request;
        request.method = std::move(method);
        request.path = std::move(path);
        request.body = std::move(body);
        return request;
    }
};

struct ApiResponse {
    int statusCode = 0;
    QJsonValue data;   // the decoded JSON body (null when empty, a string when not JSON)
    QByteArray bytes;  // the raw body
    // The body read by the strict reader from the raw bytes: what wire records
    // are parsed from, since Qt's reader merges "12.0" into "12". Throws
    // JsonTextError when the body is not one JSON value.
    JsonNode json() const { return parseJsonText(bytes); }
    QList<std::pair<QByteArray, QByteArray>> headers;
    QUrl url;  // the final URL, after redirects
};

// The limits a request runs under.
struct HttpLimits {
    std::chrono::milliseconds connect{15000};
    std::optional<std::chrono::milliseconds> send;
    std::chrono::milliseconds receive{30000};
    // The longest a request body may go without a byte of it leaving, so an
    // upload to a peer that stopped reading ends instead of waiting for ever.
    std::chrono::milliseconds sendIdle{30000};
};
