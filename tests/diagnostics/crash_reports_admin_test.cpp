// Crash reports as administrators read them: the record and its report map,
// and the admin list against the dev server (load, delete, filed marks that
// outlive a restart, refusals).

#include "services/diagnostics/crash_reports_admin.h"

#include "chat_client_fixture.h"
#include "core/base/prefs.h"
#include "core/net/api_errors.h"
#include "models/record_parse_error.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// A fixed clock value handed to the parser, which uses it for times that are missing or
// unreadable. It is in local time, like the times the parsed record holds.
const QDateTime kCrashNow = QDateTime(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC).toLocalTime();

// Some values conflict on purpose: the context names another user than the record, the telemetry
// has another route, and lastAt carries a +02:00 offset. The tests below use these to show which
// side wins and how times are converted.
QJsonObject fullReport() {
    return {{"id", "u-bence:fp1"},
            {"fingerprint", "fp1"},
            {"userId", "u-bence"},
            {"userName", "Bence"},
            {"source", "api_error"},
            {"message", "GET /api/pets failed\nsecond line"},
            {"stack", "#0 load()\n#1 main()"},
            {"count", 4},
            {"firstAt", "2026-12-01T08:00:00Z"},
            {"lastAt", "2026-12-02T10:15:00.250+02:00"},
            {"appVersion", "1.4.0"},
            {"platform", "linux"},
            {"deviceLabel", "Kitchen PC"},
            {"clientLabel", "desktop"},
            {"route", "/chat"},
            {"context", QJsonObject{{"userId", "someone-else"}, {"chatId", "c1"}}},
            {"telemetry", QJsonObject{{"route", "/old"}, {"memoryMb", 512}}}};
}

// Takes the object by value, so the caller's report stays whole and a case can drop keys without
// touching the next one.
QJsonObject crashWithout(QJsonObject json, const QStringList& keys) {
    for (const QString& k : keys) json.remove(k);
    return json;
}

// Replaces the value if the key exists and adds it otherwise. The object is again a copy, so calls
// can be nested to change several keys.
QJsonObject crashWith(QJsonObject json, const QString& key, const QJsonValue& value) {
    json.insert(key, value);
    return json;
}

}  // namespace

// An explicit JSON null, as in firstAt, is handled like a key that is absent, as lastAt is here.
// Both times become the given clock value, and the default name alone makes up the meta line.
TEST(CrashReportRecord, FillsDefaultsForWhatIsMissing) {
    const CrashReportEntry r = CrashReportEntry::fromJson(
        QJsonObject{{"id", "x"}, {"message", "boom"}, {"firstAt", QJsonValue::Null}}, kCrashNow);
    EXPECT_EQ(r.userName, "Unknown");
    EXPECT_EQ(r.source, "unknown");
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.firstAt, kCrashNow);
    EXPECT_EQ(r.lastAt, kCrashNow);
    EXPECT_FALSE(r.appVersion.has_value());
    EXPECT_TRUE(r.context.isEmpty());
    EXPECT_EQ(r.metaLine(), "Unknown");
}

// Odd counts and times are bent into something usable instead of refusing the report. Most rows
// change either the count or the time, so a failure points to one rule.
TEST(CrashReportRecord, ReadsCountsAndTimesLeniently) {
    struct Case {
        const char* name;
        QJsonValue count;
        QJsonValue lastAt;
        int wantCount;
        QDateTime wantLastAt;
    };
    // The instant that several rows must arrive at: 10:15:00.250 at +02:00 is 08:15:00.250 in UTC.
    const QDateTime tenFifteenUtc(QDate(2026, 12, 2), QTime(8, 15, 0, 250), Qt::UTC);
    // A count of 3.9 is cut to 3, not rounded to 4. The number 20261202 is read as the digits of a
    // date and gives local midnight on 2 December 2026, while 12.5 makes no date and falls back to
    // the clock value, just as "yesterday" does.
    const Case cases[] = {
        {"fraction truncated", 3.9, "2026-12-02T10:15:00.250+02:00", 3, tenFifteenUtc},
        {"whole count", 2, "2026-12-02T08:15:00.250Z", 2, tenFifteenUtc},
        {"time that does not parse", 1, "yesterday", 1, kCrashNow},
        {"number that reads as no date", 1, 12.5, 1, kCrashNow},
        {"number read as a compact date", 1, 20261202, 1,
         QDateTime(QDate(2026, 12, 2), QTime(0, 0), Qt::LocalTime)},
        {"compact lenient form", 1, "20261202T081500.250Z", 1, tenFifteenUtc},
    };
    for (const Case& c : cases) {
        const CrashReportEntry r = CrashReportEntry::fromJson(
            crashWith(crashWith(fullReport(), "count", c.count), "lastAt", c.lastAt), kCrashNow);
        EXPECT_EQ(r.count, c.wantCount) << c.name;
        EXPECT_EQ(r.lastAt, c.wantLastAt) << c.name;
        // Comparing two QDateTime values compares the instants, so a UTC result would pass the
        // check above. The time spec is therefore checked on its own.
        EXPECT_EQ(r.lastAt.timeSpec(), Qt::LocalTime) << c.name;
    }
}

