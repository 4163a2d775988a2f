// The local health report's payload built from a real SQLite cache, and its
// figures and texts with "now" and the zone fixed: chart windows, the weight
// insight (also with a weigh-in whose date does not read), the
// weight-versus-activity window, dates and date-times in both languages in
// the device's zone, sex, blood-parameter and vitals texts, the file name.

#include "services/pet_health/kelvix_health_report_build.h"
#include "await_task.h"
#include "core/pet_health/kelvix_health_cache.h"
#include "fake_clock.h"
#include "models/iso_time.h"
#include "models/json/json_text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the report builder in two stages. The fixture tests seed a cache with fill(), run the
// build task through build() and inspect the payload it returns; they also cover missing and
// damaged rows. The plain tests skip the database: payloadWith(), weighIn() and walked() assemble
// payloads by hand, and the figure and text functions are called on them directly. Both stages
// share this zone, whose clock changes and offset from UTC make wrong day counts and shifted dates
// show up.
const QTimeZone kReportBudapest("Europe/Budapest");

// The weigh-ins stand out of date order (w3, w1, w2), so a sorted payload list can be told from
// the kitten's own. The name carries outer spaces and an accented capital for the name matching.
// Three blood tests are listed, but fill() stores panels for bt-1 and bt-3 only.
const char* kReportKitten = R"({
    "id": "k1", "name": "  Cirmos Öcsi ", "sex": "FEMALE_SPAYED", "birthDate": "2024-01-10",
    "weightRecords": [
        {"id": "w3", "date": "2024-07-31", "weightGrams": 4300},
        {"id": "w1", "date": "2024-02-10", "weightGrams": 2000},
        {"id": "w2", "date": "2024-07-01", "weightGrams": 4000}],
    "vaccinations": [{"id": "v1", "vaccineName": "Rabies", "vaccinationDate": "2024-03-01"}],
    "bloodTests": [{"id": "bt-1", "testDate": "2024-03-01"}, {"id": "bt-2", "testDate": "2024-04-01"},
                   {"id": "bt-3", "testDate": "2024-05-01"}],
    "dailyActivities": [{"id": "a1", "activityDate": "2024-07-30", "distanceMeters": 1500}],
    "events": [{"id": "e1", "title": "Vet", "eventAt": "2024-06-01"}],
    "noteItems": [{"id": "n1", "title": "Food"}]})";

// Every panel gets the same testDate, so the order of panels in a payload cannot come from the
// panels themselves.
KelvixBloodTestDetail reportPanel(const char* id) {
    KelvixBloodTestDetail d;
    d.id = QString::fromLatin1(id);
    d.testDate = QStringLiteral("2024-03-01");
    return d;
}

// Without a display name the pet can be matched by its name alone. The name is read as UTF-8
// because callers pass accented letters; ids are plain ASCII.
TractivePet reportPet(const char* id, const char* name, std::optional<QString> display = {}) {
    TractivePet p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromUtf8(name);
    p.displayName = std::move(display);
    return p;
}

class KelvixReportBuildTest : public ::testing::Test {
protected:
    // Declared before db on purpose of lifetime: members are destroyed in reverse order, so the
    // database is closed before its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<LocalDb> db;
    const QDateTime now{QDate(2024, 8, 2), QTime(9, 15), kReportBudapest};

