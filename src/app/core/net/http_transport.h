#pragma once
// The wire under the HTTP client: sends one prepared request through
// QNetworkAccessManager under real connect, send and receive limits, and turns
// every failure into an ApiError. No pause check, no bearer, no refresh here.

#include "core/net/api_errors.h"
#include "core/net/api_request.h"

#include <QCoro/QCoroTask>

class QNetworkAccessManager;
class QHttpMultiPart;

// Sends `request` to `url`. `authorization` is the Authorization header value
// to send, or empty for none. Redirects are followed only within the URL's own
// origin while an Authorization header is sent.
QCoro::Task<ApiResponse> sendHttpRequest(QNetworkAccessManager* nam, ApiRequest request, QUrl url,
                                         QByteArray authorization, HttpLimits limits);

// True when both URLs have the same scheme, host and port (default ports filled in).
bool isSameOrigin(const QUrl& a, const QUrl& b);

// Builds the multipart body of a form; nullptr when a file part cannot be opened.
QHttpMultiPart* buildMultipart(const MultipartForm& form);

// The value of a Content-Disposition quoted string: quotes and line breaks are
// escaped the way browsers do, so a file name cannot break out of the header.
QByteArray quotedHeaderValue(const QString& value);

// Decodes an answer body: JSON when it parses (also scalars), null when empty,
// else the text.
QJsonValue decodeResponseBody(const QByteArray& bytes);
