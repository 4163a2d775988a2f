// The device issue log on its own: what it keeps, how repeats fold together,
// what survives a restart and which failures never reach it.

#include "services/diagnostics/device_issue_log.h"
#include "core/net/api_errors.h"
#include "issue_log_fixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records go in through static calls on DeviceIssueLog and show up in the state of the log that
// the installation runs. The records still pending are shared by the whole process, so they are
// cleared before and after each test.
class DeviceIssueLogTest : public ::testing::Test {
protected:
    void SetUp() override { DeviceIssueLog::clearPending(); }
    // The app goes first, while the preferences still point to its directory. Then leftovers are
    // dropped and the path override is lifted, so the next test starts from neither.
    void TearDown() override {
        app.reset();
        DeviceIssueLog::clearPending();
        Prefs::overridePath({});
    }
    // The directory and the clock outlive the app, so app.reset() followed by start() acts as a
    // restart that finds what the run before has stored.
    DiagnosticsInstallation& start() {
        app = std::make_unique<DiagnosticsInstallation>(dir.path(), clock);
        app->startIssueLog();
        return *app;
    }
    // Refers to the live state, newest activity first. What has to outlast a restart must be
    // copied, as the state goes away with the app.
    const DeviceIssueLogState& entries() { return app->issueLog().state(); }

    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<DiagnosticsInstallation> app;
};

// An empty status stands for a request without an HTTP answer, which is not the same as status 0;
// the filter treats the two differently.
ApiError apiFailure(const char* method, const char* path, std::optional<int> status,
                    ApiErrorKind kind = ApiErrorKind::badResponse, QVariantMap extras = {}) {
    ApiError e(kind, method, path, extras);
    e.statusCode = status;
    e.message = QStringLiteral("server failure");
    return e;
}

}  // namespace

// Two failures with different numbers surround an unrelated one, which shows both the folding and
// the move to the top.
TEST_F(DeviceIssueLogTest, RepeatsThatDifferOnlyInNumbersShareOneEntry) {
    start();
    // 4411 and 17, and likewise 8080 and 9, count as equal when failures are compared, and so do
    // the spaces around the later text. Each record is settled before the clock moves, so it gets
    // its own time.
    DeviceIssueLog::record("Store write failed for item 4411 on port 8080", "media_cache");
    settleRecords();
    clock.advance(1000);
    DeviceIssueLog::record("Other failure", "media_cache");
    settleRecords();
    clock.advance(1000);
    DeviceIssueLog::record("  Store write failed for item 17 on port 9  ", "media_cache");
    settleRecords();

    ASSERT_EQ(entries().size(), 2);
    const DeviceIssueLogEntry& top = entries().first();
    EXPECT_EQ(top.count, 2);
    EXPECT_EQ(top.message, "Store write failed for item 4411 on port 8080");  // the first stays
    // The entry keeps the time of its first failure and moves lastAt on: two steps of 1000 ms lie
    // between the first record and its repeat.
    EXPECT_EQ(top.at.msecsTo(top.lastAt), 2000);
    // The id is the first 16 characters of the fingerprint over source, message and stack.
    EXPECT_EQ(top.id, deviceIssueFingerprint("media_cache", top.message, "").left(16));
    EXPECT_EQ(top.telemetry.value("appVersion").toString(), "v1.6.3-260708");
    EXPECT_EQ(top.telemetry.value("platform").toString(), "windows");
    EXPECT_EQ(top.telemetry.value("locale").toString(), "en");
    // Another source or another first stack line is another failure.
    EXPECT_NE(deviceIssueFingerprint("zone_error", top.message, ""),
              deviceIssueFingerprint("media_cache", top.message, ""));
    // The blank first line of the stack is skipped, so "at a()" is compared with "at b()" and they
    // differ. In the next check both stacks begin with "at a()", and the different second lines do
    // not count.
    EXPECT_NE(deviceIssueFingerprint("zone_error", "x", "\n  at a()\n at b()"),
              deviceIssueFingerprint("zone_error", "x", "  at b()"));
    EXPECT_EQ(deviceIssueFingerprint("zone_error", "x", "\n  at a()\n at b()"),
              deviceIssueFingerprint("zone_error", "x", "  at a()\n at c()"));
}

