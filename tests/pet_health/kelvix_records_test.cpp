// The pet-health records read from the server's JSON: every fallback key,
// the lenient places, each wrong shape failing with the key it broke, the
// record operations and the shared functions (photo address, lenient dates,
// weight change, collar pet match).

#include "models/json/json_text.h"
#include "models/kelvix_models.h"
#include "models/kitten_records.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The profile-image expectations below are built by appending to this base. It has no trailing
// slash, so each appended part starts with one.
const QString kBase = QStringLiteral("https://kelvix.test/api");

// The record parsers take no base address as an argument; they use the one set through
// setKelvixPublicApiBase. The fixture sets it before each test and empties it afterwards, so that
// a test outside this fixture does not inherit it.
class KelvixRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { setKelvixPublicApiBase(kBase); }
    void TearDown() override { setKelvixPublicApiBase({}); }
};

// Takes a record type through the two steps used for a server answer, text to node and node to
// record. R needs a static fromJson that accepts the parsed node. Errors are not caught here, so a
// test can check which one was thrown.
template <class R>
R parse(const char* json) {
    return R::fromJson(parseJsonText(QByteArray(json)));
}

KelvixKitten kitten(const char* json) {
    return parse<KelvixKitten>(json);
}

}  // namespace

// Three kittens walk down the fallback keys. The first fills the preferred keys and puts decoys
// such as "x" in the others, so a wrong order shows up as a wrong value. The second leaves the
// preferred keys null or absent, and the third reaches the date, chip and count sources that
// remain.
TEST_F(KelvixRecordsTest, KittenTakesEachFieldFromItsFirstKeyThatHoldsAValue) {
    const KelvixKitten first = kitten(R"({
        "id": "k1", "name": "Mici", "profileImageUrl": "https://cdn.test/api/uploads/uploads/m.png",
        "profileImagePath": "/uploads/ignored.png",
        "microchipLocation": "left", "transponderLocation": "x",
        "microchipImplantDate": "2023-07-10", "transponderDate": "x", "microchipDate": "x",
        "microchipNumber": "111", "microchip": "x", "transponderNumber": "x",
        "passportNumber": "P1", "passportnr": "x",
        "bloodTestCount": 7.9, "_count": {"bloodTests": 2}, "bloodTests": []})");
    // The doubled "uploads/uploads" is folded into one, and the path key is ignored because the
    // address key already held a value.
    EXPECT_EQ(first.profileImageUrl, "https://cdn.test/api/uploads/m.png");
    EXPECT_EQ(first.microchipLocation, "left");
    EXPECT_EQ(first.microchipImplantDate, "2023-07-10");
    EXPECT_EQ(first.microchipNumber, "111");
    EXPECT_EQ(first.passportNumber, "P1");
    EXPECT_EQ(first.bloodTestCount, 7) << "a number truncated toward zero";

    // A null counts as no value, so the search goes on to the next key: the chip number passes
    // over two nulls before it takes "222" from the third key.
    const KelvixKitten second = kitten(R"({
        "id": "k2", "profileImageUrl": null, "profileImagePath": "/uploads/kittens/c.png",
        "transponderLocation": "neck", "transponderDate": "2022-08-01",
        "microchipNumber": null, "microchip": null, "transponderNumber": "222",
        "passportnr": "P2", "_count": {"bloodTests": 2}})");
    // A missing name reads as empty text, whereas a missing id is an error (see the NoId row
    // below).
    EXPECT_EQ(second.name, "");
    // A server path is completed with the configured base, while the full address of the first
    // kitten kept its own host.
    EXPECT_EQ(second.profileImageUrl, kBase + "/uploads/kittens/c.png");
    EXPECT_EQ(second.microchipLocation, "neck");
    EXPECT_EQ(second.microchipImplantDate, "2022-08-01");
    EXPECT_EQ(second.microchipNumber, "222");
    EXPECT_EQ(second.passportNumber, "P2");
    EXPECT_EQ(second.bloodTestCount, 2);

    // Neither count key is present here, so the kitten's count comes from the three listed panels.
    // Each panel in turn reads its own "_count", and a panel with neither a count nor results
    // gives 0.
    const KelvixKitten third = kitten(R"({
        "id": "k3", "microchipDate": "2024-05-01", "microchip": "333",
        "bloodTests": [{"id": "a", "testDate": "2024-01-01"}, {"id": "b", "testDate": "2024-02-01"},
                       {"id": "c", "testDate": "2024-03-01", "_count": {"testResults": 4}}]})");
    EXPECT_EQ(third.microchipImplantDate, "2024-05-01");
    EXPECT_EQ(third.microchipNumber, "333");
    EXPECT_EQ(third.bloodTestCount, 3) << "the list's length without any count";
    EXPECT_EQ(third.bloodTests[0].resultCount, 0);
    EXPECT_EQ(third.bloodTests[2].resultCount, 4);
    // Without either image key the field has no value at all, which callers can tell apart from an
    // empty text.
    EXPECT_FALSE(third.profileImageUrl);
    EXPECT_EQ(kitten(R"({"id": "k4"})").bloodTestCount, 0);
}

