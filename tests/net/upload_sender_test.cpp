// Request bodies through both wires under ApiClient (QNetworkAccessManager and
// the streaming sender for large uploads) against the dev server: bodies that
// arrive whole, answers that come before the body is read, peers that stop
// reading, cancellation, and what the streaming sender does on its own.
#include "await_task.h"
#include "core/net/api_client.h"
#include "dev_server.h"
#include "local_tls_server.h"
#include "qt_printers.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QByteArray randomBytes(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(17);
    for (qint64 i = 0; i < size; ++i) bytes[i] = char(generator.generate() & 0xff);
    return bytes;
}

// Cancels `token` after `ms` so a request that would hang fails the test
// instead of blocking it.
class Watchdog {
public:
    Watchdog(const std::shared_ptr<ApiCancelToken>& token, int ms) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, token.get(), &ApiCancelToken::cancel);
        m_timer.start(ms);
    }

private:
    QTimer m_timer;
};

class UploadWireTest : public DevServerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ApiClient>(server().baseUrl().toString());
        const auto answer = server().signIn(demo::kAdminEmail).object();
        client->configure(answer.value("accessToken").toString(),
                          answer.value("refreshToken").toString());
    }

    ApiRequest raw(QByteArray method, QString path, QByteArray body) const {
        ApiRequest request = ApiRequest::make(std::move(method), std::move(path));
        request.rawBody = std::move(body);
        request.headers.append(
            {QByteArray("Content-Type"), QByteArray("application/octet-stream")});
        request.streamBody = GetParam();
        request.cancelToken = std::make_shared<ApiCancelToken>();
        return request;
    }

    std::unique_ptr<ApiClient> client;
};

INSTANTIATE_TEST_SUITE_P(Wires, UploadWireTest, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("Streamed") : std::string("Qt");
                         });

TEST_P(UploadWireTest, EveryByteArrivesAndProgressReachesTheTotal) {
    for (const qint64 size : {qint64(1), qint64(100000), qint64(24) << 20}) {
        SCOPED_TRACE(size);
        ApiRequest request = raw("POST", "/api/test/upload-sink", randomBytes(size));
        qint64 last = -1;
        qint64 total = 0;
        bool backwards = false;
        request.onSendProgress = [&](qint64 sent, qint64 of) {
            if (of <= 0) return;  // Qt's closing report
            backwards = backwards || sent < last;
            last = sent;
            total = of;
        };
        Watchdog watchdog(request.cancelToken, 60000);
        const ApiResponse answer = awaitTask(client->send(request));
        EXPECT_EQ(answer.statusCode, 200);
        EXPECT_EQ(answer.data.toObject().value("receivedBytes").toInteger(), size);
        EXPECT_EQ(total, size);
        EXPECT_EQ(last, size);
        EXPECT_FALSE(backwards);
    }
}

// A server may answer before it has read the body (an unknown session, an
// expired token): the request ends with that answer, and after a refresh
// the whole body goes again.
TEST_P(UploadWireTest, AnAnswerBeforeTheBodyIsReadEndsTheRequest) {
    ApiRequest request = raw("PUT", "/api/media/upload-sessions/us-none", randomBytes(8 << 20));
    Watchdog watchdog(request.cancelToken, 60000);
    const ApiError error = awaitFailure<ApiError>(client->send(request));
    EXPECT_EQ(error.kind, ApiErrorKind::badResponse);
    EXPECT_EQ(error.statusCode.value_or(0), 404);
    EXPECT_EQ(error.serverErrorText().value_or(QString()), "Upload session not found");

    const qint64 chunk = 4 << 20;
    const QString session = server()
                                .request("POST", "/api/media/upload-sessions",
                                         QJsonObject{{"purpose", "media"},
                                                     {"fileName", "a.bin"},
                                                     {"fileSize", 2 * chunk},
                                                     {"mimeType", "application/octet-stream"}},
                                         client->accessToken().value())
                                .object()
                                .value("sessionId")
                                .toString();
    server().control("expire-tokens");
    ApiRequest replayed = raw("PUT", "/api/media/upload-sessions/" + session, randomBytes(chunk));
    replayed.query.addQueryItem("start", "0");
    replayed.query.addQueryItem("end", QString::number(chunk - 1));
    replayed.query.addQueryItem("total", QString::number(2 * chunk));
    replayed.headers.append(
        {QByteArray("Content-Range"),
         QStringLiteral("bytes 0-%1/%2").arg(chunk - 1).arg(2 * chunk).toLatin1()});
    Watchdog second(replayed.cancelToken, 60000);
    const ApiResponse answer = awaitTask(client->send(replayed));
    EXPECT_EQ(answer.data.toObject().value("receivedBytes").toInteger(), chunk);
    int refreshes = 0;
    for (const auto& entry : server().requests())
        refreshes += entry.toObject().value("path").toString() == "/api/auth/refresh";
    EXPECT_EQ(refreshes, 1);
}

