// Uploads and redirects through the HTTP client against the dev server's
// test-mode probes.
#include "await_task.h"
#include "core/net/api_client.h"
#include "dev_server.h"
#include "qt_printers.h"
#include "services/diagnostics/device_issue_log.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives each test a client signed in as the admin and a 100000-byte photo to upload. The test
// framework builds a new fixture object for each test, so the folder, the client and the
// authInvalid count start fresh.
class ApiClientUploadTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        DeviceIssueLog::clearPending();
        client = std::make_unique<ApiClient>(server().baseUrl().toString());
        // Sends the client's failures to the shared issue log, cleared above, so a test can check
        // that an expected failure left no record.
        client->setFailureSink(&DeviceIssueLog::recordApiError);
        client->setOnAuthInvalid([this] { ++authInvalid; });
        const auto answer = server().signIn(demo::kAdminEmail).object();
        client->configure(answer.value("accessToken").toString(),
                          answer.value("refreshToken").toString());
        photoPath = dir.filePath("photo.jpg");
        QFile photo(photoPath);
        ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
        photo.write(QByteArray(100000, 'p'));
    }

    // The extras decide whether a replay is possible: without uploadFilePath the client can send
    // this form once but can't build it again.
    ApiRequest upload(QVariantMap extras) const {
        ApiRequest request = ApiRequest::make("POST", "/api/test-probes/upload");
        request.multipart =
            MultipartForm{{{"kind", "image"}}, {{"file", photoPath, "photo.jpg", "image/jpeg"}}};
        request.extras = std::move(extras);
        return request;
    }

    int countRequests(const QString& path) {
        int count = 0;
        // Adds the comparison's result as 0 or 1 for each entry in the server's request log.
        for (const auto& entry : server().requests())
            count += entry.toObject().value("path").toString() == path;
        return count;
    }

    // Declared before the client, so the folder and its photo are deleted after the client is
    // destroyed.
    QTemporaryDir dir;
    QString photoPath;
    std::unique_ptr<ApiClient> client;
    int authInvalid = 0;
};

TEST_F(ApiClientUploadTest, StreamsTheFileAndReportsProgress) {
    ApiRequest request = upload({});
    qint64 total = 0;
    bool reachedTotal = false;
    // The of > 0 test keeps an early 0 of 0 report from counting as a finished upload.
    request.onSendProgress = [&](qint64 sent, qint64 of) {
        total = std::max(total, of);
        reachedTotal = reachedTotal || (of > 0 && sent == of);
    };
    const QJsonObject answer = awaitTask(client->send(request)).data.toObject();
    EXPECT_EQ(answer.value("fileName").toString(), "photo.jpg");
    EXPECT_EQ(answer.value("fileContentType").toString(), "image/jpeg");
    EXPECT_EQ(answer.value("fileBytes").toInt(), 100000);
    // Progress counts the whole multipart body, so the text field, part headers and boundaries
    // push the total past the file's own 100000 bytes.
    EXPECT_GT(total, 100000);
    EXPECT_TRUE(reachedTotal);
}

TEST_F(ApiClientUploadTest, AReplayedUploadIsBuiltAgainFromItsExtras) {
    server().control("expire-tokens");
    // The first attempt carries the name photo.jpg from the form. The different name in extras
    // shows which form the server's answer describes: it is trimmed, and its quotes arrive as %22.
    const ApiResponse response = awaitTask(client->send(
        upload({{"uploadFilePath", photoPath}, {"uploadFileName", " Holiday \"2026\".jpg "}})));
    const QJsonObject answer = response.data.toObject();
    EXPECT_EQ(answer.value("fileName").toString(), "Holiday %222026%22.jpg");
    EXPECT_EQ(answer.value("fileContentType").toString(), "image/jpeg");
    EXPECT_EQ(answer.value("fileBytes").toInt(), 100000);
    // The rejected upload and its replay make two, with a single token refresh between them.
    EXPECT_EQ(countRequests("/api/test-probes/upload"), 2);
    EXPECT_EQ(countRequests("/api/auth/refresh"), 1);
    EXPECT_EQ(authInvalid, 0);
}

TEST_F(ApiClientUploadTest, AnUploadThatCannotBeBuiltAgainEndsTheSession) {
    server().control("expire-tokens");
    // With empty extras the refresh still runs, but the upload can't be repeated, so the caller
    // gets the first 401 and the auth-invalid callback fires once.
    const ApiError expired = awaitFailure<ApiError>(client->send(upload({})));
    EXPECT_EQ(expired.statusCode.value_or(0), 401);
    EXPECT_EQ(authInvalid, 1);
    EXPECT_EQ(countRequests("/api/test-probes/upload"), 1);  // never replayed
    EXPECT_EQ(countRequests("/api/auth/refresh"), 1);
    EXPECT_TRUE(DeviceIssueLog::pendingRecords().isEmpty());
}

TEST_F(ApiClientUploadTest, RedirectsCarryTheTokenOnlyWithinTheServersOrigin) {
    server().control("clear-origin2-requests");
    const QString outside = server().origin2Url().toString() + "/preview.json";
    const QString redirect = "/api/test-probes/redirect?to=";

    // The target is percent-encoded so that its own colon and slashes stay inside the to
    // parameter.
    const ApiError error =
        awaitFailure<ApiError>(client->get(redirect + QUrl::toPercentEncoding(outside)));
    // While a token is held, a redirect to another origin is not followed: the 302 itself comes
    // back as the failure and the second server sees no request.
    EXPECT_EQ(error.kind, ApiErrorKind::badResponse);
    EXPECT_EQ(error.statusCode.value_or(0), 302);
    EXPECT_TRUE(server().origin2Requests().isEmpty());

    const ApiResponse inside = awaitTask(client->get(redirect + "%2Fapi%2Fauth%2Fme"));
    EXPECT_EQ(inside.data.toObject().value("user").toObject().value("id").toString(),
              demo::kAdminId);

    client->configure(std::nullopt, std::nullopt);  // nothing to leak: followed
    const ApiResponse followed =
        awaitTask(client->get(redirect + QUrl::toPercentEncoding(outside)));
    EXPECT_EQ(followed.statusCode, 200);
    ASSERT_EQ(server().origin2Requests().size(), 1);
    EXPECT_TRUE(server().origin2Requests()[0].toObject().value("authorization").isNull());
}

}  // namespace
