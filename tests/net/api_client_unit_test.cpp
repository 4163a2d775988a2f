/*
 * Exercises the HTTP client and its helpers without sending a request: server address and tokens,
 * the origin rule that decides where a token may go, path escaping, multipart building, body
 * decoding and the filter in front of the device issue log. A client has an empty base URL until
 * configure runs, so tests that expect a full address call it first. Other tests pass plain values
 * to static or free functions. The QUILLO_SERVER_URL variable and the pending issue records
 * outlive a test, so the tests that change them clear them again.
 */
#include "core/net/api_client.h"
#include "core/net/http_transport.h"
#include "services/diagnostics/device_issue_log.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ApiClientSetup, DefaultsAreTheProductLimitsAndServer) {
    ApiClient client(QStringLiteral("https://chat.example.org"));
    EXPECT_EQ(client.defaultLimits().connect, std::chrono::seconds(15));
    EXPECT_EQ(client.defaultLimits().receive, std::chrono::seconds(30));
    // An unset optional is not the same as zero seconds: by default there is no send limit at all.
    EXPECT_FALSE(client.defaultLimits().send.has_value());
    EXPECT_EQ(ApiClient::kSlowReceiveLimit, std::chrono::seconds(150));
    EXPECT_TRUE(client.baseUrl().isEmpty());  // until configured
    // Two nullopts mean signed out, yet the address still takes effect, so a client without tokens
    // can build URLs but has no Authorization header to give.
    client.configure(std::nullopt, std::nullopt);
    EXPECT_EQ(client.baseUrl(), "https://chat.example.org");
    EXPECT_TRUE(client.authHeaders().isEmpty());
}

TEST(ApiClientSetup, ServerUrlComesFromTheEnvironmentWhenSet) {
    qputenv("QUILLO_SERVER_URL", "http://127.0.0.1:9999/");
    // The static getter returns the variable as it stands, slash included; the slash goes when
    // configure stores the base URL, as the check after it shows.
    EXPECT_EQ(ApiClient::defaultServerUrl(), "http://127.0.0.1:9999/");
    ApiClient client;
    client.configure(QStringLiteral("a"), QStringLiteral("r"));
    EXPECT_EQ(client.baseUrl(), "http://127.0.0.1:9999");
    // The variable belongs to the whole process, so leaving it set would change the address of
    // clients built later without one. The EXPECT checks above don't end the test on failure, so
    // this line is still reached.
    qunsetenv("QUILLO_SERVER_URL");
    EXPECT_EQ(ApiClient::defaultServerUrl(), QString::fromLatin1(ApiClient::kDefaultServerUrl));
}

TEST(ApiClientSetup, ConfigureStripsTrailingSlashesAndReplacesTokens) {
    ApiClient client(QStringLiteral("https://chat.example.org///"));
    client.configure(QStringLiteral("access"), QStringLiteral("refresh"));
    EXPECT_EQ(client.baseUrl(), "https://chat.example.org");
    EXPECT_EQ(client.authHeaders().value("Authorization"), "Bearer access");
    // nullopt clears a stored token instead of keeping the old one, so a sign-out leaves neither
    // of the two behind.
    client.configure(std::nullopt, std::nullopt);
    EXPECT_FALSE(client.accessToken());
    EXPECT_FALSE(client.refreshToken());
}