TEST_P(UploadWireTest, APeerThatStopsReadingEndsTheSendAtTheIdleLimit) {
    ApiRequest request = raw("POST", "/api/test/upload-stall", randomBytes(64 << 20));
    request.sendIdleTimeout = std::chrono::milliseconds(400);
    Watchdog watchdog(request.cancelToken, 60000);
    const ApiError error = awaitFailure<ApiError>(client->send(request));
    EXPECT_EQ(error.kind, ApiErrorKind::sendTimeout);
    EXPECT_EQ(error.message, "Sending stalled: no bytes went out for 400 ms");
    EXPECT_TRUE(isTransientUploadError(error));
}

TEST_P(UploadWireTest, CancellingWhileTheBodyGoesOutEndsAtOnce) {
    ApiRequest request = raw("POST", "/api/test/upload-stall", randomBytes(64 << 20));
    std::shared_ptr<ApiCancelToken> token = request.cancelToken;
    request.onSendProgress = [token](qint64 sent, qint64) {
        if (sent > 0) token->cancel();
    };
    const ApiError error = awaitFailure<ApiError>(client->send(request));
    EXPECT_EQ(error.kind, ApiErrorKind::cancel);
    EXPECT_FALSE(error.hasResponse());
}

// What only the streaming sender does: forms streamed from disk, answers in
// chunked coding, its own connection and TLS set-up.
class StreamedUploadTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        client = std::make_unique<ApiClient>(server().baseUrl().toString());
        const auto answer = server().signIn(demo::kAdminEmail).object();
        client->configure(answer.value("accessToken").toString(),
                          answer.value("refreshToken").toString());
    }

    // Writes `content` to `name` in the test's folder; returns its path.
    QString writeFile(const QString& name, const QByteArray& content) const {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<ApiClient> client;
};

TEST_F(StreamedUploadTest, AFormWithAFileArrivesAsOnDisk) {
    const QByteArray content = randomBytes((5 << 20) + 3);
    const QString path = writeFile("clip.mp4", content);

    ApiRequest request = ApiRequest::make("POST", "/api/media/upload");
    request.multipart =
        MultipartForm{{{"kind", "video"}}, {{"file", path, "Our \"best\" clip.mp4", "video/mp4"}}};
    request.streamBody = true;
    const ApiResponse answer = awaitTask(client->send(request));
    const QJsonObject media = answer.data.toObject().value("media").toObject();
    EXPECT_EQ(media.value("name").toString(), "Our \"best\" clip.mp4");
    EXPECT_EQ(media.value("mimeType").toString(), "video/mp4");
    EXPECT_EQ(media.value("size").toInteger(), content.size());
    const QJsonArray stored = server().control("uploads").value("uploads").toArray();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].toObject().value("sha256").toString(),
              QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// A stretch of a file as the body (how resumable uploads send their chunks):