TEST_F(KelvixRecordsTest, KittenReadsItsNestedRecordsAndKeepsTextsAsReceived) {
    const KelvixKitten k = kitten(R"({
        "id": "k1", "name": " Mici ", "sex": "FEMALE", "healthSummary": {"en": "Fine"},
        "weightRecords": [{"id": "w1", "date": "2026-12-01", "weightGrams": 4100.9}],
        "dailyActivities": [{"id": "a1", "activityDate": "2026-12-14", "distanceMeters": 640,
                             "tempHighF": 41.5, "rainMm": null, "weatherCode": 3}],
        "events": [{"id": "e1", "eventAt": "2023-09-02T09:00:00Z"}],
        "noteItems": [{"id": "n1", "title": "Diet", "content": "Wet food"}]})");
    EXPECT_EQ(k.name, " Mici ");
    // The assertion ends the test here when the summary is missing, because the next lines
    // dereference the optional. The size check on the weights protects the indexing in the same
    // way.
    ASSERT_TRUE(k.healthSummary);
    // The JSON names no generator, so this value is the default that the record fills in.
    EXPECT_EQ(k.healthSummary->generatedBy, "nivora");
    EXPECT_EQ(k.healthSummary->en, "Fine");
    ASSERT_EQ(k.weightRecords.size(), 1);
    // Grams are whole numbers and lose their fraction, 4100.9 becoming 4100, while distances and
    // temperatures stay floating point and keep theirs.
    EXPECT_EQ(k.weightRecords[0].weightGrams, 4100);
    EXPECT_EQ(k.dailyActivities[0].distanceMeters, 640.0);
    EXPECT_EQ(k.dailyActivities[0].tempHighF, 41.5);
    // An explicit null reads like a missing key for an optional number.
    EXPECT_FALSE(k.dailyActivities[0].rainMm);
    // Two kinds of absence in one record: a missing title becomes empty text, a missing
    // description stays without a value.
    EXPECT_EQ(k.events[0].title, "");
    EXPECT_FALSE(k.events[0].description);
    EXPECT_EQ(k.noteItems[0].content, "Wet food");
}

