// The vaccination dots of the health list card: which vaccinations are
// picked by type and name, their status as "now" moves a day at a time
// (also across daylight-saving changes), the order of the dots and the flags.

#include "core/pet_health/kelvix_vaccination_summary.h"

#include <gtest/gtest.h>

namespace {

// Passed explicitly to the functions under test, so day boundaries don't depend on the zone of the
// machine. It has daylight-saving changes, which a fixed offset would lack.
const QTimeZone kVaccBudapest("Europe/Budapest");

using VaccStatus = KelvixVaccinationStatus;

// The values go in by position, so the order id, name, date, type, validUntil must hold. A call
// with three arguments leaves the type out, so picking can only go by name, and has no expiry.
KelvixVaccination vacc(const char* id, const char* name, const char* date,
                       std::optional<QString> type = std::nullopt,
                       std::optional<QString> validUntil = std::nullopt) {
    return KelvixVaccination{QString::fromUtf8(id), QString::fromUtf8(name),
                             QString::fromUtf8(date), std::move(type), std::move(validUntil)};
}

// Budapest wall time. The default of 10:00 is the same calendar day in UTC; tests of day edges
// pass 0 or 23.
QDateTime vaccNow(int y, int m, int d, int h = 10) {
    return QDateTime(QDate(y, m, d), QTime(h, 0), kVaccBudapest);
}

// Keeps order and duplicates, so a vaccination that fills both picks shows up twice.
QStringList vaccIds(const QList<KelvixVaccination>& list) {
    QStringList out;
    for (const auto& v : list) out << v.id;
    return out;
}

}  // namespace