// The limit of the leniency: a missing field gets a default, but a value of another JSON type
// throws. That includes the count "3", a string that would convert to a number without trouble.
TEST(CrashReportRecord, RefusesValuesOfTheWrongWireType) {
    const std::pair<const char*, QJsonValue> cases[] = {
        {"message", 42},  {"userName", true},       {"count", "3"},          {"context", "chat"},
        {"telemetry", 1}, {"route", QJsonObject{}}, {"stack", QJsonArray{}},
    };
    for (const auto& [key, value] : cases)
        EXPECT_THROW(CrashReportEntry::fromJson(crashWith(fullReport(), key, value), kCrashNow),
                     RecordParseError)
            << key;
}

// Parts follow the order name, version, platform, device label, route. The client label "desktop"
// is in the report but not in the line.
TEST(CrashReportRecord, MetaLineJoinsThePartsThatArePresent) {
    const CrashReportEntry full = CrashReportEntry::fromJson(fullReport(), kCrashNow);
    EXPECT_EQ(full.metaLine(), "Bence \u00B7 1.4.0 \u00B7 linux \u00B7 Kitchen PC \u00B7 /chat");
    // Dropped keys and an empty route are left out together with their separators, so no doubled
    // or trailing dots remain.
    const CrashReportEntry some = CrashReportEntry::fromJson(
        crashWith(crashWithout(fullReport(), {"appVersion", "deviceLabel"}), "route", ""),
        kCrashNow);
    EXPECT_EQ(some.metaLine(), "Bence \u00B7 linux");
    // An empty name is kept as empty and does not turn into "Unknown", which stands in for a
    // missing one. With no part left, the line is an empty string.
    const CrashReportEntry nameless = CrashReportEntry::fromJson(
        crashWith(crashWithout(fullReport(), {"appVersion", "platform", "deviceLabel", "route"}),
                  "userName", ""),
        kCrashNow);
    EXPECT_EQ(nameless.metaLine(), "");
}

// The map regroups the record: user facts go into the context, while platform and route go into
// the telemetry. Both start from the objects that came with the report.
TEST(CrashReportRecord, ItsReportMapCarriesTheFingerprintAndTheServersFacts) {
    const QJsonObject map = CrashReportEntry::fromJson(fullReport(), kCrashNow).toReportPayload();
    // QJsonObject lists its keys sorted, so the whole key set can be compared at once, and an
    // extra top-level key such as userId would fail here.
    EXPECT_EQ(map.keys(), (QStringList{"context", "count", "firstAt", "id", "lastAt", "message",
                                       "source", "stack", "telemetry"}));
    EXPECT_EQ(map["id"].toString(), "fp1");
    EXPECT_EQ(map["count"].toInt(), 4);
    EXPECT_EQ(map["firstAt"].toString(), "2026-12-01T08:00:00.000Z");
    // Times go out in UTC with milliseconds: 10:15:00.250+02:00 becomes 08:15:00.250Z, and
    // firstAt, sent without a fraction, gains ".000".
    EXPECT_EQ(map["lastAt"].toString(), "2026-12-02T08:15:00.250Z");
    const QJsonObject context = map["context"].toObject();
    EXPECT_EQ(context["crashReportId"].toString(), "u-bence:fp1");
    // The record's own user replaces "someone-else" from the report's context, while chatId, which
    // does not collide with anything, is carried over.
    EXPECT_EQ(context["userId"].toString(), "u-bence");
    EXPECT_EQ(context["userName"].toString(), "Bence");
    EXPECT_EQ(context["chatId"].toString(), "c1");
    const QJsonObject telemetry = map["telemetry"].toObject();
    EXPECT_EQ(telemetry["route"].toString(), "/chat");  // the field wins
    EXPECT_EQ(telemetry["platform"].toString(), "linux");
    EXPECT_EQ(telemetry["memoryMb"].toInt(), 512);

    // Without the field, the telemetry keeps its own route and gains nothing.
    const QJsonObject bare =
        CrashReportEntry::fromJson(crashWithout(fullReport(), {"route", "clientLabel"}), kCrashNow)
            .toReportPayload()["telemetry"]
            .toObject();
    EXPECT_EQ(bare["route"].toString(), "/old");
    EXPECT_FALSE(bare.contains("clientLabel"));
}