// Elsewhere in a kitten a wrong type throws, but here a value that is not a list gives an empty
// list, and odd entries are skipped or converted.
TEST_F(KelvixRecordsTest, VaccinationsAreTheOneLenientList) {
    EXPECT_TRUE(kitten(R"({"id": "k", "vaccinations": {"items": []}})").vaccinations.isEmpty());
    EXPECT_TRUE(kitten(R"({"id": "k", "vaccinations": "none"})").vaccinations.isEmpty());
    // Three entries go in and two come out. The bare text is dropped, the empty object becomes a
    // default record, and in the last one the numbers and the boolean are turned into text, so 7
    // is read as "7".
    const KelvixKitten k = kitten(R"({"id": "k", "vaccinations": [
        "text", {}, {"id": 7, "vaccineName": "Rabies", "vaccinationDate": "2026-02-01",
                     "vaccinationType": true, "validUntil": 20261115}]})");
    ASSERT_EQ(k.vaccinations.size(), 2);
    EXPECT_EQ(k.vaccinations[0], KelvixVaccination{});
    EXPECT_EQ(k.vaccinations[1].id, "7");
    EXPECT_EQ(k.vaccinations[1].vaccinationType, "true");
    EXPECT_EQ(k.vaccinations[1].validUntil, "20261115");

    // copyWith swaps in the given vaccinations and carries the id over from the source.
    const KelvixKitten copy = k.copyWith({KelvixVaccination{.id = "v"}});
    EXPECT_EQ(copy.vaccinations.size(), 1);
    EXPECT_EQ(copy.id, k.id);
}

// One malformed kitten and the error it must cause. The name becomes part of the test's name, so
// it has to be unique and may hold only letters, digits and underscores.
struct WrongShape {
    const char* name;
    const char* json;
    const char* path;  // the key path the error names
};

// This suite does not derive from KelvixRecordsTest, so no base address is set for it. The rows
// check only errors, never a finished image address.
class KelvixWrongShapes : public ::testing::TestWithParam<WrongShape> {};

// A try block is used instead of EXPECT_THROW because the path inside the exception has to be
// compared too. FAIL ends the test when parsing succeeds, and an exception of another type escapes
// to the framework, which reports it as a failure.
TEST_P(KelvixWrongShapes, FailWithAnErrorNamingTheKey) {
    const WrongShape& c = GetParam();
    try {
        (void)parse<KelvixKitten>(c.json);
        FAIL() << "parsed " << c.json;
    } catch (const RecordParseError& e) {
        EXPECT_EQ(e.path(), QString::fromUtf8(c.path)) << e.what();
    }
}

