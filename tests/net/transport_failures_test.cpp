// Failures that need no server of ours: a closed port, an untrusted
// certificate and a listener that never answers.
#include "await_task.h"
#include "core/net/api_client.h"
#include "local_tls_server.h"
#include "qt_printers.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Port 0 lets the system pick a free port. The number is read while the probe still listens, as it
// would be 0 after close(). A connect to it is then refused at once instead of timing out.
int closedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

TEST(TransportFailures, RefusedConnectionReadsAsUnreachable) {
    ApiClient client(QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort()));
    client.configure(QStringLiteral("token"), std::nullopt);
    int transient = 0;
    // Counts the calls, so that the check at the end can require exactly one for a single failed
    // request.
    client.setOnTransientNetworkFailure([&transient] { ++transient; });

    const ApiError error =
        awaitFailure<ApiError>(client.send(ApiRequest::make("GET", "/api/health")));
    EXPECT_EQ(error.kind, ApiErrorKind::connectionError);
    EXPECT_FALSE(error.hasResponse());
    EXPECT_EQ(error.innerError, "ConnectionRefusedError");
    EXPECT_EQ(apiErrorMessage(error),
              "Can't reach the server. Check your connection or try again in a moment.");
    // The same error reads differently when it comes from sending a message: this text says what
    // became of the message, the one above speaks of the server.
    EXPECT_EQ(sendErrorMessage(error), "You're offline — message not sent.");
    EXPECT_EQ(transient, 1);
}

TEST(TransportFailures, UntrustedCertificateReadsAsMaybeOffline) {
    // Without a TLS backend the request would fail for another reason and prove nothing about
    // certificates.
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    LocalTlsServer server(LocalTlsServer::Mode::Handshake);
    ASSERT_TRUE(server.start());
    ApiClient client(server.url());
    client.configure(QStringLiteral("token"), std::nullopt);

    const ApiError error =
        awaitFailure<ApiError>(client.send(ApiRequest::make("GET", "/api/health")));
    EXPECT_EQ(error.kind, ApiErrorKind::connectionError);
    // The kind is the same as for a refused connection. innerError tells the two apart, and the
    // user's text differs as well.
    EXPECT_EQ(error.innerError, "SslHandshakeFailedError");
    EXPECT_EQ(apiErrorMessage(error),
              "Can't reach the server right now. You might be offline — your saved messages "
              "are still here.");
    // Shows that the TCP connection was accepted, so the failure belongs to the TLS handshake and
    // not to a closed port.
    EXPECT_GE(server.acceptedConnections(), 1);
}

TEST(TransportFailures, SilentListenerRunsOutTheConnectLimit) {
    LocalTlsServer server(LocalTlsServer::Mode::Silent);
    ASSERT_TRUE(server.start());
    ApiClient client(server.url());
    client.configure(std::nullopt, std::nullopt);
    ApiRequest request = ApiRequest::make("GET", "/api/health");
    // Set on this request alone, and short enough to keep the test quick.
    request.connectTimeout = std::chrono::milliseconds(300);

    QElapsedTimer elapsed;
    elapsed.start();
    const ApiError error = awaitFailure<ApiError>(client.send(request));
    EXPECT_EQ(error.kind, ApiErrorKind::connectionTimeout);
    // A loose bound: it only has to show that the 300 ms limit ended the wait, even on a slow
    // machine.
    EXPECT_LT(elapsed.elapsed(), 5000);
    EXPECT_EQ(apiErrorMessage(error),
              "Can't reach the server. Check your connection or try again in a moment.");
}

TEST(TransportFailures, CancelledTokenStopsBeforeSending) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    ApiClient client(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    client.configure(std::nullopt, std::nullopt);
    ApiRequest request = ApiRequest::make("GET", "/api/health");
    request.cancelToken = std::make_shared<ApiCancelToken>();
    // Cancelled before send() is called, so the request must end without opening a connection.
    request.cancelToken->cancel();

    const ApiError error = awaitFailure<ApiError>(client.send(request));
    EXPECT_EQ(error.kind, ApiErrorKind::cancel);
    EXPECT_EQ(apiErrorMessage(error), "Something went wrong. Please try again.");
    // A cancel is the caller's wish, so retry logic must not take it for a passing network fault.
    EXPECT_FALSE(isTransientUploadError(error));
    EXPECT_FALSE(server.hasPendingConnections());
}

}  // namespace
