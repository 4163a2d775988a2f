// The device issue log against the dev server: failed requests become
// entries, and the entries leave the device as crash reports 8 s after the
// last record.

#include "dev_server.h"
#include "issue_log_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives a DiagnosticsInstallation against the dev server and checks which failed requests are
// logged and when the log posts them to /api/crash-reports. Each test installs, starts the issue
// log and, where an upload is expected, signs in. The upload timer runs on the fake clock, while
// requests and answers take real time, so tests advance the clock and then wait. What was sent is
// read back from the server's own list of requests.
class IssueLogUploadTest : public DevServerTest {
protected:
    void TearDown() override {
        // Pending records and the Prefs path are reached through static calls and outlive the
        // installation, so both are reset here or the next test would start with them.
        app.reset();
        DeviceIssueLog::clearPending();
        Prefs::overridePath({});
    }
    // The assignment builds the new installation before it destroys an old one. A test that
    // restarts must therefore call app.reset() first, or two would briefly share the same
    // directory.
    DiagnosticsInstallation& install() {
        app = std::make_unique<DiagnosticsInstallation>(dir.path(), clock, server().baseUrl());
        return *app;
    }
    const DeviceIssueLogState& entries() { return app->issueLog().state(); }

    // GET /api/users answered with `status` once.
    void failUsersWith(int status) {
        server().control("fail-next",
                         {{"path", "/api/users"}, {"method", "GET"}, {"status", status}});
        // The request has to end in an ApiError, and settleRecords then lets the record arrive
        // before entries() is read.
        awaitFailure<ApiError>(app->api().get("/api/users"));
        settleRecords();
    }
    QJsonArray uploads() {
        QJsonArray found;
        for (const auto& r : server().requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("method") == "POST" && o.value("path") == "/api/crash-reports")
                found.append(o.value("body"));
        }
        return found;
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<DiagnosticsInstallation> app;
};

}  // namespace

TEST_F(IssueLogUploadTest, ServerFailuresAreLoggedFoldedAndUploadedAfterTheQuietPeriod) {
    install().startIssueLog();
    app->signIn(demo::kAdminEmail, demo::kPassword);

    failUsersWith(500);
    ASSERT_EQ(entries().size(), 1);
    // A copy, because its id is compared again after the restart, when the list it came from is
    // gone.
    const DeviceIssueLogEntry first = entries().first();
    EXPECT_EQ(first.source, "api_error");
    EXPECT_EQ(first.context.value("path").toString(), "/api/users");
    EXPECT_EQ(first.context.value("method").toString(), "GET");
    EXPECT_EQ(first.context.value("statusCode").toInt(), 500);
    EXPECT_EQ(first.context.value("type").toString(), "badResponse");
    EXPECT_FALSE(first.context.contains("sessionOffline"));

    clock.advance(5000);
    failUsersWith(500);
    // The 404 adds neither an entry nor a count: 500, 500 and 404 leave one entry with count 2.
    failUsersWith(404);
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().first().count, 2);

    // The timer restarted with the last record: nothing before its 8 s.
    server().control("clear-requests");
    clock.advance(7999);
    // Real time for an upload started too early to reach the server and be seen.
    QTest::qWait(300);
    EXPECT_TRUE(uploads().isEmpty());

    // The spy exists before the last millisecond passes, so the signal cannot be missed.
    QSignalSpy uploaded(&app->issueLog(), &DeviceIssueLogNotifier::uploadFinished);
    clock.advance(1);
    ASSERT_TRUE(uploaded.wait(10000));
    EXPECT_TRUE(uploaded.first().first().toBool());
    const QJsonArray bodies = uploads();
    ASSERT_EQ(bodies.size(), 1);
    const QJsonArray sent = bodies.first().toObject().value("entries").toArray();
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject report = sent.first().toObject();
    EXPECT_EQ(report.value("id").toString(), first.id);
    EXPECT_EQ(report.value("count").toInt(), 2);
    EXPECT_EQ(report.value("source").toString(), "api_error");
    EXPECT_TRUE(report.value("firstAt").toString().endsWith("Z"));
    EXPECT_EQ(report.value("telemetry").toObject().value("appVersion").toString(), "v1.6.3-260708");
    EXPECT_EQ(app->issueLog().uploadedCounts().value(first.id), 2);

    // Nothing new: no second upload. A repeat goes up again with its count.
    clock.advance(8000);
    QTest::qWait(200);
    EXPECT_EQ(uploads().size(), 1);
    // The upload carries the running total, 3, and not the one failure added since the last
    // upload.
    failUsersWith(500);
    clock.advance(8000);
    ASSERT_TRUE(uploaded.wait(10000));
    ASSERT_EQ(uploads().size(), 2);
    EXPECT_EQ(uploads().last().toObject().value("entries")[0].toObject().value("count").toInt(), 3);

    // After a restart the entry and what the server has of it are still known.
    app.reset();
    install().startIssueLog();
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().first().count, 3);
    EXPECT_EQ(entries().first().id, first.id);
    EXPECT_EQ(app->issueLog().uploadedCounts().value(first.id), 3);
}

TEST_F(IssueLogUploadTest, AFailingUploadIsRetriedAndNeverLogsItself) {
    install().startIssueLog();
    app->signIn(demo::kAdminEmail, demo::kPassword);
    failUsersWith(502);
    ASSERT_EQ(entries().size(), 1);

    server().control("fail-next", {{"path", "/api/crash-reports"}, {"status", 500}});
    QSignalSpy uploaded(&app->issueLog(), &DeviceIssueLogNotifier::uploadFinished);
    clock.advance(8000);
    ASSERT_TRUE(uploaded.wait(10000));
    // takeFirst empties the spy, so the second takeFirst below reads the retry's result.
    EXPECT_FALSE(uploaded.takeFirst().first().toBool());
    settleRecords();
    EXPECT_EQ(entries().size(), 1);  // the failed upload is not an issue of its own
    // No count is stored for a failed upload, which leaves the entry due for the next one.
    EXPECT_TRUE(app->issueLog().uploadedCounts().isEmpty());

    clock.advance(8000);
    ASSERT_TRUE(uploaded.wait(10000));
    EXPECT_TRUE(uploaded.takeFirst().first().toBool());
    EXPECT_EQ(app->issueLog().uploadedCounts().value(entries().first().id), 1);
}

TEST_F(IssueLogUploadTest, NothingIsUploadedWhileSignedOut) {
    install().startIssueLog();
    // The session's start is awaited first, so the record is made in a settled signed-out state.
    awaitTask(app->session().whenStarted());
    DeviceIssueLog::record("store failed", "media_cache");
    settleRecords();
    ASSERT_EQ(entries().size(), 1);
    server().control("clear-requests");
    clock.advance(8000);
    QTest::qWait(300);
    EXPECT_TRUE(uploads().isEmpty());
}