// Paths join object members with dots and give list positions from zero, as in
// "weightRecords[0].weightGrams"; a wrong root has the empty path. A required key that is missing
// is reported in the same way as one of the wrong type. In HugeWeight, 1e300 is a valid JSON
// number but fits no integer, so it is refused rather than truncated. Dates such as "d" pass
// because these records keep dates as text, which leaves the intended key as the one that fails.
INSTANTIATE_TEST_SUITE_P(
    Table, KelvixWrongShapes,
    ::testing::Values(
        WrongShape{"NoId", R"({"name": "x"})", "id"}, WrongShape{"NumericId", R"({"id": 5})", "id"},
        WrongShape{"NumberAsMicrochip", R"({"id": "k", "microchipNumber": 123})",
                   "microchipNumber"},
        WrongShape{"FallbackKeyOfWrongType",
                   R"({"id": "k", "microchipNumber": null, "microchip": false})", "microchip"},
        WrongShape{"PhotoPathNotText", R"({"id": "k", "profileImagePath": 1})", "profileImagePath"},
        WrongShape{"CountNotNumber", R"({"id": "k", "bloodTestCount": "3"})", "bloodTestCount"},
        WrongShape{"CountObjectNotObject", R"({"id": "k", "_count": 3})", "_count"},
        WrongShape{"CountMemberNotNumber", R"({"id": "k", "_count": {"bloodTests": "2"}})",
                   "_count.bloodTests"},
        WrongShape{"SummaryNotObject", R"({"id": "k", "healthSummary": "fine"})", "healthSummary"},
        WrongShape{"SummaryTextNotText", R"({"id": "k", "healthSummary": {"en": 1}})",
                   "healthSummary.en"},
        WrongShape{"WeightsNotList", R"({"id": "k", "weightRecords": {}})", "weightRecords"},
        WrongShape{"WeightItemNotObject", R"({"id": "k", "weightRecords": [1]})",
                   "weightRecords[0]"},
        WrongShape{"WeightWithoutGrams",
                   R"({"id": "k", "weightRecords": [{"id": "w", "date": "2026-01-01"}]})",
                   "weightRecords[0].weightGrams"},
        WrongShape{
            "WeightGramsAsText",
            R"({"id": "k", "weightRecords": [{"id": "w", "date": "d", "weightGrams": "4"}]})",
            "weightRecords[0].weightGrams"},
        WrongShape{
            "HugeWeight",
            R"({"id": "k", "weightRecords": [{"id": "w", "date": "d", "weightGrams": 1e300}]})",
            "weightRecords[0].weightGrams"},
        WrongShape{"BloodTestWithoutDate", R"({"id": "k", "bloodTests": [{"id": "b"}]})",
                   "bloodTests[0].testDate"},
        WrongShape{"BloodTestCountNotObject",
                   R"({"id": "k", "bloodTests": [{"id": "b", "testDate": "d", "_count": []}]})",
                   "bloodTests[0]._count"},
        WrongShape{
            "WeatherCodeNotNumber",
            R"({"id": "k", "dailyActivities": [{"id": "a", "activityDate": "d", "weatherCode": "sun"}]})",
            "dailyActivities[0].weatherCode"},
        WrongShape{"EventWithoutTime", R"({"id": "k", "events": [{"id": "e"}]})",
                   "events[0].eventAt"},
        WrongShape{"NoteTitleNotText", R"({"id": "k", "noteItems": [{"id": "n", "title": 2}]})",
                   "noteItems[0].title"},
        WrongShape{"NotAnObject", R"([])", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KelvixRecordsTest, PanelsReadTheirResultsParametersAndCounts) {
    const auto detail = parse<KelvixBloodTestDetail>(R"({
        "id": "bt", "testDate": "2026-03-02", "labName": "Lab", "labNo": "L1", "ocrMethod": "manual",
        "_count": {"testResults": 9},
        "testResults": [
            {"flag": "HIGH", "value": 19.8, "parameter": {"code": "WBC", "name": "White cells",
             "nameGr": "Fehér", "category": "HEMATOLOGY", "unit": "10^9/L", "catRefMin": 5.5,
             "catRefMax": 19, "cat2RefMin": 4, "cat2RefMax": 20.5, "sortOrder": 2.7}},
            {"flag": "LOW", "value": 0.6, "unit": "mg/dL", "parameter": {"name": "  \u21b3 Creatinine ", "unit": "x"}},
            {"flag": "high", "valueText": "negative"},
            {"flag": "NORMAL", "parameter": {}}]})");
    // The server's count wins over the list, which holds only four results here.
    EXPECT_EQ(detail.resultCount, 9);
    EXPECT_EQ(detail.ocrMethod, "manual");
    ASSERT_EQ(detail.testResults.size(), 4);
    const KelvixTestResult& wbc = detail.testResults[0];
    EXPECT_EQ(wbc.unit, "10^9/L") << "the parameter's unit when the result has none";
    EXPECT_EQ(wbc.paramName, "White cells");
    EXPECT_EQ(wbc.parameter->cat2RefMax, 20.5);
    EXPECT_EQ(wbc.parameter->sortOrder, 2);
    // The result's own unit comes before the parameter's "x".
    EXPECT_EQ(detail.testResults[1].unit, "mg/dL");
    EXPECT_TRUE(detail.testResults[1].isSubParameter());
    EXPECT_EQ(detail.testResults[1].displayParamName(), "Creatinine");
    // No parameter object gives "Unknown", but a parameter object without a name gives empty text,
    // as the fourth result shows.
    EXPECT_EQ(detail.testResults[2].paramName, "Unknown");
    EXPECT_FALSE(detail.testResults[2].unit);
    EXPECT_EQ(detail.testResults[3].paramName, "");
    // HIGH and LOW are counted; the lower-case "high" and NORMAL are not.
    EXPECT_EQ(detail.abnormalCount(), 2) << "flags compare case-sensitively";

    // Without a "_count" the number of results is the length of the list.
    EXPECT_EQ(
        parse<KelvixBloodTestDetail>(R"({"id": "b", "testDate": "d", "testResults": [{}, {}]})")
            .resultCount,
        2);
    // Strictness reaches into the nested parameter: it must be an object, and its reference limits
    // must be numbers.
    EXPECT_THROW(parse<KelvixBloodTestDetail>(
                     R"({"id": "b", "testDate": "d", "testResults": [{"parameter": "x"}]})"),
                 RecordParseError);
    EXPECT_THROW(
        parse<KelvixBloodTestDetail>(
            R"({"id": "b", "testDate": "d", "testResults": [{"parameter": {"catRefMin": "1"}}]})"),
        RecordParseError);
}

// The two methods recognise different markers. A bullet, hyphen or arrow makes a sub-parameter,
// whereas a middle dot or a long dash is only stripped for display. A name made of markers alone,
// "---", is shown unchanged because stripping would leave nothing. These are ordinary literals, so
// the compiler must encode them as UTF-8 for fromUtf8 to read them back.
TEST_F(KelvixRecordsTest, DisplayNamesAndSubParameters) {
    struct Case {
        const char* name;
        bool sub;
        const char* display;
    };
    const Case cases[] = {
        {"\u2022 Name ", true, "Name"},
        {"  - Name", true, "Name"},
        {"\u2192Name", true, "Name"},
        {"\u00B7 Name", false, "Name"},
        {"\u2013\u2014 Name", false, "Name"},
        {"---", true, "---"},
        {"", false, ""},
        {"Plain", false, "Plain"},
    };
    for (const Case& c : cases) {
        KelvixTestResult r;
        r.paramName = QString::fromUtf8(c.name);
        EXPECT_EQ(r.isSubParameter(), c.sub) << c.name;
        EXPECT_EQ(r.displayParamName(), QString::fromUtf8(c.display)) << c.name;
    }
}

TEST_F(KelvixRecordsTest, InterpretationsAndSummariesChooseTheirLanguage) {
    const auto i = parse<KelvixBloodTestInterpretation>(
        R"({"pending": true, "en": "English", "hu": "", "generatedAt": "t", "scheduledFor": null})");
    EXPECT_TRUE(i.pending);
    // The Hungarian text is empty, so the lookup falls back to the English one.
    EXPECT_EQ(i.textForLocale("hu"), "English");
    EXPECT_EQ(i.textForLocale("en"), "English");
    EXPECT_THROW(parse<KelvixBloodTestInterpretation>(R"({"generatedBy": 1})"), RecordParseError);
    EXPECT_THROW(parse<KelvixBloodTestInterpretation>(R"({"pending": "yes"})"), RecordParseError);
    // hasText ignores surrounding spaces, so a blank text counts as none.
    EXPECT_FALSE(parse<KelvixBloodTestInterpretation>(R"({"en": "   "})").hasText());
    EXPECT_TRUE(parse<KelvixBloodTestInterpretation>(R"({"hu": " x "})").hasText());
    // With neither language present the result has no value, rather than an empty text.
    EXPECT_FALSE(parse<KelvixBloodTestInterpretation>(R"({})").textForLocale("hu"));

    // A null generator gets the same default as a missing one. The fallback between languages
    // works both ways: the empty English text gives way to the Hungarian.
    const auto s = parse<KelvixHealthSummary>(R"({"en": "", "hu": "Magyar", "generatedBy": null})");
    EXPECT_EQ(s.generatedBy, "nivora");
    EXPECT_EQ(s.textForLocale("en"), "Magyar");
    EXPECT_EQ(s.textForLocale("hu"), "Magyar");
    // Only an empty text triggers the fallback. A single space counts as a text here and is
    // returned untrimmed.
    EXPECT_EQ(parse<KelvixHealthSummary>(R"({"en": " ", "hu": "M"})").textForLocale("en"), " ");
}

// Both records must survive toJson followed by fromJson unchanged, but they write missing values
// differently: the weight diff writes a null, the vitals day leaves the key out.
TEST_F(KelvixRecordsTest, WeightDiffsAndVitalsDaysRoundTripTheirCacheForm) {
    const auto d = parse<KelvixWeightDiff>(
        R"({"patientId": "k1", "profileImageUrl": "uploads/a.png", "diffGrams": -40.6, "diffKg": -0.04,
            "lastWeightGrams": 5140, "lastDate": "2026-12-05"})");
    // Truncation goes toward zero for negative numbers as well; rounding down would give -41.
    EXPECT_EQ(d.diffGrams, -40);
    EXPECT_EQ(d.profileImageUrl, kBase + "/uploads/a.png");
    // The image address was completed on the first read and passes through the same normalisation
    // on the second. The records are equal only because a finished address is left as it is.
    EXPECT_EQ(KelvixWeightDiff::fromJson(JsonNode::fromQJson(d.toJson())), d);
    // The input had no name, yet the cache form still writes one as text.
    EXPECT_TRUE(d.toJson().value("name").isString());
    const auto bare = parse<KelvixWeightDiff>(R"({"patientId": "k2"})");
    EXPECT_TRUE(bare.toJson().value("diffKg").isNull());
    EXPECT_EQ(KelvixWeightDiff::fromJson(JsonNode::fromQJson(bare.toJson())), bare);
    EXPECT_THROW(parse<KelvixWeightDiff>(R"({"patientId": "k", "diffKg": "1"})"), RecordParseError);

    const auto day = parse<KittenVitalsDay>(R"({"dayKey": "2026-12-01", "heartRateBpm": 64.8,
                                                "respiratoryRateRpm": null, "heartRateStatus": "NORMAL"})");
    EXPECT_EQ(day.heartRateBpm, 64);
    EXPECT_FALSE(day.respiratoryRateRpm);
    const QJsonObject written = day.toJson();
    EXPECT_FALSE(written.contains("respiratoryRateRpm"));
    EXPECT_FALSE(written.contains("respiratoryRateStatus"));
    EXPECT_EQ(KittenVitalsDay::fromJson(JsonNode::fromQJson(written)), day);
    EXPECT_THROW(parse<KittenVitalsDay>(R"({"dayKey": 20261201})"), RecordParseError);
    EXPECT_THROW(parse<KittenVitalsDay>(R"({"dayKey": "d", "heartRateStatus": 1})"),
                 RecordParseError);
}