    // GoogleTest makes a new fixture object for each test, so each one starts with an empty
    // database in its own directory and must call fill() if it needs rows.
    void SetUp() override {
        LocalDbOptions options;
        options.path = dir.filePath("quillo.db");
        db = std::make_unique<LocalDb>(options);
    }
    // Each call makes a new cache object over the same database, which the fixture keeps owning.
    // Rows written through one object are therefore read through another, and none may outlive db.
    KelvixHealthCache cache() { return KelvixHealthCache(db.get()); }
    void fill() {
        KelvixHealthCache c = cache();
        awaitTask(c.writeKitten("k1", parseJsonText(QByteArray(kReportKitten))));
        // bt-3 is written before bt-1, so the expected order bt-1, bt-3 can only follow the
        // kitten's bloodTests list, not the order of writing.
        awaitTask(c.writeBloodTest("k1", "bt-3", bloodDetailToCacheJson(reportPanel("bt-3"))));
        awaitTask(c.writeBloodTest("k1", "bt-1", bloodDetailToCacheJson(reportPanel("bt-1"))));
        // Vitals are stored under the collar pet's id, not the kitten's, so the build reaches them
        // only after it has matched a pet to the kitten.
        awaitTask(
            c.writeVitals("pet-2", {KittenVitalsDay{.dayKey = "2024-08-01", .heartRateBpm = 70}}));
        // The length is given so that the literal's terminating zero is not stored. The tests
        // compare these bytes as they are and never decode them as an image.
        awaitTask(c.writeAvatarBytes("k1", QByteArray("\x89PNG", 4)));
    }
    // Waits for the build task and returns its result, with the fixed time and zone passed in so
    // that nothing depends on the machine's clock. An empty optional means there is no report at
    // all, which is different from a payload with empty lists.
    std::optional<KelvixHealthReportPayload> build(const QString& kittenId, QList<TractivePet> pets,
                                                   const char* lang) {
        return awaitTask(buildKelvixHealthReportPayloadFromCache(
            cache(), kittenId, lookupAppLocalizations(QString::fromLatin1(lang)), std::move(pets),
            now, kReportBudapest));
    }
};

// Fills only what the figure functions under test need and keeps the records in the order given,
// so those functions must do their own sorting and filtering.
KelvixHealthReportPayload payloadWith(QList<KelvixWeightRecord> weights,
                                      QList<KelvixDailyActivity> activities = {},
                                      const char* lang = "en") {
    KelvixHealthReportPayload p;
    p.generatedAt = QDateTime(QDate(2024, 8, 2), QTime(9, 15), kReportBudapest);
    p.zone = kReportBudapest;
    p.languageCode = QString::fromLatin1(lang);
    p.weightRecords = std::move(weights);
    p.dailyActivities = std::move(activities);
    return p;
}

// The date text doubles as the id and is stored unchecked, which lets a case pass an unreadable
// date.
KelvixWeightRecord weighIn(const char* date, qint64 grams) {
    return KelvixWeightRecord{QString::fromLatin1(date), QString::fromLatin1(date), grams};
}

// A missing distance is not the same as zero: the activity chart drops the first and plots the
// second as 0.0.
KelvixDailyActivity walked(const char* date, std::optional<double> meters) {
    KelvixDailyActivity a;
    a.id = QString::fromLatin1(date);
    a.activityDate = QString::fromLatin1(date);
    a.distanceMeters = meters;
    return a;
}

}  // namespace

TEST_F(KelvixReportBuildTest, PayloadFromTheCacheWithMissingPanelsAndTheCollarPetByName) {
    fill();
    // The kitten's name matches pet-2 through its display name, once outer spaces and case are
    // ignored. Pet-1 comes first in the list, so picking by position would find no vitals.
    const QList<TractivePet> pets = {reportPet("pet-1", "Mici"),
                                     reportPet("pet-2", "Tracker", QStringLiteral("cirmos öcsi"))};
    const std::optional<KelvixHealthReportPayload> p = build("k1", pets, "hu");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->languageCode, "hu");
    EXPECT_EQ(p->generatedAt, now);
    EXPECT_EQ(p->zone, kReportBudapest);
    EXPECT_EQ(p->accentArgb, 0xFFF38FB6u);
    EXPECT_EQ(p->kitten.id, "k1");
    QStringList weightIds;
    for (const auto& w : p->weightRecords) weightIds << w.id;
    // Sorted by date: 10 February, 1 July, 31 July.
    EXPECT_EQ(weightIds, QStringList({"w1", "w2", "w3"}));
    EXPECT_EQ(p->kitten.weightRecords.first().id, "w3") << "the kitten keeps its own order";
    // bt-2 was never cached: left out, the others in the kitten's order.
    ASSERT_EQ(p->bloodTestDetails.size(), 2);
    EXPECT_EQ(p->bloodTestDetails[0].id, "bt-1");
    EXPECT_EQ(p->bloodTestDetails[1].id, "bt-3");
    ASSERT_EQ(p->vitalsDays.size(), 1);
    EXPECT_EQ(p->vitalsDays[0].heartRateBpm, 70);
    EXPECT_EQ(p->avatarBytes, QByteArray("\x89PNG", 4));
    EXPECT_EQ(p->vaccinations.size(), 1);
    EXPECT_EQ(p->events.size(), 1);
    EXPECT_EQ(p->noteItems.size(), 1);
    EXPECT_EQ(p->dailyActivities.size(), 1);
}

