#pragma once
// The wire under large upload bodies: one HTTP/1.1 request over a connection
// of its own (QTcpSocket, or QSslSocket with the default TLS configuration for
// https), its body written in large blocks as fast as the socket takes them:
// over plain TCP straight from the file (sendfile) or from memory into the
// kernel, never copied through a buffer of the process.
// QNetworkAccessManager hands a body to its network thread 16 KiB at a time,
// two thread hops per piece, which caps an upload far below what the link
// carries. The same limits, cancel token, progress and errors as
// sendHttpRequest; no pause check, bearer or refresh here (ApiClient does
// those). Redirects are never followed: a 3xx answer fails like any other
// status outside 2xx.

#include "core/net/api_errors.h"
#include "core/net/api_request.h"

#include <QCoro/QCoroTask>

// Sends `request` (a multipart form whose files are read from disk as they go
// out, raw bytes or a JSON body) to `url`. `authorization` is the
// Authorization header value, or empty for none.
QCoro::Task<ApiResponse> sendStreamedRequest(ApiRequest request, QUrl url, QByteArray authorization,
                                             HttpLimits limits);

// Bytes handed to the socket at a time, and how much may wait in its buffer
// before the sender waits for the kernel to take some.
inline constexpr qint64 kUploadWriteBlock = 1 << 20;
inline constexpr qint64 kUploadSocketBacklog = 2 * kUploadWriteBlock;
// On plain TCP the body goes to the kernel directly; once the kernel's buffer
// is full, a block this large waits in the socket's own buffer, so that the
// socket says when there is room again.
inline constexpr qint64 kUploadQueuedBlock = 64 << 10;