// Separates what is dropped quietly from what is an error. Entries that are no objects, or lack an
// id or a message, are skipped and the rest of the list still loads.
TEST(CrashReportList, KeepsOnlyObjectsWithAnIdAndAMessageInTheServersOrder) {
    const QJsonObject b = crashWith(fullReport(), "id", "b");
    const QJsonObject a = crashWith(fullReport(), "id", "a");
    struct Case {
        const char* name;
        QJsonValue body;
        QStringList ids;
    };
    // A body without a usable "reports" array gives an empty list and no exception. The reports
    // are sent as b, then a, so sorting by id would show up as a wrong order.
    const Case cases[] = {
        {"no body", QJsonValue(), {}},
        {"no reports key", QJsonObject{{"items", QJsonArray{b}}}, {}},
        {"reports not an array", QJsonObject{{"reports", b}}, {}},
        {"order kept", QJsonObject{{"reports", QJsonArray{b, a}}}, {"b", "a"}},
        {"non-objects skipped",
         QJsonObject{{"reports", QJsonArray{1, "x", b, QJsonValue()}}},
         {"b"}},
        {"empty message skipped",
         QJsonObject{{"reports", QJsonArray{crashWith(a, "message", ""), b}}},
         {"b"}},
        {"missing id skipped",
         QJsonObject{{"reports", QJsonArray{crashWithout(a, {"id"}), b}}},
         {"b"}},
    };
    for (const Case& c : cases) {
        QStringList ids;
        for (const CrashReportEntry& r : crashReportsFromListBody(c.body, kCrashNow)) ids << r.id;
        EXPECT_EQ(ids, c.ids) << c.name;
    }
    // One report with a count of the wrong type makes the whole call throw, even though b before
    // it is fine. It is not skipped like an entry without a message.
    EXPECT_THROW(
        crashReportsFromListBody(
            QJsonObject{{"reports", QJsonArray{b, crashWith(a, "count", "many")}}}, kCrashNow),
        RecordParseError);
}

namespace {

// Drives the notifier through the client's container with no page on top. Its state, the stored
// preference and the server's own list are checked against one another.
class CrashReportsAdminTest : public DevServerTest {
protected:
    // Seeds before signing in, so the reports are there for the first load. One id holds
    // characters with a meaning in URLs, and one report has an empty message, which the server
    // stores but the client should leave out.
    void SetUp() override {
        DevServerTest::SetUp();
        server().control("seed-crash-reports",
                         {{"reports", QJsonArray{seeded("u-bence", "fp-1", "Upload failed"),
                                                 seeded("u-csilla", "a/b?c", "Zone save failed"),
                                                 seeded("u-bence", "fp-empty", "")}}});
        anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
        ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    }
    static QJsonObject seeded(const char* user, const char* entry, const char* message) {
        return {{"userId", user},
                {"entryId", entry},
                {"message", message},
                {"source", "api_error"},
                {"lastAt", "2026-12-10T10:00:00.000Z"},
                {"count", 2}};
    }
    // Reads from the current client at every call, so it still gives the right notifier after a
    // test has replaced the client.
    CrashReportsAdminNotifier& reports() { return anna->container.read(crashReportsAdminProvider); }
    // Sorted, so comparisons do not depend on the server's order. A state without a value gives an
    // empty list too, which is why the tests wait for hasValue() first.
    QStringList ids() {
        QStringList out;
        for (const CrashReportEntry& r :
             reports().state().value.value_or(QList<CrashReportEntry>{}))
            out << r.id;
        out.sort();
        return out;
    }
    // Looks at the stored preference itself, so a mark held just in memory would be noticed.
    QStringList storedFiled() {
        return Prefs::instance()
            .stringList(CrashReportsAdminNotifier::kFiledPreference)
            .value_or(QStringList{});
    }

    QTemporaryDir dir;
    std::unique_ptr<ChatClient> anna;
};

}  // namespace

// Three reports are seeded and two arrive; the one with the empty message is missing.
TEST_F(CrashReportsAdminTest, LoadsOnceAskingForThreeHundredAndSkipsReportsWithoutAMessage) {
    ASSERT_TRUE(waitFor([&] { return reports().state().hasValue(); }));
    EXPECT_EQ(ids(), (QStringList{"u-bence:fp-1", "u-csilla:a/b?c"}));
    const CrashReportEntry first = reports().state().value->first();
    EXPECT_EQ(first.count, 2);
    EXPECT_FALSE(first.userName.isEmpty());
    int reads = 0;
    for (const auto& r : server().requests()) {
        const QJsonObject o = r.toObject();
        // The log also holds requests to other paths, which are passed over. What remains must be
        // a single read with limit=300, so a second load would fail the count.
        if (o["path"].toString() != "/api/crash-reports") continue;
        ++reads;
        EXPECT_EQ(o["query"].toString(), "limit=300");
    }
    EXPECT_EQ(reads, 1);
}

