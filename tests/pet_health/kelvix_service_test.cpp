// The pet-health service client against the dev server: every operation's
// records, the vaccination enrichment of the list (concurrent, only for the
// kittens without, a failure leaving its kitten as it was), wrong answer
// shapes failing with the key they broke, the lenient answers, ids kept as
// one path segment and the report as raw bytes.

#include "core/net/api_errors.h"
#include "pet_health_fixture.h"

#include <QUrlQuery>

namespace {

class KelvixServiceTest : public PetHealthTest {};

// Keeps the order of the list, so one comparison checks both which kittens came back and in what
// sequence.
QStringList ids(const QList<KelvixKitten>& kittens) {
    QStringList out;
    for (const auto& k : kittens) out.append(k.id);
    return out;
}

// The id doubles as the name, and the vaccinations go in as given, without passing through the
// record types.
QJsonObject rawKitten(const QString& id, const QJsonArray& vaccinations) {
    return {{"id", id}, {"name", id}, {"vaccinations", vaccinations}};
}

}  // namespace

// The calls share one signed-in service and one server state, so their order matters: the weight
// added near the end changes what the following read of the same kitten returns.
TEST_F(KelvixServiceTest, EveryOperationReturnsItsRecords) {
    KelvixService& service = signedIn();
    EXPECT_EQ(awaitTask(service.getStatus()), (KelvixStatus{true, true}));

    const QList<JsonNode> raw = awaitTask(service.listKittensRaw());
    ASSERT_EQ(raw.size(), 3);
    EXPECT_TRUE(raw[1].find(u"profileImagePath")) << "raw maps keep the server's own keys";

    // The raw call hands back the node, and turning it into a record is left to the caller.
    const KelvixKitten detail =
        KelvixKitten::fromJson(awaitTask(service.getKittenRaw(QStringLiteral("k-mici"))));
    EXPECT_EQ(requestCount(server(), "GET", "/api/kelvix/kittens/k-mici"), 1)
        << "ordinary ids go unchanged";
    EXPECT_EQ(detail.name, "Mici");
    // The server's relative image path has been completed with the test server's own address, so
    // the expected text is built from that address and not from a constant.
    EXPECT_EQ(detail.profileImageUrl,
              server().origin2Url().toString() + "/api/uploads/kittens/mici.png");
    EXPECT_EQ(detail.dailyActivities.size(), 2);
    EXPECT_EQ(detail.events.size(), 1);
    EXPECT_EQ(detail.noteItems.size(), 1);

    const auto vaccinations = awaitTask(service.getVaccinations(QStringLiteral("k-mici")));
    ASSERT_EQ(vaccinations.size(), 2);
    EXPECT_EQ(vaccinations[1].validUntil, "20261115");

    EXPECT_EQ(awaitTask(service.getKittenSensitiveFields(QStringLiteral("k-cirmi"))),
              (KelvixSensitiveFields{"900123000000002", "HU-PASS-0002"}));

    const KelvixBloodTestDetail panel =
        awaitTask(service.getBloodTest(QStringLiteral("k-mici"), QStringLiteral("bt-mici-1")));
    EXPECT_EQ(panel.testResults.size(), 5);
    EXPECT_EQ(panel.abnormalCount(), 2);
    EXPECT_EQ(panel.testResults[1].unit, "10^9/L");
    EXPECT_TRUE(panel.testResults[2].isSubParameter());

    const auto written = awaitTask(
        service.getBloodTestInterpretation(QStringLiteral("k-mici"), QStringLiteral("bt-mici-1")));
    EXPECT_FALSE(written.pending);
    EXPECT_TRUE(written.textForLocale("hu")->startsWith("A feh"));
    const auto pending = awaitTask(
        service.getBloodTestInterpretation(QStringLiteral("k-mici"), QStringLiteral("bt-mici-2")));
    EXPECT_TRUE(pending.pending) << "read from the body itself without \"interpretation\"";

    const auto summaries = awaitTask(service.getHealthSummaries(QStringLiteral("k-mici")));
    ASSERT_EQ(summaries.size(), 2);
    EXPECT_EQ(summaries[0].weekKey, "2026-W50");
    // The caller passes only the kitten's id, so the limit in the query is the service's own
    // default.
    EXPECT_EQ(lastRequest(server(), "GET", "/api/kelvix/kittens/k-mici/health-summaries")
                  .value("query")
                  .toString(),
              "limit=52");

    const auto diffs = awaitTask(service.getWeightDiffs());
    ASSERT_EQ(diffs.size(), 2);
    // The negative difference arrives with its sign, meaning the kitten lost weight.
    EXPECT_EQ(diffs[1].diffGrams, -60);
    EXPECT_EQ(diffs[1].profileImageUrl,
              server().origin2Url().toString() + "/api/uploads/kittens/cirmi.png");

    // The returned record is the one the server stored. Comparing the whole request body also
    // proves that nothing besides the grams was sent.
    const KelvixWeightRecord added = awaitTask(service.addWeight(QStringLiteral("k-bogyo"), 3100));
    EXPECT_EQ(added.weightGrams, 3100);
    EXPECT_EQ(lastRequest(server(), "POST", "/api/kelvix/kittens/k-bogyo/weights").value("body"),
              QJsonObject({{"weightGrams", 3100}}));
    // Reading the kitten again shows that the weight was kept by the server and not merely echoed
    // in the answer.
    EXPECT_EQ(KelvixKitten::fromJson(awaitTask(service.getKittenRaw(QStringLiteral("k-bogyo"))))
                  .weightRecords.size(),
              2);

    const auto pdf =
        awaitTask(service.downloadHealthReportPdf(QStringLiteral("k-mici"), QStringLiteral("hu")));
    // The report is optional, so its presence is asserted before the bytes are looked at.
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->startsWith("%PDF-"));
    EXPECT_EQ(lastRequest(server(), "GET", "/api/kelvix/kittens/k-mici/health-report.pdf")
                  .value("query")
                  .toString(),
              "locale=hu");
}