// A missing flag reads as false, which gives the second value here, but the number 1 is not
// accepted in place of true.
TEST_F(KelvixRecordsTest, StatusFlagsMustBeBooleans) {
    EXPECT_EQ(parse<KelvixStatus>(R"({"enabled": true})"), (KelvixStatus{true, false}));
    EXPECT_THROW(parse<KelvixStatus>(R"({"enabled": 1})"), RecordParseError);
}

TEST_F(KelvixRecordsTest, ProfileImageUrls) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"", std::nullopt},
        {"/uploads/a.png", kBase + "/uploads/a.png"},
        {"//uploads/a.png", kBase + "/uploads/a.png"},
        {"kittens/a.png", kBase + "/uploads/kittens/a.png"},
        {"https://x.test/api/uploads/uploads/a.png", "https://x.test/api/uploads/a.png"},
        {"http://x.test/a.png?x=/api/uploads/uploads/", "http://x.test/a.png?x=/api/uploads/"},
        {"HTTPS://x.test/a.png", kBase + "/uploads/HTTPS://x.test/a.png"},
    };
    for (const auto& [text, expected] : cases) {
        const auto once = normalizeKelvixProfileImageUrl(QString::fromUtf8(text));
        EXPECT_EQ(once, expected) << text;
        EXPECT_EQ(normalizeKelvixProfileImageUrl(once), once) << "idempotent: " << text;
    }
    EXPECT_FALSE(normalizeKelvixProfileImageUrl(std::nullopt));
}