// sent as the one chunk of a session that size, it is stored byte for byte,
// wherever it starts and ends against the sender's blocks.
TEST_F(StreamedUploadTest, AFileSliceArrivesAsThoseBytesOfTheFile) {
    const QByteArray content = randomBytes((10 << 20) + 13);
    const QString path = writeFile("big.bin", content);

    struct Case {
        qint64 offset;
        qint64 length;
    };
    const Case cases[] = {
        {0, 1000},                    // from the start
        {(3 << 20) + 5, 4 << 20},     // across block edges
        {content.size() - 777, 777},  // up to the end of the file
        {(1 << 20) - 1, 2},           // two bytes on either side of a block edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1+%2").arg(c.offset).arg(c.length).toStdString());
        server().control("reset");
        client->configure(
            server().signIn(demo::kAdminEmail).object().value("accessToken").toString(),
            std::nullopt);
        const QString session = server()
                                    .request("POST", "/api/media/upload-sessions",
                                             QJsonObject{{"purpose", "media"},
                                                         {"fileName", "slice.bin"},
                                                         {"fileSize", c.length},
                                                         {"mimeType", "application/octet-stream"}},
                                             client->accessToken().value())
                                    .object()
                                    .value("sessionId")
                                    .toString();
        ApiRequest chunk = ApiRequest::make("PUT", "/api/media/upload-sessions/" + session);
        const QString last = QString::number(c.length - 1);
        chunk.query.addQueryItem("start", "0");
        chunk.query.addQueryItem("end", last);
        chunk.query.addQueryItem("total", QString::number(c.length));
        chunk.headers.append({QByteArray("Content-Range"),
                              QStringLiteral("bytes 0-%1/%2").arg(last).arg(c.length).toLatin1()});
        chunk.bodyFile = ApiFileSlice{path, c.offset, c.length};
        chunk.streamBody = true;
        const ApiResponse answer = awaitTask(client->send(chunk));
        EXPECT_EQ(answer.data.toObject().value("receivedBytes").toInteger(), c.length);
        awaitTask(client->send(
            ApiRequest::make("POST", "/api/media/upload-sessions/" + session + "/complete")));
        const QJsonArray stored = server().control("uploads").value("uploads").toArray();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(
            stored[0].toObject().value("sha256").toString(),
            QCryptographicHash::hash(content.mid(c.offset, c.length), QCryptographicHash::Sha256)
                .toHex());
    }
}

// A slice the file cannot fill is refused before anything is sent: the
// request would otherwise announce bytes it can never send. A file shorter
// than the slice is a short read (final); one that cannot be opened, or a
// slice that makes no sense, is a file that cannot be read.
TEST_F(StreamedUploadTest, ASliceBeyondTheFileFailsBeforeSending) {
    const QString path = writeFile("small.bin", randomBytes(1000));
    const struct {
        ApiFileSlice slice;
        const char* error;
    } cases[] = {
        {{path, 0, 1001}, "Short file read: expected 1001 bytes, got 1000"},
        {{path, 1000, 1}, "Short file read: expected 1 bytes, got 0"},
        {{path, 2000, 10}, "Short file read: expected 10 bytes, got 0"},
        {{path, -1, 10}, "The upload file cannot be read"},
        {{dir.filePath("missing.bin"), 0, 1}, "The upload file cannot be read"},
    };
    const qsizetype before = server().requests().size();
    for (const auto& c : cases) {
        const ApiFileSlice& slice = c.slice;
        SCOPED_TRACE(QStringLiteral("%1 %2+%3")
                         .arg(slice.path.section('/', -1))
                         .arg(slice.offset)
                         .arg(slice.length)
                         .toStdString());
        ApiRequest request = ApiRequest::make("POST", "/api/test/upload-sink");
        request.bodyFile = slice;
        QCoro::Task<ApiResponse> sending = client->send(request);
        if (QByteArray(c.error).startsWith("Short")) {
            const ShortFileReadError error = awaitFailure<ShortFileReadError>(std::move(sending));
            EXPECT_STREQ(error.what(), c.error);
            EXPECT_FALSE(isTransientUploadError(error));
        } else {
            const ApiError error = awaitFailure<ApiError>(std::move(sending));
            EXPECT_EQ(error.message, c.error);
            EXPECT_FALSE(error.statusCode.has_value());
        }
    }
    EXPECT_EQ(server().requests().size(), before);
}