TEST(MediaUrl, JoinsBaseAndTokenOnlyForTheServersOrigin) {
    ApiClient client(QStringLiteral("https://chat.example.org"));
    client.configure(QStringLiteral("T0K"), std::nullopt);
    struct Case {
        QString path;
        bool withToken;
        QString expected;
    };
    // The token joins with ? when the path has no query and with & when it has one:
    // /api/media/a.jpg?w=64 ends in ?w=64&token=T0K. Port 443 is the https default, so that
    // address counts as the same origin and keeps its port in the result. The last entry starts
    // with the server's address as plain text, so comparing prefixes instead of parsed hosts would
    // hand it the token.
    const Case cases[] = {
        {"/api/media/a.jpg", false, "https://chat.example.org/api/media/a.jpg"},
        {"/api/media/a.jpg", true, "https://chat.example.org/api/media/a.jpg?token=T0K"},
        {"/api/media/a.jpg?w=64", true, "https://chat.example.org/api/media/a.jpg?w=64&token=T0K"},
        {"https://chat.example.org/x", true, "https://chat.example.org/x?token=T0K"},
        {"https://chat.example.org:443/x", true, "https://chat.example.org:443/x?token=T0K"},
        // Another host, scheme or port never gets the token.
        {"https://tiles.example.net/1/2/3.png", true, "https://tiles.example.net/1/2/3.png"},
        {"http://chat.example.org/x", true, "http://chat.example.org/x"},
        {"https://chat.example.org:8443/x", true, "https://chat.example.org:8443/x"},
        {"https://chat.example.org.evil.net/x", true, "https://chat.example.org.evil.net/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client.mediaUrl(c.path, c.withToken), c.expected) << c.path.toStdString();
    }
    // With no token stored, asking for one must leave the URL bare, without an empty token
    // parameter.
    client.configure(std::nullopt, std::nullopt);
    EXPECT_EQ(client.mediaUrl("/a", true), "https://chat.example.org/a");
}

TEST(AuthHeaders, AreGivenOnlyForTheServersOrigin) {
    ApiClient client(QStringLiteral("http://127.0.0.1:8080"));
    client.configure(QStringLiteral("tok"), std::nullopt);
    EXPECT_EQ(
        client.authHeadersFor(QUrl("http://127.0.0.1:8080/api/media/1")).value("Authorization"),
        "Bearer tok");
    EXPECT_TRUE(client.authHeadersFor(QUrl("http://127.0.0.1:8081/a")).isEmpty());
    EXPECT_TRUE(client.authHeadersFor(QUrl("http://localhost:8080/a")).isEmpty());
    // A relative URL has no scheme or host to compare, so it gets no header. Unlike mediaUrl, this
    // method doesn't join it to the base first.
    EXPECT_TRUE(client.authHeadersFor(QUrl("/relative")).isEmpty());
}

TEST(PathSegment, KeepsOutsideIdsInsideTheirSegment) {
    EXPECT_EQ(ApiClient::pathSegment("abc-123"), "abc-123");
    // The dots stay, but each slash becomes %2F, so the id can't climb to another path on the
    // server.
    EXPECT_EQ(ApiClient::pathSegment("../auth/logout"), "..%2Fauth%2Flogout");
    EXPECT_EQ(ApiClient::pathSegment("a?b#c d"), "a%3Fb%23c%20d");
    // Percent-encoding leaves dots alone, so "." and ".." would still act as path steps, and an
    // empty id would drop the segment. Escaping can't help with these three, so they throw.
    for (const char* bad : {"", ".", ".."}) {
        EXPECT_THROW(ApiClient::pathSegment(QString::fromLatin1(bad)), std::invalid_argument);
    }
}

TEST(RebuildUploadFormData, NeedsAReadableNonEmptyFile) {
    QTemporaryDir dir;
    const QString full = dir.filePath("photo.jpg");
    const QString empty = dir.filePath("empty.jpg");
    {
        // Both files live in this inner scope so that their destructors flush and close them.
        // Otherwise the nine bytes could still sit in a buffer and photo.jpg would look empty to
        // the checks below.
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("jpegbytes");
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    }
    auto request = [](QVariantMap extras) {
        ApiRequest r = ApiRequest::make("POST", "/api/media/upload");
        r.extras = std::move(extras);
        return r;
    };
    // Failure is an empty optional, not an exception. The six cases are no path, an empty path, a
    // value that isn't a string, a file of zero bytes, a directory and a file that doesn't exist.
    EXPECT_FALSE(ApiClient::rebuildUploadFormData(request({})));
    EXPECT_FALSE(ApiClient::rebuildUploadFormData(request({{"uploadFilePath", ""}})));
    EXPECT_FALSE(ApiClient::rebuildUploadFormData(request({{"uploadFilePath", 5}})));
    EXPECT_FALSE(ApiClient::rebuildUploadFormData(request({{"uploadFilePath", empty}})));
    EXPECT_FALSE(ApiClient::rebuildUploadFormData(request({{"uploadFilePath", dir.path()}})));
    EXPECT_FALSE(
        ApiClient::rebuildUploadFormData(request({{"uploadFilePath", dir.filePath("gone")}})));

    // The given name is trimmed at both ends, so "  Holiday.jpg " is sent as "Holiday.jpg", while
    // the bytes still come from the path.
    auto named = ApiClient::rebuildUploadFormData(
        request({{"uploadFilePath", full}, {"uploadFileName", "  Holiday.jpg "}}));
    ASSERT_TRUE(named);
    // Stops the test here if the count is wrong, since the checks below index the first entry.
    ASSERT_EQ(named->files.size(), 1);
    EXPECT_EQ(named->files[0].name, "file");
    EXPECT_EQ(named->files[0].filePath, full);
    EXPECT_EQ(named->files[0].fileName, "Holiday.jpg");

    // Without a usable name: the file's own name, never the folders above it.
    ApiRequest unnamed = request({{"uploadFilePath", full}, {"uploadFileName", "   "}});
    auto fallback = ApiClient::rebuildUploadFormData(unnamed);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->files[0].fileName, QFileInfo(full).fileName());
    EXPECT_FALSE(fallback->files[0].fileName.contains(QLatin1Char('/')));

    // The first form's text fields and content type survive the rebuild.
    ApiRequest withForm = request({{"uploadFilePath", full}, {"uploadFileName", "a.jpg"}});
    // Extras carry the path and the name but no text fields or content type, so the rebuild has to
    // take those from the form already on the request.
    withForm.multipart =
        MultipartForm{{{"conversationId", "c1"}}, {{"file", full, "a.jpg", "image/jpeg"}}};
    auto kept = ApiClient::rebuildUploadFormData(withForm);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->fields.size(), 1);
    EXPECT_EQ(kept->fields[0].value, "c1");
    EXPECT_EQ(kept->files[0].contentType, "image/jpeg");
}