TEST_F(CrashReportsAdminTest, AnIdHoldingSlashAndQuestionMarkDeletesItsOwnReportAndItsMark) {
    ASSERT_TRUE(waitFor([&] { return reports().state().hasValue(); }));
    reports().markFiled("u-csilla:a/b?c");
    reports().markFiled("u-bence:fp-1");
    // The marks are stored in the order they were made, unlike ids(), which sorts.
    EXPECT_EQ(storedFiled(), (QStringList{"u-csilla:a/b?c", "u-bence:fp-1"}));

    // The id is part of the request path. Unescaped, its slash would split the path and its
    // question mark would start a query, so the delete would name something else.
    awaitTask(reports().remove("u-csilla:a/b?c"));
    EXPECT_EQ(ids(), QStringList{"u-bence:fp-1"});
    EXPECT_FALSE(reports().isFiled("u-csilla:a/b?c"));
    EXPECT_EQ(storedFiled(), QStringList{"u-bence:fp-1"});
    // The server agrees: only the other report is left.
    const QString token = server().signIn(demo::kAdminEmail).object()["accessToken"].toString();
    const QJsonArray left =
        server().request("GET", "/api/crash-reports", {}, token).object()["reports"].toArray();
    ASSERT_EQ(left.size(), 2);  // the message-less one is still stored
    for (const auto& r : left) EXPECT_NE(r.toObject()["id"].toString(), "u-csilla:a/b?c");
}

// The first client is destroyed before the second is built on the same directory, which is what
// carries the mark across. The marks are asked for without waiting for the list, so they do not
// depend on it.
TEST_F(CrashReportsAdminTest, FiledMarksOutliveARestartOfTheApp) {
    ASSERT_TRUE(waitFor([&] { return reports().state().hasValue(); }));
    reports().markFiled("u-bence:fp-1");
    anna.reset();
    anna = std::make_unique<ChatClient>(dir.path() + "/anna", server().baseUrl());
    ASSERT_TRUE(anna->signIn(demo::kAdminEmail));
    EXPECT_TRUE(reports().isFiled("u-bence:fp-1"));
    EXPECT_FALSE(reports().isFiled("u-csilla:a/b?c"));
}

TEST_F(CrashReportsAdminTest, AFailedDeleteOrReloadChangesNothingButTheState) {
    ASSERT_TRUE(waitFor([&] { return reports().state().hasValue(); }));
    reports().markFiled("u-bence:fp-1");
    // The path is given in its escaped form, with the colon of the id as %3A. The failure must
    // leave both the list and the mark as they were.
    server().control("fail-next", {{"path", "/api/crash-reports/u-bence%3Afp-1"}, {"status", 500}});
    awaitFailure<ApiError>(reports().remove("u-bence:fp-1"));
    EXPECT_EQ(ids(), (QStringList{"u-bence:fp-1", "u-csilla:a/b?c"}));
    EXPECT_TRUE(reports().isFiled("u-bence:fp-1"));

    // A refresh publishes loading, then the error, and raises it.
    QList<CrashReportsState::Status> seen;
    QObject watcher;
    // Listening starts after the first load, so the collected states belong to the refresh alone.
    reports().listen(&watcher, [&](const auto&, const CrashReportsState& s) { seen << s.status; });
    server().control("fail-next", {{"path", "/api/crash-reports"}, {"status", 503}});
    awaitFailure<ApiError>(reports().refresh());
    EXPECT_EQ(seen, (QList{CrashReportsState::Status::loading, CrashReportsState::Status::error}));

    // A crafted answer: non-objects and message-less reports never reach the list.
    server().control(
        "fail-next",
        {{"path", "/api/crash-reports"},
         {"status", 200},
         {"body", QJsonObject{{"reports", QJsonArray{7, QJsonObject{{"id", "z"}, {"message", "m"}},
                                                     QJsonObject{{"id", "y"}}}}}}});
    // "fail-next" with status 200 serves here to plant a body. The number 7 and the report "y"
    // without a message are dropped, and "z" replaces the old list entirely, which also shows that
    // a good refresh recovers from the error before it.
    awaitTask(reports().refresh());
    EXPECT_EQ(ids(), QStringList{"z"});
}

// Unlike the page, which does not ask for such a user, the notifier is read directly here, so the
// load is attempted and ends in an error.
TEST_F(CrashReportsAdminTest, SomeoneWhoIsNotAnAdministratorIsRefused) {
    ChatClient bence(dir.path() + "/bence", server().baseUrl());
    ASSERT_TRUE(bence.signIn(demo::kBenceEmail));
    auto& theirs = bence.container.read(crashReportsAdminProvider);
    // Waits for the end of loading and not for a value, since a value is just what must not come.
    ASSERT_TRUE(waitFor([&] { return !theirs.state().isLoading(); }));
    EXPECT_TRUE(theirs.state().hasError());
    EXPECT_FALSE(theirs.state().hasValue());
}