// A missing match or missing rows must leave a valid payload with shorter lists. In the third list
// pet-9 matches first and has no vitals; the build stops there and does not go on to pet-2, which
// matches too and has some.
TEST_F(KelvixReportBuildTest, NoCollarPetOrNoCachedVitalsOnlyShortenTheLists) {
    fill();
    // By name first: "Mici" has no vitals cached; nobody is named like the kitten.
    for (const QList<TractivePet>& pets :
         {QList<TractivePet>{}, QList<TractivePet>{reportPet("pet-2", "Bogyó")},
          QList<TractivePet>{reportPet("pet-9", "CIRMOS ÖCSI"),
                             reportPet("pet-2", "Cirmos Öcsi")}}) {
        const auto p = build("k1", pets, "en");
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->vitalsDays.isEmpty());
        EXPECT_EQ(p->bloodTestDetails.size(), 2);
    }
    // Nothing but the kitten cached.
    KelvixHealthCache c = cache();
    awaitTask(c.writeKitten("k2", parseJsonText(QByteArray(R"({"id": "k2", "name": "Bogyó",
        "bloodTests": [{"id": "bt-9", "testDate": "2024-01-01"}]})"))));
    const auto bare = build("k2", {reportPet("pet-2", "Bogyó")}, "en");
    ASSERT_TRUE(bare);
    // The kitten lists bt-9, but no panel was stored for it, so the list is empty and the build
    // still succeeds.
    EXPECT_TRUE(bare->bloodTestDetails.isEmpty());
    EXPECT_FALSE(bare->avatarBytes);
    // This kitten has no sex field and gets the same accent as a male one.
    EXPECT_EQ(bare->accentArgb, 0xFF6FB1F0u);
}

TEST_F(KelvixReportBuildTest, AKittenNotCachedGivesNoneAndReadsNothingMore) {
    fill();
    // A damaged vitals row of the matching pet would fail its read: the
    // build must not get that far.
    awaitTask(db->init());
    ASSERT_TRUE(
        awaitTask(db->saveKelvixCache(KelvixHealthCache::vitalsKey("pet-3"), QJsonValue(7))));
    EXPECT_FALSE(build("k-unknown", {reportPet("pet-3", "k-unknown")}, "en"));
    // An empty id is handled like an unknown one and gives no payload.
    EXPECT_FALSE(build("", {}, "en"));
}

// Covers the overload that takes a clock in place of a fixed time and zone.
TEST_F(KelvixReportBuildTest, TheAppFormTakesTheClocksTimeInTheDevicesZone) {
    fill();
    FakeClock clock(QDateTime(QDate(2025, 3, 5), QTime(14, 4), QTimeZone::utc()));
    const auto p = awaitTask(buildKelvixHealthReportPayloadFromCache(
        cache(), "k1", lookupAppLocalizations("en"), {}, clock));
    ASSERT_TRUE(p);
    // QDateTime equality compares instants, so this holds whatever zone the result is in; the zone
    // needs its own check below. Both zone checks ask the system for its zone and so pass on a
    // machine set to any zone.
    EXPECT_EQ(p->generatedAt, clock.now());
    EXPECT_EQ(p->zone, QTimeZone::systemTimeZone());
    EXPECT_EQ(p->generatedAt.timeZone(), QTimeZone::systemTimeZone());
}

TEST_F(KelvixReportBuildTest, DamagedPanelOrVitalsRowsAreLeftOutNotTheReport) {
    fill();
    awaitTask(db->init());
    // Saved under the key fill() used for bt-1, so the row exists but does not read as a panel.
    // That is a different path from bt-2, which has no row.
    ASSERT_TRUE(awaitTask(db->saveKelvixCache(KelvixHealthCache::bloodKey("k1", "bt-1"),
                                              QJsonValue(QStringLiteral("not a panel")))));
    ASSERT_TRUE(
        awaitTask(db->saveKelvixCache(KelvixHealthCache::vitalsKey("pet-2"), QJsonValue(7))));
    // The pet matches by name here, so the empty vitals list comes from the damaged row and not
    // from a failed match.
    const auto p = build("k1", {reportPet("pet-2", "Cirmos Öcsi")}, "en");
    ASSERT_TRUE(p);
    ASSERT_EQ(p->bloodTestDetails.size(), 1);
    EXPECT_EQ(p->bloodTestDetails[0].id, "bt-3");
    EXPECT_TRUE(p->vitalsDays.isEmpty());
}

TEST_F(KelvixReportBuildTest, FiguresFormFromTheCachedKittenDespiteABadWeighInDate) {
    fill();
    KelvixHealthCache c = cache();
    QByteArray kitten(kReportKitten);
    // The replacement needs this exact text, spacing included. If kReportKitten were reformatted,
    // nothing would be replaced, w1 would keep its date, and growth would be 2300 g over 172 days
    // instead of the 10 g a day expected below.
    kitten.replace(R"({"id": "w1", "date": "2024-02-10")", R"({"id": "w1", "date": "10/02/2024")");
    awaitTask(c.writeKitten("k1", parseJsonText(kitten)));
    const auto p = build("k1", {}, "en");
    ASSERT_TRUE(p);
    const std::optional<ReportWeightInsight> insight = computeReportWeightInsight(*p);
    ASSERT_TRUE(insight);
    EXPECT_EQ(insight->lastGrams, 4300);
    // 4300 - 4000: the change is taken against the weigh-in just before the latest readable one.
    EXPECT_EQ(insight->changeGrams, 300);
    EXPECT_EQ(insight->previousDate, "2024-07-01");
    EXPECT_DOUBLE_EQ(*insight->growthGramsPerDay, 10.0);  // 300 g in 30 days
    const auto comparison = buildReportWeightActivityComparison(*p);
    ASSERT_TRUE(comparison);
    EXPECT_EQ(comparison->weightPoints.size(), 2);
    EXPECT_EQ(weightChartPoints(*p).size(), 2) << "the unreadable date sorts before the window";
}

TEST(KelvixReportFiguresTest, ChartWindowIsOneHundredFiftyCalendarDays) {
    // 2 August 2024 minus 150 days is 5 March 2024 (a leap year), on either
    // side of midnight and across the spring change.
    const QDateTime now(QDate(2024, 8, 2), QTime(0, 5), kReportBudapest);
    EXPECT_EQ(reportChartWindowCutoff(now, kReportBudapest), "2024-03-05");
    // 22:05 UTC on 1 August is 00:05 on 2 August in Budapest. Counting back from the UTC date
    // would give 4 March.
    EXPECT_EQ(reportChartWindowCutoff(QDateTime({2024, 8, 1}, {22, 5}, QTimeZone::utc()),
                                      kReportBudapest),
              "2024-03-05")
        << "now is read in the zone given";
    KelvixHealthReportPayload p =
        payloadWith({weighIn("2024-07-31T08:00:00", 4300), weighIn("2024-03-05T23:00:00", 3000),
                     weighIn("2024-03-04", 2900), weighIn("2024-08-01", 4350)},
                    {walked("2024-08-01", 0), walked("2024-07-30", 2500),
                     walked("2024-07-29", std::nullopt), walked("2024-03-04", 100)});
    // The cutoff day itself is kept (5 March) and the day before is dropped. Points come out in
    // date order whatever the input order, with grams turned into kilograms: 4350 becomes 4.35.
    EXPECT_EQ(weightChartPoints(p),
              (QList<ReportChartPoint>{
                  {"Mar 5, 2024", 3.0}, {"Jul 31, 2024", 4.3}, {"Aug 1, 2024", 4.35}}));
    EXPECT_EQ(activityChartPoints(p),
              (QList<ReportChartPoint>{{"Jul 30, 2024", 2.5}, {"Aug 1, 2024", 0.0}}));
    p.languageCode = QStringLiteral("hu");
    EXPECT_EQ(weightChartPoints(p).first().label, "2024. márc. 5.");
}

TEST(KelvixReportFiguresTest, WeightInsightTable) {
    // In expected, a field that a row does not set stays empty, and the loop then requires the
    // computed field to be empty as well.
    struct Case {
        const char* what;
        QList<KelvixWeightRecord> weights;
        std::optional<ReportWeightInsight> expected;
    };
    // Growth runs from the first readable weigh-in to the last: 3800 g to 4300 g over 40 days is
    // 12.5 g a day. The 30-day rate starts at the earliest weigh-in inside that span: 4200 g to
    // 4300 g over 10 days is 10. With only the latest inside, it takes the growth rate. Weigh-ins
    // on one day give no rates, as there are no days to divide by, and a previous weight of zero
    // gives no percentage.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"only unreadable dates", {weighIn("yesterday", 4000)}, std::nullopt},
        {"single", {weighIn("2024-07-01", 4000)}, ReportWeightInsight{.lastGrams = 4000}},
        {"same day",
         {weighIn("2024-07-01T08:00:00", 4000), weighIn("2024-07-01T20:00:00", 4100)},
         ReportWeightInsight{.lastGrams = 4100,
                             .changeGrams = 100,
                             .changePercent = 2.5,
                             .previousDate = QStringLiteral("2024-07-01T08:00:00")}},
        {"previous weight zero",
         {weighIn("2024-06-01", 0), weighIn("2024-07-01", 4000)},
         ReportWeightInsight{.lastGrams = 4000,
                             .changeGrams = 4000,
                             .growthGramsPerDay = 4000.0 / 30,
                             .last30DaysGramsPerDay = 4000.0 / 30,
                             .previousDate = QStringLiteral("2024-06-01")}},
        {"40 and 10 days before the latest",
         {weighIn("2024-07-21", 4200), weighIn("2024-06-21", 3800), weighIn("2024-07-31", 4300)},
         ReportWeightInsight{.lastGrams = 4300,
                             .changeGrams = 100,
                             .changePercent = 100.0 / 42,
                             .growthGramsPerDay = 500.0 / 40,
                             .last30DaysGramsPerDay = 10.0,
                             .previousDate = QStringLiteral("2024-07-21")}},
        {"one inside the 30 days takes the growth rate",
         {weighIn("2024-06-01", 3800), weighIn("2024-07-31", 4400)},
         ReportWeightInsight{.lastGrams = 4400,
                             .changeGrams = 600,
                             .changePercent = 600.0 / 38,
                             .growthGramsPerDay = 10.0,
                             .last30DaysGramsPerDay = 10.0,
                             .previousDate = QStringLiteral("2024-06-01")}},
        // Across the spring change: 30 calendar days, not 29 days and 23 hours.
        {"daylight saving",
         {weighIn("2024-03-15", 3000), weighIn("2024-04-14", 3300)},
         ReportWeightInsight{.lastGrams = 3300,
                             .changeGrams = 300,
                             .changePercent = 10.0,
                             .growthGramsPerDay = 10.0,
                             .last30DaysGramsPerDay = 10.0,
                             .previousDate = QStringLiteral("2024-03-15")}},
        {"a bad date is left out",
         {weighIn("2024-07-01", 4000), weighIn("2024-7-15x", 9999), weighIn("2024-07-31", 4300)},
         ReportWeightInsight{.lastGrams = 4300,
                             .changeGrams = 300,
                             .changePercent = 7.5,
                             .growthGramsPerDay = 10.0,
                             .last30DaysGramsPerDay = 10.0,
                             .previousDate = QStringLiteral("2024-07-01")}},
    };
    for (const Case& c : cases) {
        const auto insight = computeReportWeightInsight(payloadWith(c.weights));
        ASSERT_EQ(insight.has_value(), c.expected.has_value()) << c.what;
        // Both sides are empty at this point, so there is nothing to dereference or compare.
        if (!insight) continue;
        EXPECT_EQ(insight->lastGrams, c.expected->lastGrams) << c.what;
        EXPECT_EQ(insight->changeGrams, c.expected->changeGrams) << c.what;
        EXPECT_EQ(insight->previousDate, c.expected->previousDate) << c.what;
        // An ASSERT inside a lambda returns from the lambda only, so a mismatch in one rate still
        // lets the other rates and the later cases be checked. The small tolerance absorbs
        // rounding in quotients such as 100.0 / 42.
        const auto near = [&](std::optional<double> a, std::optional<double> b, const char* name) {
            ASSERT_EQ(a.has_value(), b.has_value()) << c.what << " " << name;
            if (a) EXPECT_NEAR(*a, *b, 1e-9) << c.what << " " << name;
        };
        near(insight->changePercent, c.expected->changePercent, "percent");
        near(insight->growthGramsPerDay, c.expected->growthGramsPerDay, "growth");
        near(insight->last30DaysGramsPerDay, c.expected->last30DaysGramsPerDay, "30 days");
    }
}