TEST_F(KelvixServiceTest, ListAsksForVaccinationsOnlyOfKittensWithoutAndAllAtOnce) {
    KelvixService& service = signedIn();
    // Held long enough that requests sent one after the other could not overlap.
    delayNext("/api/kelvix/kittens/k-cirmi/vaccinations", 400);
    delayNext("/api/kelvix/kittens/k-bogyo/vaccinations", 400);
    const QList<KelvixKitten> kittens = awaitTask(service.listKittens());
    // The kittens keep the server's order even though the vaccination requests run side by side
    // and may finish in any order.
    EXPECT_EQ(ids(kittens), (QStringList{"k-mici", "k-cirmi", "k-bogyo"}));
    EXPECT_EQ(kittens[0].vaccinations.size(), 2) << "inline vaccinations kept";
    EXPECT_EQ(kittens[1].vaccinations.size(), 1) << "fetched by their own route";
    // This kitten was asked about as well, as the request count below shows, and the server simply
    // has no vaccinations for it.
    EXPECT_TRUE(kittens[2].vaccinations.isEmpty());
    EXPECT_EQ(requestCount(server(), "GET", "/api/kelvix/kittens/k-mici/vaccinations"), 0);
    EXPECT_EQ(requestCount(server(), "GET", "/api/kelvix/kittens/k-cirmi/vaccinations"), 1);
    EXPECT_EQ(requestCount(server(), "GET", "/api/kelvix/kittens/k-bogyo/vaccinations"), 1);
    // Two kittens lack vaccinations, so a peak of two means that both requests were open together;
    // one after the other would peak at one. The list request is not counted, since its path ends
    // before "/k-".
    EXPECT_EQ(maxInFlight("/api/kelvix/kittens/k-"), 2);
}

// One kitten succeeds, one gets a server error and one gets an answer of the wrong shape, all
// within the same list call. Neither problem may fail the list or touch a neighbour.
TEST_F(KelvixServiceTest, AFailingVaccinationRequestLeavesOnlyItsKittenAsItWas) {
    KelvixService& service = signedIn();
    const QJsonArray one = {QJsonObject{{"id", "v1"}, {"vaccineName", "Rabies"}}};
    // The vaccinations sit under "detail" and do not reach the list answer; otherwise b and c
    // would keep theirs below. So all three kittens are asked about, and the one that a ends up
    // with comes from its own route.
    kelvix({{"kittens", QJsonArray{QJsonObject{{"detail", rawKitten("a", one)}},
                                   QJsonObject{{"detail", rawKitten("b", one)}},
                                   QJsonObject{{"detail", rawKitten("c", one)}}}}});
    failNext("/api/kelvix/kittens/b/vaccinations", QJsonObject{{"error", "down"}}, 503);
    failNext("/api/kelvix/kittens/c/vaccinations", QJsonObject{{"items", one}});
    const QList<KelvixKitten> kittens = awaitTask(service.listKittens());
    ASSERT_EQ(kittens.size(), 3);
    EXPECT_EQ(kittens[0].vaccinations.size(), 1);
    EXPECT_TRUE(kittens[1].vaccinations.isEmpty()) << "the failed request changes nothing";
    EXPECT_TRUE(kittens[2].vaccinations.isEmpty()) << "an answer that is no list is empty";
}

// The path has two jobs: it says which route gets the malformed body and which service call is
// made. The name becomes part of the test's name and must be unique.
struct ShapeCase {
    const char* name;
    const char* path;
    const char* body;
    const char* key;  // the key the error names
};