TEST(KelvixVaccinationSummaryTest, PicksByTypeThenNameBoosterBeforeCoreThenRabies) {
    struct Case {
        const char* what;
        QList<KelvixVaccination> list;
        // Ids in pick order: the booster or core pick first, then rabies.
        QStringList expected;
    };
    // Booster and core compete for one place: the booster of January beats the core of June, and
    // the core is dropped. In the undated case the 2030 expiry does not stand in for the missing
    // date. In the zone case 23:30 UTC on 7 May is 01:30 on 8 May in Budapest, half an hour after
    // the zoneless 01:00, so "z" wins although its text names the earlier day.
    const Case cases[] = {
        {"empty", {}, {}},
        {"nothing that matters",
         {vacc("a", "Leukemia", "2024-01-01", QStringLiteral("other"))},
         {}},
        {"booster wins over a more recent core",
         {vacc("core", "Tricat", "2024-06-01", QStringLiteral("CORE")),
          vacc("boost", "Tricat", "2024-01-01", QStringLiteral(" Booster "))},
         {"boost"}},
        {"core then rabies",
         {vacc("r", "Rabisin", "2024-02-01", QStringLiteral("rabies")),
          vacc("c", "Tricat", "2024-01-01", QStringLiteral("core"))},
         {"c", "r"}},
        {"the most recent of each group",
         {vacc("c1", "Core shot", "2023-01-01"), vacc("c2", "Core shot", "2024-01-01"),
          vacc("c3", "Core shot", "2023-06-01")},
         {"c2"}},
        {"equal dates keep the earlier entry",
         {vacc("r1", "Rabies", "2024-03-01"), vacc("r2", "Rabies", "2024-03-01")},
         {"r1"}},
        {"an unreadable date is never picked",
         {vacc("r1", "Rabies", "", std::nullopt, QStringLiteral("2030-01-01")),
          vacc("r2", "Rabies", "soon"), vacc("r3", "Rabies", "2020-01-01")},
         {"r3"}},
        {"the name counts where the type does not name the word",
         {vacc("x", "Rabies vaccine", "2024-01-01", QStringLiteral("core"))},
         {"x", "x"}},
        {"a plain substring test: corextra is core", {vacc("x", "Corextra", "2024-01-01")}, {"x"}},
        {"one vaccination typed core and rabies is both picks",
         {vacc("both", "Combo", "2024-01-01", QStringLiteral("core+rabies"))},
         {"both", "both"}},
        {"a one-digit fallback date is read",
         {vacc("old", "Rabies", "2024-05-06"), vacc("new", "Rabies", "2024-5-7")},
         {"new"}},
        {"a date with a zone compares by its instant",
         {vacc("z", "Rabies", "2024-05-07T23:30:00Z"), vacc("l", "Rabies", "2024-05-08T01:00:00")},
         {"z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vaccIds(kelvixVaccinationsForTimeline(c.list, kVaccBudapest)), c.expected)
            << c.what;
}

TEST(KelvixVaccinationSummaryTest, StatusChangesOnTheRightCalendarDayAsNowMoves) {
    // Valid until 15 May 2024: valid through 14 April, due soon from 15 April
    // (30 days ahead) to 15 May itself, expired from 16 May.
    const QList<KelvixVaccination> list = {
        vacc("r", "Rabies", "2023-05-15", std::nullopt, QStringLiteral("2024-05-15"))};
    // The range covers both changes of status with days to spare on each side.
    for (QDate day(2024, 4, 10); day <= QDate(2024, 5, 20); day = day.addDays(1)) {
        // The order of the tests matters: the first takes the days before 15 April, so the second
        // means 15 April to 15 May only.
        const VaccStatus expected = day < QDate(2024, 4, 15)    ? VaccStatus::valid
                                    : day <= QDate(2024, 5, 15) ? VaccStatus::dueSoon
                                                                : VaccStatus::expired;
        // The status must hold for the whole local day. In these weeks 00:30 in Budapest is 22:30
        // UTC of the day before, so reading "now" in UTC would change the status a day late.
        for (int hour : {0, 23}) {
            const QDateTime now(day, QTime(hour, 30), kVaccBudapest);
            const KelvixVaccinationSummary s = summarizeVaccinations(list, now, kVaccBudapest);
            // Must stop the test on failure, because the next line reads the first dot.
            ASSERT_EQ(s.dots.size(), 1);
            EXPECT_EQ(s.dots[0].status, expected) << now.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(KelvixVaccinationSummaryTest, DaylightSavingChangesDoNotMoveTheDueDay) {
    struct Case {
        const char* validUntil;
        QDateTime now;
        VaccStatus expected;
    };
    // Calendar days count, not elapsed hours. From 20 March 23:00 to midnight starting 20 April is
    // exactly 30 times 24 hours, since the spring change drops one, yet it is 31 dates ahead and
    // so valid. The "+02:00" expiry is 22:30 UTC on 9 May, so it counts as 9 May and has expired
    // on 10 May. An unreadable expiry such as "never" is expired too.
    const Case cases[] = {
        // The autumn change (27 October) lies between now and the expiry:
        // 30 days ahead is still due soon, 31 days valid.
        {"2024-11-14", vaccNow(2024, 10, 15, 0), VaccStatus::dueSoon},
        {"2024-11-15", vaccNow(2024, 10, 15, 0), VaccStatus::valid},
        // The spring change (31 March).
        {"2024-04-19", vaccNow(2024, 3, 20, 23), VaccStatus::dueSoon},
        {"2024-04-20", vaccNow(2024, 3, 20, 23), VaccStatus::valid},
        {"2024-03-19", vaccNow(2024, 3, 20, 0), VaccStatus::expired},
        {"2024-03-20", vaccNow(2024, 3, 20, 23), VaccStatus::dueSoon},
        // A leap day and a month end.
        {"2024-02-29", vaccNow(2024, 2, 29, 23), VaccStatus::dueSoon},
        {"2024-02-29", vaccNow(2024, 3, 1, 0), VaccStatus::expired},
        {"2024-03-30", vaccNow(2024, 2, 29), VaccStatus::dueSoon},
        {"2024-03-31", vaccNow(2024, 2, 29), VaccStatus::valid},
        // A date-time with a zone keeps its own (UTC) date; "now" is read in
        // the zone given: 22:30 UTC on 9 May is already 10 May in Budapest.
        {"2024-05-09T23:30:00Z", QDateTime({2024, 5, 9}, {22, 30}, QTimeZone::utc()),
         VaccStatus::expired},
        {"2024-05-10T00:30:00+02:00", vaccNow(2024, 5, 10), VaccStatus::expired},
        {"2024-5-10", vaccNow(2024, 5, 10), VaccStatus::dueSoon},
        {"never", vaccNow(2024, 5, 10), VaccStatus::expired},
    };
    for (const Case& c : cases) {
        const KelvixVaccination v =
            vacc("r", "Rabies", "2020-01-01", std::nullopt, QString::fromUtf8(c.validUntil));
        // Calls the classification directly, so a failure here points at the day rule and not at
        // picking or sorting.
        EXPECT_EQ(classifyKelvixVaccination(v, c.now, kVaccBudapest), c.expected)
            << c.validUntil << " at " << c.now.toString(Qt::ISODateWithMs).toStdString();
    }
}

TEST(KelvixVaccinationSummaryTest, DotsByExpiryAndTheFlags) {
    const QDateTime now = vaccNow(2024, 5, 10);
    // A missing expiry is expired and sorts first.
    KelvixVaccinationSummary s = summarizeVaccinations(
        {vacc("c", "Core", "2024-01-01", std::nullopt, QStringLiteral("2025-01-01")),
         vacc("r", "Rabies", "2024-01-01")},
        now, kVaccBudapest);
    // The dots don't keep the pick order: core is picked first, but rabies, without an expiry,
    // comes before it.
    EXPECT_EQ(s.dots,
              (QList<KelvixVaccinationDot>{{"r", VaccStatus::expired}, {"c", VaccStatus::valid}}));
    EXPECT_TRUE(s.hasValid);
    EXPECT_FALSE(s.hasDueSoon);
    // One valid dot is enough to make this false.
    EXPECT_FALSE(s.allExpired);

    // From 10 May, 20 May is 10 days ahead and so due soon, while 1 May has passed.
    s = summarizeVaccinations(
        {vacc("c", "Core", "2024-01-01", std::nullopt, QStringLiteral("2024-05-20")),
         vacc("r", "Rabies", "2024-01-01", std::nullopt, QStringLiteral("2024-05-01"))},
        now, kVaccBudapest);
    EXPECT_EQ(s.dots, (QList<KelvixVaccinationDot>{{"r", VaccStatus::expired},
                                                   {"c", VaccStatus::dueSoon}}));
    EXPECT_TRUE(s.hasDueSoon);
    EXPECT_FALSE(s.allExpired);

    // With no type, the name alone supplies both words, so one vaccination gives two dots with the
    // same id. Ids in the dots are therefore not unique.
    s = summarizeVaccinations(
        {vacc("both", "Core and rabies", "2024-01-01", std::nullopt, QStringLiteral("2024-01-02"))},
        now, kVaccBudapest);
    EXPECT_EQ(s.dots, (QList<KelvixVaccinationDot>{{"both", VaccStatus::expired},
                                                   {"both", VaccStatus::expired}}));
    EXPECT_TRUE(s.allExpired);
    EXPECT_FALSE(s.hasValid);

    // An empty list and a list with nothing to pick must give the same summary.
    EXPECT_EQ(summarizeVaccinations({}, now, kVaccBudapest), emptyKelvixVaccinationSummary());
    EXPECT_EQ(summarizeVaccinations({vacc("x", "Leukemia", "2024-01-01")}, now, kVaccBudapest),
              emptyKelvixVaccinationSummary());
    // With no dots, "every dot is expired" would hold trivially, so the empty case has to be kept
    // apart from a pet whose vaccinations have all run out.
    EXPECT_FALSE(emptyKelvixVaccinationSummary().allExpired);
    EXPECT_TRUE(emptyKelvixVaccinationSummary().dots.isEmpty());
}
