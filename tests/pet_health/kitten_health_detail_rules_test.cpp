// What the health detail shows of a record, without pixels: the profile's
// rows and their dates, the identity numbers' masking, the last weight and
// its change, where the weigh-in dial starts, the activity periods and the
// weekly report headings.
#include "core/pet_health/kitten_health_detail_rules.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace {

const AppLocalizationsEn kDetailEn;
const AppLocalizationsHu kDetailHu;
// Gives the constant as a reference to its base class, so the Hungarian and the English texts can
// be passed in the same way.
const AppLocalizations& english() {
    return kDetailEn;
}
const AppLocalizations& hungarian() {
    return kDetailHu;
}

// The id is left empty, since these tests tell weigh-ins apart by date text and grams.
KelvixWeightRecord weighIn(const char* date, qint64 grams) {
    return {QString(), QString::fromLatin1(date), grams};
}

// Rows appear in a fixed order, and a value that is missing, empty or not a readable date takes
// its whole row away, label included.
TEST(KittenHealthDetailRules, ProfileRowsInOrderWithoutMissingOrUnreadableValues) {
    KelvixKitten kitten;
    kitten.name = QStringLiteral("Mici");
    // The empty breed and the adoption date "soon" are there to be left out; neither appears in
    // the expected rows.
    kitten.breed = QStringLiteral("");
    kitten.sex = QStringLiteral("female_neutered");
    kitten.birthDate = QStringLiteral("2025-12-17");
    kitten.adoptionDate = QStringLiteral("soon");
    kitten.origin = QStringLiteral("Shelter");
    kitten.microchipLocation = QStringLiteral("left shoulder");
    kitten.microchipImplantDate = QStringLiteral("2026-01-05T23:30:00Z");
    // Exactly the first birthday, so the age has just changed from months to a year.
    const QDate today(2026, 12, 17);

    QList<KittenInfoRow> expected = {
        {"Name", "Mici"},
        {"Sex", "Female (Neutered)"},
        {"Age", "1 year old"},
        {"Date of Birth", "Dec 17, 2025"},
        {"Origin", "Shelter"},
        {"Loc. of Transponder", "left shoulder"},
        // A UTC time keeps its UTC day.
        {"Date of placing Transponder", "Jan 5, 2026"},
    };
    EXPECT_EQ(kittenProfileRows(english(), kitten, today), expected);

    const auto hu = kittenProfileRows(hungarian(), kitten, today);
    // The rows are read by position below, which needs the count to be right first.
    ASSERT_EQ(hu.size(), expected.size());
    EXPECT_EQ(hu.at(2).label, QString::fromUtf8("Kor"));
    EXPECT_EQ(hu.at(2).value, QString::fromUtf8("1 éves"));
    // Dates read in US English in both languages.
    EXPECT_EQ(hu.at(3).value, "Dec 17, 2025");

    // An empty name still has its row; born ten days ago reads 1 months old.
    KelvixKitten young;
    young.birthDate = QStringLiteral("2026-12-07");
    const auto rows = kittenProfileRows(english(), young, today);
    // With just a birth date set, the sex, origin and transponder rows are absent, while the birth
    // date accounts for the age as well as its own row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0), (KittenInfoRow{"Name", ""}));
    EXPECT_EQ(rows.at(1).value, "1 months old");
}