// A file cut short while its bytes go out ends the request with a short read,
// whichever way its bytes were going out (straight to the kernel, or through
// the socket's buffer while the kernel had no room): the request announced
// more bytes than there are, and none are made up. Sending it again could
// only fail the same way.
TEST_F(StreamedUploadTest, AFileCutShortWhileItGoesOutFailsTheRequest) {
    const QString path = writeFile("shrinking.bin", randomBytes(24 << 20));
    ApiRequest slice = ApiRequest::make("POST", "/api/test/upload-sink");
    slice.bodyFile = ApiFileSlice{path, 0, 24 << 20};
    ApiRequest form = ApiRequest::make("POST", "/api/test/upload-sink");
    form.multipart = MultipartForm{{}, {{"file", path, "shrinking.bin", "application/zip"}}};
    form.streamBody = true;
    for (ApiRequest request : {slice, form}) {
        SCOPED_TRACE(request.multipart ? "form" : "slice");
        ASSERT_TRUE(QFile::resize(path, 24 << 20));
        qint64 cutAt = -1;
        request.onSendProgress = [&cutAt, path](qint64 sent, qint64) {
            if (cutAt < 0 && sent > 0) {
                cutAt = sent;
                QFile::resize(path, 1000);
            }
        };
        const ShortFileReadError error = awaitFailure<ShortFileReadError>(client->send(request));
        EXPECT_FALSE(isTransientUploadError(error));
        // The file's bytes the request announced, and those it got before the end.
        EXPECT_EQ(error.expected, 24 << 20);
        EXPECT_GE(error.got, 1000);
        EXPECT_LT(error.got, 24 << 20);
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("Short file read: expected %1 bytes, got %2")
                      .arg(24 << 20)
                      .arg(error.got));
        EXPECT_GT(cutAt, 0);
        EXPECT_LT(cutAt, 24 << 20);
    }
}

TEST_F(StreamedUploadTest, AnswersInChunkedCodingAreReadWhole) {
    for (const int pieces : {2, 7, 200}) {
        SCOPED_TRACE(pieces);
        ApiRequest request =
            ApiRequest::make("POST", QStringLiteral("/api/test/upload-sink?pieces=%1").arg(pieces));
        request.rawBody = randomBytes(3 << 20);
        request.streamBody = true;
        const ApiResponse answer = awaitTask(client->send(request));
        const QJsonObject object = answer.data.toObject();
        EXPECT_EQ(object.value("receivedBytes").toInteger(), 3 << 20);
        EXPECT_EQ(object.value("padding").toString().size(), 4000);
    }
}

TEST_F(StreamedUploadTest, ServerRefusalsCarryTheirStatusAndText) {
    // A chunk shorter than the session's chunk size and not the last one.
    const QJsonObject session = server()
                                    .request("POST", "/api/media/upload-sessions",
                                             QJsonObject{{"purpose", "media"},
                                                         {"fileName", "a.bin"},
                                                         {"fileSize", 20 << 20},
                                                         {"mimeType", "application/octet-stream"}},
                                             client->accessToken().value())
                                    .object();
    ApiRequest chunk = ApiRequest::make(
        "PUT", "/api/media/upload-sessions/" + session.value("sessionId").toString());
    chunk.query.addQueryItem("start", "0");
    chunk.query.addQueryItem("end", "999");
    chunk.query.addQueryItem("total", QString::number(20 << 20));
    chunk.headers.append(
        {QByteArray("Content-Range"), QByteArray("bytes 0-999/") + QByteArray::number(20 << 20)});
    chunk.rawBody = randomBytes(1000);
    chunk.streamBody = true;
    const ApiError error = awaitFailure<ApiError>(client->send(chunk));
    EXPECT_EQ(error.kind, ApiErrorKind::badResponse);
    EXPECT_EQ(error.statusCode.value_or(0), 400);
    EXPECT_EQ(error.serverErrorText().value_or(QString()), "Chunk size mismatch");
    EXPECT_EQ(error.responseData.toObject().value("receivedBytes").toInt(-1), 0);
}