TEST(KelvixReportFiguresTest, WeightActivityWindowOfFiveCalendarMonths) {
    // 31 February does not exist, so the day is pulled back to the month's last one: the 29th in
    // leap year 2024, the 28th in 2023 below.
    EXPECT_EQ(reportSubtractMonths({2024, 7, 31}), QDate(2024, 2, 29));
    // Counting back past January also lowers the year.
    EXPECT_EQ(reportSubtractMonths({2025, 3, 15}), QDate(2024, 10, 15));
    EXPECT_EQ(reportSubtractMonths({2023, 7, 31}), QDate(2023, 2, 28));

    // The window ends on the day of the latest readable weigh-in, 31 July, not on the payload's
    // own date of 2 August. So the walk on 1 August falls out, as do the weigh-in and the walk on
    // 28 February, one day before the start.
    const auto c = buildReportWeightActivityComparison(payloadWith(
        {weighIn("2024-02-28", 3000), weighIn("2024-02-29", 3010), weighIn("0000-bad", 1),
         weighIn("2024-03-31T23:30:00Z", 3100), weighIn("2024-07-31T18:00:00", 4300)},
        {walked("2024-07-30", 2500), walked("2024-07-29", 0), walked("2024-02-28", 900),
         walked("2024-08-01", 800), walked("2024-04-01", 1200)}));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->windowStart, QDateTime(QDate(2024, 2, 29), QTime(0, 0), kReportBudapest));
    EXPECT_EQ(c->windowEnd, QDateTime(QDate(2024, 7, 31), QTime(0, 0), kReportBudapest));
    // 29 February to 31 July is 153 calendar days though the clocks moved.
    EXPECT_EQ(c->weightPoints,
              (QList<ReportComparisonDayPoint>{{0, 3010, {}}, {31, 3100, {}}, {153, 4300, {}}}));
    // Points keep the order of the input, so day 152 comes before day 32. The zero distance on 29
    // July is dropped here, while the activity chart keeps zeros.
    EXPECT_EQ(c->activityPoints, (QList<ReportComparisonDayPoint>{{152, {}, 2.5}, {32, {}, 1.2}}));

    // A distance of zero does not count as activity, so one series is empty and there is no
    // comparison.
    EXPECT_FALSE(buildReportWeightActivityComparison(
        payloadWith({weighIn("2024-07-31", 4000)}, {walked("2024-07-30", 0)})));
    // The walk on 30 January lies before the window, which starts on 29 February.
    EXPECT_FALSE(buildReportWeightActivityComparison(
        payloadWith({weighIn("2024-07-31", 4000)}, {walked("2024-01-30", 500)})));
    // Without a readable weigh-in there is no day to end the window on.
    EXPECT_FALSE(buildReportWeightActivityComparison(
        payloadWith({weighIn("zzz-unreadable", 4000)}, {walked("2024-07-30", 500)})));
    EXPECT_FALSE(buildReportWeightActivityComparison(payloadWith({}, {walked("2024-07-30", 500)})));
}