TEST(KittenHealthDetailRules, SexTexts) {
    // The four known values are matched in any letter case. Other text is split at underscores and
    // spaces, and each word gets a capital; the double space in "big  cat" leaves no empty word
    // behind.
    const std::pair<const char*, const char*> cases[] = {
        {"MALE_NEUTERED", "Male (Neutered)"},
        {"Female_Neutered", "Female (Neutered)"},
        {"male", "Male"},
        {"FEMALE", "Female"},
        {"INTERSEX_UNKNOWN", "Intersex Unknown"},
        {"big  cat", "Big Cat"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(formatKittenDetailSex(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(KittenHealthDetailRules, IdentityNumbersMaskedUntilRevealedAndADashWhenNoneCame) {
    struct Case {
        const char* name;
        std::optional<QString> value;
        // `loading` and `loaded` tell a number that has not arrived from one that does not exist.
        bool revealed, loading, loaded;
        KittenSensitiveDisplay shown;
    };
    // The dash needs a finished load without a usable value; until then the mask stands, just as
    // it does for a number that is held but hidden. Blank text counts as no value, and a revealed
    // number loses its outer spaces.
    const Case cases[] = {
        {"held, hidden", QStringLiteral(" 900123 "), false, false, true, {".....", true}},
        {"held, revealed", QStringLiteral(" 900123 "), true, false, true, {"900123", true}},
        {"not asked yet", std::nullopt, false, false, false, {".....", true}},
        {"on its way", std::nullopt, false, true, false, {".....", true}},
        {"none came", std::nullopt, false, false, true, {QString::fromUtf8("—"), false}},
        {"blank came", QStringLiteral("  "), false, false, true, {QString::fromUtf8("—"), false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kittenSensitiveDisplay(c.value, c.revealed, c.loading, c.loaded), c.shown)
            << c.name;
}

TEST(KittenHealthDetailRules, LastWeightPanelByDateTextWithChangeAndPercent) {
    // Without weigh-ins there is no panel, rather than one showing zero.
    EXPECT_FALSE(kittenLastWeightPanel(english(), {}).has_value());

    // A single weigh-in has nothing to be compared with, so the date line carries the bare date.
    const auto one = kittenLastWeightPanel(english(), {weighIn("2026-12-01", 4100)});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->grams, "4100 g");
    EXPECT_EQ(one->kilograms, "(4.10 kg)");
    EXPECT_EQ(one->dateLine, "Dec 1, 2026");
    EXPECT_FALSE(one->hasChange);

    struct Case {
        QList<KelvixWeightRecord> records;
        const char* change;
        const char* percent;
        const char* direction;
        const char* dateLine;
    };
    // The percentage is the change over the previous weight: 100 / 4000 is 2.5 and -20 / 4000 is
    // -0.5. The first case lists the newer record first and the others list it last, so the
    // position in the list cannot decide.
    const Case cases[] = {
        // Ordered by text: the record sorting last is the newest.
        {{weighIn("2026-12-01", 4100), weighIn("2026-11-01", 4000)},
         "+100 g",
         "+2.5%",
         "up",
         "Recorded Dec 1, 2026 · previous Nov 1, 2026"},
        {{weighIn("2026-11-01", 4000), weighIn("2026-12-01", 4000)},
         "0 g",
         "0.0%",
         "flat",
         "Recorded Dec 1, 2026 · previous Nov 1, 2026"},
        {{weighIn("2026-11-01", 4000), weighIn("2026-12-01", 3980)},
         "-20 g",
         "-0.5%",
         "down",
         "Recorded Dec 1, 2026 · previous Nov 1, 2026"},
        // A previous weight of 0 g: no percent; a previous date that is no
        // date: the last date alone.
        {{weighIn("2026-11-xx", 0), weighIn("2026-12-01", 3980)},
         "+3980 g",
         "",
         "up",
         "Dec 1, 2026"},
    };
    for (const Case& c : cases) {
        const auto panel = kittenLastWeightPanel(english(), c.records);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->changeText, c.change);
        EXPECT_EQ(panel->percentText, c.percent);
        EXPECT_EQ(panel->direction, c.direction);
        EXPECT_EQ(panel->dateLine, QString::fromUtf8(c.dateLine));
    }
    // The Hungarian words surround dates that keep their US English form.
    EXPECT_EQ(kittenLastWeightPanel(hungarian(), cases[0].records)->dateLine,
              QString::fromUtf8("Rögzítve: Dec 1, 2026 · előző: Nov 1, 2026"));
}

TEST(KittenHealthDetailRules, TheDialStartsAtTheLastWeightByDateText) {
    // The element type is spelled out because the function also accepts a list of plain gram
    // values, and bare braces would not say which is meant. With no weigh-in the dial starts at
    // 2500 g.
    EXPECT_EQ(kelvixLastWeightGrams(QList<KelvixWeightRecord>{}), 2500);
    EXPECT_EQ(kelvixLastWeightGrams(QList<qint64>{3000, 3100}), 3100);
    // 5140 is neither the heaviest nor the last in the list, but its date text sorts last.
    EXPECT_EQ(
        kelvixLastWeightGrams({weighIn("2026-12-05T08:00:00Z", 5140), weighIn("2026-10-05", 5200)}),
        5140);
}

TEST(KittenHealthDetailRules, ActivitiesOfAPeriodByTheirOwnCalendarFields) {
    // The id repeats the date, so a failing comparison prints the dates themselves.
    auto day = [](const char* date) {
        KelvixDailyActivity a;
        a.id = QString::fromLatin1(date);
        a.activityDate = QString::fromLatin1(date);
        return a;
    };
    // The first entry is already 1 June in zones east of UTC, but its text says May and it stays
    // in May. The last two have no year or month to read and appear in no period.
    const QList<KelvixDailyActivity> all = {day("2024-05-31T23:30:00Z"), day("2024-06-01"),
                                            day("2023-05-10"), day(""), day("yesterday")};
    auto ids = [](const QList<KelvixDailyActivity>& list) {
        QStringList out;
        for (const auto& a : list) out << a.id;
        return out;
    };
    EXPECT_EQ(ids(filterKelvixActivities(all, 2024, 5)), QStringList{"2024-05-31T23:30:00Z"});
    // Leaving out the month widens the filter to the whole year.
    EXPECT_EQ(ids(filterKelvixActivities(all, 2024)),
              (QStringList{"2024-05-31T23:30:00Z", "2024-06-01"}));
    EXPECT_TRUE(filterKelvixActivities(all, 2025).isEmpty());
}

TEST(KittenHealthDetailRules, ReportHeadingsFromThePeriodElseTheWeekKey) {
    // The week key is set in every summary, so a heading made from the period shows that the
    // period comes first.
    auto summary = [](const char* start, const char* end) {
        KelvixHealthSummary s;
        s.weekKey = QStringLiteral("2026-W50");
        s.reportPeriodStart = QString::fromLatin1(start);
        s.reportPeriodEnd = QString::fromLatin1(end);
        return s;
    };
    EXPECT_EQ(kittenReportTileHeading(summary("2026-12-07", "2026-12-13")),
              QString::fromUtf8("Dec 7, 2026 – Dec 13, 2026"));
    // An empty start is enough to give up the range and use the week key, even though the end is
    // readable.
    EXPECT_EQ(kittenReportTileHeading(summary("", "2026-12-13")), "2026-W50");
    // Text that is not a date still counts as a start: it is shown as written and does not bring
    // back the week key.
    EXPECT_EQ(kittenReportTileHeading(summary("week 50", "2026-12-13")),
              QString::fromUtf8("week 50 – Dec 13, 2026"));
}

}  // namespace