// Texts without a time mean local midnight, those with a zone an exact UTC moment. QDateTime
// compares moments, so on a machine set to UTC a mix-up of the two helpers would go unnoticed.
TEST_F(KelvixRecordsTest, LenientDates) {
    const auto local = [](int y, int m, int d) {
        return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
    };
    const auto utc = [](int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms), Qt::UTC);
    };
    // An offset is subtracted to reach UTC: 10:20:30 at +0130 is 08:50:30. Out-of-range parts roll
    // over instead of failing, so month 13 becomes January of the next year, and 30 February in
    // the leap year 2024 becomes 1 March. In the month 13 case the time and zone are dropped and
    // the result is local midnight. Slashes, a missing day or parts that are not numbers give no
    // date.
    const std::pair<const char*, std::optional<QDateTime>> cases[] = {
        {"2024-03-07", local(2024, 3, 7)},
        {"20240307", local(2024, 3, 7)},
        {"+002024-03-07T10:00Z", utc(2024, 3, 7, 10)},
        {"2024-03-07T10:20:30,5Z", utc(2024, 3, 7, 10, 20, 30, 500)},
        {"2024-03-07T1020Z", utc(2024, 3, 7, 10, 20)},
        {"2024-03-07T10:20:30+0130", utc(2024, 3, 7, 8, 50, 30)},
        {"2024-3-7", local(2024, 3, 7)},
        {"2024-13-01T10:00:00Z", local(2025, 1, 1)},
        {"2024-02-30", local(2024, 3, 1)},
        {"2024/03/07", std::nullopt},
        {"2024-03", std::nullopt},
        {"x-y-z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseKelvixDate(QString::fromUtf8(text)), expected) << text;
    }
    EXPECT_FALSE(parseKelvixDate(std::nullopt));
}