class KelvixServiceShapes : public KelvixServiceTest,
                            public ::testing::WithParamInterface<ShapeCase> {
protected:
    // Turns a path into the service call that requests it, and drops the record so that every
    // branch has the same task type. The path is taken by value because a coroutine may run on
    // after the caller's argument is gone; the service is only referenced and must outlive the
    // task. The ids are fixed, so table rows have to use k-mici and bt-mici-1.
    QCoro::Task<void> call(KelvixService& s, QString path) {
        if (path == "/api/kelvix/status") {
            auto t = s.getStatus();
            co_await std::move(t);
        } else if (path == "/api/kelvix/kittens") {
            auto t = s.listKittens();
            co_await std::move(t);
        } else if (path == "/api/kelvix/weight-diffs") {
            auto t = s.getWeightDiffs();
            co_await std::move(t);
        } else if (path.endsWith("/health-summaries")) {
            auto t = s.getHealthSummaries(QStringLiteral("k-mici"));
            co_await std::move(t);
        } else if (path.endsWith("/interpretation")) {
            auto t =
                s.getBloodTestInterpretation(QStringLiteral("k-mici"), QStringLiteral("bt-mici-1"));
            co_await std::move(t);
        } else if (path.endsWith("/bt-mici-1")) {
            auto t = s.getBloodTest(QStringLiteral("k-mici"), QStringLiteral("bt-mici-1"));
            co_await std::move(t);
        } else if (path.endsWith("/sensitive")) {
            auto t = s.getKittenSensitiveFields(QStringLiteral("k-mici"));
            co_await std::move(t);
        } else if (path.endsWith("/weights")) {
            auto t = s.addWeight(QStringLiteral("k-mici"), 4000);
            // The weight sent does not matter, because the planted answer replaces whatever the
            // server would have stored.
            co_await std::move(t);
        } else {
            // Every path without a branch of its own ends up here. A row for a new route therefore
            // needs a new branch, or its planted answer is never requested.
            auto t = s.getKittenRaw(QStringLiteral("k-mici"));
            co_await std::move(t);
        }
    }
};

TEST_P(KelvixServiceShapes, WrongShapeFailsNamingTheKey) {
    const ShapeCase& c = GetParam();
    KelvixService& service = signedIn();
    const QString path = QString::fromUtf8(c.path);
    // QJsonValue cannot be built from a document directly, so arrays and objects are unpacked
    // separately. A body that does not parse as JSON gives a null document and is sent as a plain
    // text value instead.
    failNext(path, QJsonDocument::fromJson(c.body).isNull()
                       ? QJsonValue(QString::fromUtf8(c.body))
                       : (QJsonDocument::fromJson(c.body).isArray()
                              ? QJsonValue(QJsonDocument::fromJson(c.body).array())
                              : QJsonValue(QJsonDocument::fromJson(c.body).object())));
    // Asking for this exact type separates a shape error from the ApiError that a refused request
    // gives.
    const RecordParseError e = awaitFailure<RecordParseError>(call(service, path));
    EXPECT_EQ(e.path(), QString::fromUtf8(c.key)) << e.what();
}

// Paths start at the root of the answer, so a kitten's bad id is reported as "kittens[0].id",
// wrapper key included. DetailNotObject shows that the raw call itself refuses a list, before any
// record is read. The sensitive fields do not convert numbers to text as vaccinations do.
// StoredWeight lacks both its date and its grams, and the date is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Table, KelvixServiceShapes,
    ::testing::Values(
        ShapeCase{"StatusFlag", "/api/kelvix/status", R"({"enabled": "yes"})", "enabled"},
        ShapeCase{"KittensNotList", "/api/kelvix/kittens", R"({"kittens": {}})", "kittens"},
        ShapeCase{"KittenNotObject", "/api/kelvix/kittens", R"({"kittens": [1]})", "kittens[0]"},
        ShapeCase{"KittenId", "/api/kelvix/kittens", R"({"kittens": [{"id": 1}]})",
                  "kittens[0].id"},
        ShapeCase{"DetailNotObject", "/api/kelvix/kittens/k-mici", R"([])", ""},
        ShapeCase{"PanelResults", "/api/kelvix/kittens/k-mici/bloodtests/bt-mici-1",
                  R"({"id": "b", "testDate": "d", "testResults": [{"value": "1"}]})",
                  "testResults[0].value"},
        ShapeCase{"InterpretationNotObject",
                  "/api/kelvix/kittens/k-mici/bloodtests/bt-mici-1/interpretation",
                  R"({"interpretation": 5})", "interpretation"},
        ShapeCase{"SummariesNotList", "/api/kelvix/kittens/k-mici/health-summaries",
                  R"({"summaries": "x"})", "summaries"},
        ShapeCase{"DiffId", "/api/kelvix/weight-diffs", R"({"diffs": [{"patientId": 2}]})",
                  "diffs[0].patientId"},
        ShapeCase{"SensitiveNumber", "/api/kelvix/kittens/k-mici/sensitive",
                  R"({"microchipNumber": 9001})", "microchipNumber"},
        ShapeCase{"StoredWeight", "/api/kelvix/kittens/k-mici/weights", R"({"id": "w"})", "date"}),
    [](const auto& info) { return std::string(info.param.name); });