TEST(Multipart, FileNamesCannotBreakTheHeader) {
    EXPECT_EQ(quotedHeaderValue("plain.jpg"), "plain.jpg");
    // A raw quote would end the file name early and let the rest pass as a second name parameter,
    // so it is written as %22.
    EXPECT_EQ(quotedHeaderValue("a\"; name=\"x.jpg"), "a%22; name=%22x.jpg");
    // A raw line break would start a new header line; as %0D%0A it stays inside the value.
    EXPECT_EQ(quotedHeaderValue("a\r\nX-Evil: 1"), "a%0D%0AX-Evil: 1");
    // A file that can't be opened gives no body at all, rather than a form with an empty part.
    EXPECT_EQ(buildMultipart(MultipartForm{{}, {{"file", "/no/such/file", "x", "a/b"}}}), nullptr);
}

TEST(ResponseBody, DecodesJsonScalarsAndText) {
    EXPECT_TRUE(decodeResponseBody("").isNull());
    EXPECT_EQ(decodeResponseBody(R"({"a":1})").toObject().value("a").toInt(), 1);
    EXPECT_EQ(decodeResponseBody("[1,2]").toArray().size(), 2);
    // A bare scalar is valid JSON although it is neither an object nor an array, so it must come
    // back typed and not as the text "true".
    EXPECT_EQ(decodeResponseBody("true").toBool(), true);
    // A decoder that wrapped the body in brackets to read scalars would see two numbers here. The
    // body is not one JSON value, so the whole text is kept.
    EXPECT_EQ(decodeResponseBody("1,2").toString(), "1,2");
    EXPECT_EQ(decodeResponseBody("Bad Gateway").toString(), "Bad Gateway");
}

TEST(SameOrigin, ComparesSchemeHostAndPort) {
    // Host case, path and query don't count, and a missing port equals the scheme's default, here
    // 443.
    EXPECT_TRUE(isSameOrigin(QUrl("https://A.example/x"), QUrl("https://a.example:443/y?z")));
    EXPECT_FALSE(isSameOrigin(QUrl("https://a.example"), QUrl("http://a.example")));
    EXPECT_FALSE(isSameOrigin(QUrl("http://a.example:81"), QUrl("http://a.example")));
    // Even two equal relative URLs don't match, because neither names an origin.
    EXPECT_FALSE(isSameOrigin(QUrl("/x"), QUrl("/x")));
}

ApiError apiFailure(QString path, ApiErrorKind kind, std::optional<int> status) {
    ApiError error(kind, "GET", std::move(path), {});
    error.statusCode = status;
    return error;
}

TEST(DeviceIssueLogApiErrors, RecordsOnlyServerFailures) {
    using K = ApiErrorKind;
    struct Case {
        ApiError error;
        bool recorded;
    };
    // Has the same path, kind and status as the first recorded case, so the pausedReject mark
    // alone accounts for the different result.
    ApiError paused = apiFailure("/api/things", K::badResponse, 500);
    paused.extras.insert("pausedReject", true);
    // A badResponse with status 500 or 0 is recorded, while 4xx answers and failures without a
    // status are not. Some paths narrow this: crash reports and the watch path stay out even at
    // 500, token refresh skips 503 but keeps 500, and media upload skips 502 but keeps 0.
    const Case cases[] = {
        {apiFailure("/api/things", K::badResponse, 500), true},
        {apiFailure("/api/things", K::badResponse, 0), true},
        {apiFailure("/api/things", K::badResponse, 404), false},
        {apiFailure("/api/things", K::badResponse, 401), false},
        {apiFailure("/api/things", K::connectionError, std::nullopt), false},
        {apiFailure("/api/things", K::cancel, std::nullopt), false},
        {paused, false},
        {apiFailure("/api/crash-reports", K::badResponse, 500), false},
        {apiFailure("/api/tractive/watch", K::badResponse, 500), false},
        {apiFailure("/api/auth/refresh", K::badResponse, 503), false},
        {apiFailure("/api/auth/refresh", K::badResponse, 500), true},
        {apiFailure("/api/media/upload", K::badResponse, 502), false},
        {apiFailure("/api/media/upload", K::badResponse, 0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceIssueLog::shouldRecordApiError(c.error), c.recorded)
            << c.error.path.toStdString() << " " << c.error.statusCode.value_or(-1);
    }
    // The pending list is static and shared, so records left by earlier tests would spoil the
    // count of one below.
    DeviceIssueLog::clearPending();
    DeviceIssueLog::recordApiError(apiFailure("/api/things", K::badResponse, 500));
    // recordApiError applies the same filter itself: the 404 is dropped, so callers can pass it
    // any failure.
    DeviceIssueLog::recordApiError(apiFailure("/api/things", K::badResponse, 404));
    const auto records = DeviceIssueLog::pendingRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].source, "api_error");
    EXPECT_EQ(records[0].context.value("statusCode").toInt(), 500);
    EXPECT_EQ(records[0].context.value("type").toString(), "badResponse");
    EXPECT_EQ(records[0].context.value("path").toString(), "/api/things");
    DeviceIssueLog::clearPending();
}

}  // namespace