// The sign is always written for a gain, and zero has none. The change is the newest weight minus
// the one before it, 4100 - 4000 = 100, and a single record has nothing to compare with, so it
// gives no value.
TEST_F(KelvixRecordsTest, WeightChangeTextAndSincePrevious) {
    EXPECT_EQ(formatKelvixWeightDiffGrams(0), "0 g");
    EXPECT_EQ(formatKelvixWeightDiffGrams(1), "+1 g");
    EXPECT_EQ(formatKelvixWeightDiffGrams(-40), "-40 g");
    const QList<KelvixWeightRecord> newestFirst = {{"b", "2026-03-02", 4100},
                                                   {"a", "2026-03-01", 4000}};
    EXPECT_EQ(kelvixWeightDiffSincePrevious(newestFirst), 100);
    EXPECT_EQ(newestFirst[0].id, "b") << "the caller's list stays as it was";
    EXPECT_FALSE(kelvixWeightDiffSincePrevious({newestFirst[0]}));
}

// Case and outer spaces are ignored on both sides. Pet a matches only by its display name and b by
// its name, yet a is returned: both names of one pet are tried before moving to the next, so list
// order decides. No match gives a null pointer.
TEST_F(KelvixRecordsTest, CollarPetMatchesByNameThenDisplayName) {
    TractivePet a;
    a.id = "a";
    a.name = "Rex";
    a.displayName = " MICI ";
    TractivePet b;
    b.id = "b";
    b.name = "mici";
    const QList<TractivePet> pets = {a, b};
    const TractivePet* found = kelvixPetForName(pets, "  Mici ");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "a") << "the first pet that matches either way";
    EXPECT_EQ(kelvixPetForName(pets, "REX")->id, "a");
    EXPECT_EQ(kelvixPetForName(pets, "Bogyó"), nullptr);
}