TEST_F(DeviceIssueLogTest, BlankMessagesAreNotRecordedAndLongStacksAreCut) {
    start();
    DeviceIssueLog::record("   ", "media_cache");
    DeviceIssueLog::recordZoneError("", "stack");
    settleRecords();
    EXPECT_TRUE(entries().isEmpty());

    // Of 7000 characters 6000 are kept and the marker is added after them, so the stored stack is
    // a little longer than 6000.
    DeviceIssueLog::recordZoneError("boom", QString(7000, QLatin1Char('s')));
    settleRecords();
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries().first().stack.size(), 6000 + QStringLiteral("\n\u2026 (truncated)").size());
    EXPECT_TRUE(entries().first().stack.endsWith("(truncated)"));
}

// Fills the log one past its limit of 80 and checks both ends.
TEST_F(DeviceIssueLogTest, TheEightyFirstFailureDropsTheOldestActivity) {
    start();
    for (int i = 0; i < 81; ++i) {
        // Letters and exclamation marks keep the messages apart, since differing numbers would
        // fold into one entry. The last round has i = 80: 80 % 26 = 2 gives C and 80 / 26 + 1 = 4
        // gives four marks, hence "failure C!!!!".
        DeviceIssueLog::record(QStringLiteral("failure %1").arg(QChar('A' + i % 26)) +
                                   QString(i / 26 + 1, QLatin1Char('!')),
                               "media_cache");
        settleRecords();
        clock.advance(10);
    }
    ASSERT_EQ(entries().size(), 80);
    EXPECT_EQ(entries().first().message, "failure C!!!!");
    EXPECT_EQ(entries().last().message, "failure B!");  // "failure A!" fell off
}

TEST_F(DeviceIssueLogTest, EntriesSurviveARestartAndEarlyRecordsLandOnTop) {
    start();
    DeviceIssueLog::record("first run failure", "media_cache");
    settleRecords();
    ASSERT_EQ(entries().size(), 1);
    // A copy, not a reference, because the next line destroys the log it comes from.
    const DeviceIssueLogEntry stored = entries().first();
    app.reset();

    // Recorded while the next run starts, before the log exists.
    DeviceIssueLog::recordZoneError("start-up failure", "at main()");
    // With no log running, the record is held in the pending queue until the next start takes it
    // over.
    EXPECT_EQ(DeviceIssueLog::pendingRecords().size(), 1);
    start();
    settleRecords();
    ASSERT_EQ(entries().size(), 2);
    EXPECT_EQ(entries()[0].message, "start-up failure");
    EXPECT_EQ(entries()[0].source, "zone_error");
    // Compares the whole entry, so a field lost on the way through the store would fail here.
    EXPECT_EQ(entries()[1], stored);
    EXPECT_TRUE(DeviceIssueLog::pendingRecords().isEmpty());
}

TEST_F(DeviceIssueLogTest, UnreadableStoredLinesAreSkipped) {
    // The lines have to be in the preferences before the log starts, as it reads them while
    // starting.
    Prefs::overridePath(dir.path() + "/prefs.ini");
    const QString good = QStringLiteral(
        R"({"id":"abc","at":"2026-12-01T10:00:00.000Z","source":"zone_error","message":"kept"})");
    // The first line is no JSON, the second has no time and the third has one that does not parse.
    // The good line lacks count and lastAt, which then become 1 and the time of the entry itself.
    Prefs::instance().setStringList(
        DeviceIssueLogNotifier::kEntriesKey,
        {"not json", R"({"id":"x","message":"no time"})", R"({"at":"yesterday"})", good});
    Prefs::instance().sync();
    start();
    ASSERT_EQ(entries().size(), 1);
    const DeviceIssueLogEntry& e = entries().first();
    EXPECT_EQ(e.message, "kept");
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.lastAt, e.at);
    EXPECT_EQ(e.at.toUTC(), QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(e.reportedAt);
}