TEST(KelvixReportTextTest, DatesAndDateTimesInTheDeviceZoneInBothLanguages) {
    struct DateCase {
        const char* text;
        const char* en;
        const char* hu;
    };
    // A time without an offset keeps its written date, while one marked Z is moved to the zone
    // first: 22:30Z becomes 23:30 and stays on 31 December. Text that is no date is cut to its
    // first ten characters, so shorter text comes back whole.
    const DateCase dates[] = {
        {"2025-03-05", "Mar 5, 2025", "2025. márc. 5."},
        {"2024-02-29T23:30:00", "Feb 29, 2024", "2024. febr. 29."},
        // 23:30 UTC is already the next day in Budapest.
        {"2024-12-31T23:30:00Z", "Jan 1, 2025", "2025. jan. 1."},
        {"2024-12-31T22:30:00Z", "Dec 31, 2024", "2024. dec. 31."},
        {"31/12/2024 and more", "31/12/2024", "31/12/2024"},
        {"soon", "soon", "soon"},
    };
    for (const DateCase& d : dates) {
        EXPECT_EQ(shortReportDate(QString::fromUtf8(d.text), "en", kReportBudapest),
                  QString::fromUtf8(d.en));
        EXPECT_EQ(shortReportDate(QString::fromUtf8(d.text), "hu", kReportBudapest),
                  QString::fromUtf8(d.hu));
    }

    struct TimeCase {
        QDateTime time;
        QTimeZone zone;
        const char* en;
        const char* hu;
    };
    // The English form has a narrow no-break space (U+202F) before AM or PM, so an ordinary space
    // would not match. The last two rows are an hour apart, either side of the autumn change, and
    // both read 2:30, because the text carries no offset.
    const TimeCase times[] = {
        {QDateTime({2025, 3, 5}, {14, 4}, QTimeZone::utc()), kReportBudapest,
         "Mar 5, 2025 3:04\u202fPM", "2025. márc. 5. 15:04"},
        // Summer time, and the device's zone decides (not one fixed zone).
        {QDateTime({2024, 7, 1}, {22, 30}, QTimeZone::utc()), kReportBudapest,
         "Jul 2, 2024 12:30\u202fAM", "2024. júl. 2. 0:30"},
        {QDateTime({2024, 7, 1}, {22, 30}, QTimeZone::utc()), QTimeZone("America/New_York"),
         "Jul 1, 2024 6:30\u202fPM", "2024. júl. 1. 18:30"},
        {QDateTime({2024, 10, 27}, {0, 30}, QTimeZone::utc()), kReportBudapest,
         "Oct 27, 2024 2:30\u202fAM", "2024. okt. 27. 2:30"},
        {QDateTime({2024, 10, 27}, {1, 30}, QTimeZone::utc()), kReportBudapest,
         "Oct 27, 2024 2:30\u202fAM", "2024. okt. 27. 2:30"},
    };
    for (const TimeCase& t : times) {
        EXPECT_EQ(formatReportDateTime(t.time, "en", t.zone), QString::fromUtf8(t.en));
        EXPECT_EQ(formatReportDateTime(t.time, "hu", t.zone), QString::fromUtf8(t.hu));
    }
    // An invalid time falls back to the ISO helper's text. The expectation calls the same helper,
    // so this test does not pin down what that text is.
    EXPECT_EQ(formatReportDateTime(QDateTime(), "en", kReportBudapest),
              isoDateTimeText(QDateTime()));
}