// A list key that is null or missing means an empty list, whereas one holding another type is an
// error, as the KittensNotList row shows. Each answer is planted just before the call that uses
// it.
TEST_F(KelvixServiceTest, LenientAnswersGiveEmptyLists) {
    KelvixService& service = signedIn();
    failNext("/api/kelvix/kittens", QJsonObject{{"kittens", QJsonValue::Null}});
    EXPECT_TRUE(awaitTask(service.listKittens()).isEmpty());
    failNext("/api/kelvix/kittens", QJsonObject{});
    EXPECT_TRUE(awaitTask(service.listKittensRaw()).isEmpty());
    failNext("/api/kelvix/weight-diffs", QJsonObject{});
    EXPECT_TRUE(awaitTask(service.getWeightDiffs()).isEmpty());
    failNext("/api/kelvix/kittens/k-mici/health-summaries",
             QJsonObject{{"summaries", QJsonValue::Null}});
    EXPECT_TRUE(awaitTask(service.getHealthSummaries(QStringLiteral("k-mici"))).isEmpty());
    // This route answers with a bare list, so a list wrapped in an object is not unpacked and
    // gives no vaccinations.
    failNext("/api/kelvix/kittens/k-mici/vaccinations",
             QJsonObject{{"vaccinations", QJsonArray{QJsonObject{{"id", "v"}}}}});
    EXPECT_TRUE(awaitTask(service.getVaccinations(QStringLiteral("k-mici"))).isEmpty());
    // An empty body gives no report at all, rather than a report of zero bytes.
    failNext("/api/kelvix/kittens/k-mici/health-report.pdf", QString());
    EXPECT_FALSE(
        awaitTask(service.downloadHealthReportPdf(QStringLiteral("k-mici"), QStringLiteral("en"))));
}

TEST_F(KelvixServiceTest, IdsWithPathAndQueryCharactersArriveAsOneSegment) {
    KelvixService& service = signedIn();
    // Left unescaped, the slash would split the id into two segments, the question mark would
    // start a query and the hash would cut off the rest. The space and the percent sign test the
    // escaping itself.
    const QString odd = QStringLiteral("a/b?c#d %");
    const QString oddTest = QStringLiteral("t/1?x");
    // The panel is stored apart from its kitten, under its own id, so both odd ids have to reach
    // the server intact for the panel to be found.
    kelvix(
        {{"kittens",
          QJsonArray{QJsonObject{
              {"detail", QJsonObject{{"id", odd},
                                     {"bloodTests", QJsonArray{QJsonObject{
                                                        {"id", oddTest}, {"testDate", "d"}}}}}}}}},
         {"panels", QJsonObject{{oddTest, QJsonObject{{"id", oddTest}, {"testDate", "d"}}}}}});
    EXPECT_EQ(KelvixKitten::fromJson(awaitTask(service.getKittenRaw(odd))).id, odd);
    EXPECT_EQ(awaitTask(service.getBloodTest(odd, oddTest)).id, oddTest);
    // The expected segment is "a%2Fb%3Fc%23d%20%25". An id escaped twice would contain "%252F" and
    // match no counted request.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(odd));
    EXPECT_EQ(requestCount(server(), "GET", "/api/kelvix/kittens/" + segment), 1);
    EXPECT_EQ(requestCount(server(), "GET",
                           "/api/kelvix/kittens/" + segment + "/bloodtests/" +
                               QString::fromLatin1(QUrl::toPercentEncoding(oddTest))),
              1);
}

// This account may read the status, where the second flag is false, but not the kittens. The
// refusal must arrive as an ApiError carrying its status code, not as an empty list or a parse
// error, so that callers can tell it from having no kittens.
TEST_F(KelvixServiceTest, RefusalsReachTheCallerAsTheHttpError) {
    KelvixService& service = signedIn(demo::kCsillaEmail);
    EXPECT_EQ(awaitTask(service.getStatus()), (KelvixStatus{true, false}));
    const ApiError e = awaitFailure<ApiError>(service.listKittens());
    EXPECT_EQ(e.statusCode, 403);
}