TEST_F(StreamedUploadTest, RequestsInARowShareOneConnectionWhileTheServerKeepsIt) {
    // Each request names the query it adds to the sink and whether it must
    // go over the connection of the one before.
    struct Step {
        const char* query;
        bool sameConnection;
    };
    const Step steps[] = {
        {"", false},           // the first opens one
        {"", true},            // kept and reused, as the chunks of an upload
        {"close=1", true},     // reused; its answer asks to close
        {"", false},           // so a new one
        {"dropNext=1", true},  // reused; the server lets it go after this answer
        {"", false},           // sent over the kept one, ended unanswered, sent again anew
        {"", true},
    };
    const QByteArray body = randomBytes((1 << 20) + 11);
    int previousPort = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.query);
        ApiRequest request =
            ApiRequest::make("POST", QStringLiteral("/api/test/upload-sink?%1").arg(step.query));
        request.rawBody = body;
        request.streamBody = true;
        const QJsonObject answer = awaitTask(client->send(request)).data.toObject();
        EXPECT_EQ(answer.value("receivedBytes").toInteger(), body.size());
        const int port = answer.value("port").toInt();
        ASSERT_GT(port, 0);
        EXPECT_EQ(port == previousPort, step.sameConnection);
        previousPort = port;
    }
}

TEST_F(StreamedUploadTest, ARedirectIsNotFollowed) {
    ApiRequest request = ApiRequest::make("GET", "/api/test-probes/redirect?to=%2Fapi%2Fauth%2Fme");
    request.rawBody = QByteArray("x");  // the probe answers GET only
    request.streamBody = true;
    const ApiError error = awaitFailure<ApiError>(client->send(request));
    EXPECT_EQ(error.kind, ApiErrorKind::badResponse);
    EXPECT_GE(error.statusCode.value_or(0), 300);
    EXPECT_LT(error.statusCode.value_or(0), 400);
}

TEST(StreamedUploadFailures, AClosedPortAndAnUntrustedCertificateAreConnectionErrors) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    LocalTlsServer tls(LocalTlsServer::Mode::Handshake);
    ASSERT_TRUE(tls.start());

    const std::vector<std::pair<QString, QString>> cases{
        {closed, "ConnectionRefusedError"},
        {tls.url(), "SslHandshakeFailedError"},
    };
    for (const auto& [url, inner] : cases) {
        SCOPED_TRACE(url.toStdString());
        if (url.startsWith("https") && !QSslSocket::supportsSsl()) continue;
        ApiClient client(url);
        client.configure(QStringLiteral("token"), std::nullopt);
        ApiRequest request = ApiRequest::make("POST", "/api/media/upload");
        request.rawBody = QByteArray(1000, 'x');
        request.streamBody = true;
        const ApiError error = awaitFailure<ApiError>(client.send(request));
        EXPECT_EQ(error.kind, ApiErrorKind::connectionError);
        EXPECT_EQ(error.innerError, inner);
        EXPECT_TRUE(isTransientUploadError(error));
    }
    EXPECT_GE(tls.acceptedConnections(), 1);
}

TEST(StreamedUploadFailures, ASilentListenerRunsOutTheConnectLimit) {
    LocalTlsServer server(LocalTlsServer::Mode::Silent);
    ASSERT_TRUE(server.start());
    ApiClient client(server.url());
    client.configure(std::nullopt, std::nullopt);
    ApiRequest request = ApiRequest::make("POST", "/api/media/upload");
    request.rawBody = QByteArray(1000, 'x');
    request.streamBody = true;
    request.connectTimeout = std::chrono::milliseconds(300);
    const ApiError error = awaitFailure<ApiError>(client.send(request));
    EXPECT_EQ(error.kind, ApiErrorKind::connectionTimeout);
}

}  // namespace