TEST(KelvixReportTextTest, SexParametersVitalsFileNameAndAccent) {
    // Case is ignored, and only the neutered values add the second word; FEMALE_SPAYED gives plain
    // "Female". A value that is neither sex is shown as it is, with underscores turned into
    // spaces.
    const std::pair<std::optional<QString>, const char*> sexes[] = {
        {std::nullopt, ""},
        {QStringLiteral(""), ""},
        {QStringLiteral("FEMALE_SPAYED"), "Female"},
        {QStringLiteral("female_neutered"), "Female · neutered"},
        {QStringLiteral("male_neutered"), "Male · neutered"},
        {QStringLiteral("Male"), "Male"},
        {QStringLiteral("NOT_SET"), "NOT SET"},
    };
    for (const auto& [sex, expected] : sexes)
        EXPECT_EQ(formatReportSex(sex), QString::fromUtf8(expected));

    // Arrows, bullets, dashes and spaces are stripped from the front and outer spaces from the
    // end, but a dash inside a name stays. A name with nothing left becomes "-".
    const std::pair<const char*, const char*> params[] = {
        {"  → • Hemoglobin", "Hemoglobin"},
        {"–", "-"},
        {"", "-"},
        {"↳ · — MCV ", "MCV"},
        {"HCT", "HCT"},
        {"- - -", "-"},
        {"Na - K ratio", "Na - K ratio"},
    };
    for (const auto& [name, expected] : params)
        EXPECT_EQ(formatReportBloodParam(QString::fromUtf8(name)), QString::fromUtf8(expected))
            << name;

    // A day needs at least one figure, and neither status may contain NOT_ENOUGH_DATA. Day 2 and
    // day 5 have a figure but fail on a status, the latter with the mark inside a longer word; day
    // 4 has a status but no figure.
    const QList<KittenVitalsDay> days = {
        {.dayKey = "1", .heartRateBpm = 60},
        {.dayKey = "2", .respiratoryRateRpm = 20, .heartRateStatus = "NOT_ENOUGH_DATA"},
        {.dayKey = "3", .respiratoryRateRpm = 22},
        {.dayKey = "4", .heartRateStatus = "NORMAL"},
        {.dayKey = "5", .heartRateBpm = 61, .respiratoryRateStatus = "X_NOT_ENOUGH_DATA"},
    };
    QStringList kept;
    for (const auto& d : reportUsableVitals(days)) kept << d.dayKey;
    EXPECT_EQ(kept, QStringList({"1", "3"}));

    const QDateTime at(QDate(2025, 3, 5), QTime(23, 30), kReportBudapest);
    // The space and the Ö together become a single dash, as the accented letter is not kept.
    EXPECT_EQ(kelvixHealthReportFilename(QStringLiteral("Cirmos Öcsi"), at),
              "quillo-Cirmos-csi-health-2025-03-05.pdf");
    // With no usable character left, the name falls back to "kitten".
    EXPECT_EQ(kelvixHealthReportFilename(QStringLiteral("★ ☆ !"), at),
              "quillo-kitten-health-2025-03-05.pdf");
    // Dashes at the ends are trimmed; underscores and digits stay.
    EXPECT_EQ(kelvixHealthReportFilename(QStringLiteral("--Mici_2--"), at),
              "quillo-Mici_2-health-2025-03-05.pdf");
    EXPECT_EQ(kelvixKittenAccentArgb(QStringLiteral("female")), 0xFFF38FB6u);
    EXPECT_EQ(kelvixKittenAccentArgb(QStringLiteral("MALE")), 0xFF6FB1F0u);
    // A missing sex shares the male accent.
    EXPECT_EQ(kelvixKittenAccentArgb(std::nullopt), 0xFF6FB1F0u);
}