// The newest entry comes first, so last() is "one". Only that id is marked, and after the restart
// the stamp must be on it and not on "two".
TEST_F(DeviceIssueLogTest, ReportedStampsAndClearingAreKept) {
    start();
    DeviceIssueLog::record("one", "media_cache");
    DeviceIssueLog::record("two", "media_cache");
    settleRecords();
    const QString id = entries().last().id;
    // Awaited before the app is torn down, so the restart does not run ahead of the change.
    awaitTask(app->issueLog().markReported({id}));
    app.reset();
    start();
    ASSERT_EQ(entries().size(), 2);
    EXPECT_TRUE(entries().last().reportedAt);
    EXPECT_FALSE(entries().first().reportedAt);
    const QJsonObject stored = entries().last().toJson();
    EXPECT_TRUE(stored.value("reportedAt").toString().endsWith("Z"));

    awaitTask(app->issueLog().clear());
    app.reset();
    start();
    EXPECT_TRUE(entries().isEmpty());
}

TEST(DeviceIssueLogFilter, OnlyServerFailuresOutsideTheSilentProbesAreKept) {
    // Several rows are pairs that differ in one thing: status 0 is kept but no status is not, a
    // token refresh is dropped at 503 but kept at 500, and the paused request is the first row
    // again with one extra flag.
    const struct {
        const char* name;
        ApiError error;
        bool kept;
    } cases[] = {
        {"500", apiFailure("GET", "/api/users", 500), true},
        {"status 0", apiFailure("GET", "/api/users", 0), true},
        {"404", apiFailure("GET", "/api/users", 404), false},
        {"401", apiFailure("GET", "/api/conversations", 401), false},
        {"no answer", apiFailure("GET", "/api/users", std::nullopt, ApiErrorKind::unknown), false},
        {"paused",
         apiFailure("GET", "/api/users", 500, ApiErrorKind::badResponse, {{"pausedReject", true}}),
         false},
        {"own upload", apiFailure("POST", "/api/crash-reports", 500), false},
        {"background sync", apiFailure("POST", "/api/users/me/nivora-location/sync", 500), false},
        {"refresh 503", apiFailure("POST", "/api/auth/refresh", 503), false},
        {"refresh 500", apiFailure("POST", "/api/auth/refresh", 500), true},
        {"upload 500", apiFailure("POST", "/api/media/upload", 500), false},
        {"collar history timeout",
         apiFailure("GET", "/api/tractive/pets/p1/history", 500, ApiErrorKind::receiveTimeout),
         false},
        {"collar pets 500", apiFailure("GET", "/api/tractive/pets/p1", 500), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceIssueLog::shouldRecordApiError(c.error), c.kept) << c.name;
}

TEST(DeviceIssueLogFilter, HarmlessFrameworkNoiseIsDropped) {
    // No log runs in this test, so whatever passes the filter stays in the pending queue, and that
    // is how a kept text is recognised.
    DeviceIssueLog::clearPending();
    const struct {
        const char* text;
        bool kept;
    } cases[] = {
        {"qrc:/qt/qml/Quillo/x.qml:3: TypeError: Cannot read property 'a' of null", true},
        {"qrc:/qt/qml/Quillo/x.qml:9:5: QML Image: Error transferring http://h/a.png - server "
         "replied: Forbidden",
         false},
        {"qrc:/qt/qml/Quillo/x.qml:9:5: QML Image: Error transferring http://h/a.png - server "
         "replied: Internal Server Error",
         true},
        {"qrc:/qt/qml/Quillo/x.qml:9:5: QML Image: Error transferring http://h/a.png - "
         "Connection refused",
         false},
        {"Uncaught exception: WebSocketChannelException: Connection Closed", false},
        // The media cache rebuilds a garbled index and records that itself.
        {"qrc:/qt/qml/Quillo/x.qml:9:5: QML Image: FormatException: Unexpected end of input in "
         "the media index (garbage at the end of the document)",
         false},
        {"qrc:/qt/qml/Quillo/x.qml:9:5: QML Image: FormatException: media index is not a list",
         true},
        {"qrc:/qt/qml/Quillo/x.qml:4: FormatException: Unexpected end of input in the media "
         "index (illegal value)",
         true},
    };
    for (const auto& c : cases) {
        DeviceIssueLog::recordFrameworkError(c.text);
        const auto pending = DeviceIssueLog::pendingRecords();
        EXPECT_EQ(!pending.isEmpty(), c.kept) << c.text;
        // last() must not be called on an empty list, and for dropped texts the list is empty.
        if (!pending.isEmpty()) {
            EXPECT_EQ(pending.last().source, "framework_error");
        }
        // Without this, a kept text would still be pending in the next round and make a dropped
        // one look kept.
        DeviceIssueLog::clearPending();
    }
}
