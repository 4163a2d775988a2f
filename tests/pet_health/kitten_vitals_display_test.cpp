// How collar vitals read: the status words and colours in both languages,
// the lines of the compact column, the chips of the detail section and the
// chart points of the history, with absent, zero and odd values.

#include "core/pet_health/kitten_vitals_display.h"
#include "l10n/app_localizations.h"
#include "models/kelvix_models.h"
#include "models/kitten_records.h"

#include <gtest/gtest.h>

namespace {

// The display functions take their texts as an argument, so both languages can be checked side by
// side without switching a locale.
const AppLocalizationsEn kVitalsEn;
const AppLocalizationsHu kVitalsHu;

// Leaving out the last two arguments makes a pet without breathing values. Vitals are supported by
// default, so a test of the hidden state has to clear the flag itself.
TractivePet vitalsPet(std::optional<qint64> heart, std::optional<QString> heartStatus,
                      std::optional<qint64> breath = std::nullopt,
                      std::optional<QString> breathStatus = std::nullopt) {
    TractivePet pet;
    pet.id = QStringLiteral("pet-1");
    pet.supportsVitals = true;
    pet.heartRateBpm = heart;
    pet.heartRateStatus = heartStatus;
    pet.respiratoryRateRpm = breath;
    pet.respiratoryRateStatus = breathStatus;
    return pet;
}

}  // namespace

TEST(KittenVitalsStatusTest, WordsLabelsAndColoursInBothLanguages) {
    struct Case {
        std::optional<QString> status;
        const char* en;
        const char* hu;
        QRgb colour;
    };
    // Letter case does not matter, and HIGH and LOW read like elevated and lower. A word outside
    // the known ones, such as Irregular, is shown as it came in both languages and has a colour of
    // its own. An empty status and an absent one both give no text and the grey.
    const Case cases[] = {
        {"NORMAL", "Normal", "Normális", 0xFF000000},
        {"elevated", "Elevated", "Emelkedett", 0xFFDC2626},
        {"HIGH", "Elevated", "Emelkedett", 0xFFDC2626},
        {"Lower", "Lower", "Alacsonyabb", 0xFF2563EB},
        {"LOW", "Lower", "Alacsonyabb", 0xFF2563EB},
        {"CALCULATING_BASELINE", "Building baseline\u2026", "Alapérték számítása\u2026",
         0xFFD97706},
        {"NOT_ENOUGH_DATA_TODAY", "Not enough data today", "Ma még nincs elég adat", 0xFF757575},
        {"not_enough_data", "Not enough data today", "Ma még nincs elég adat", 0xFF757575},
        {"Irregular", "Irregular", "Irregular", 0xFF7C3AED},
        {QString(), "", "", 0xFF757575},
        {std::nullopt, "", "", 0xFF757575},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.value_or("(none)").toStdString());
        EXPECT_EQ(kittenVitalsStatusLabel(kVitalsEn, c.status), QString::fromUtf8(c.en));
        EXPECT_EQ(kittenVitalsStatusLabel(kVitalsHu, c.status), QString::fromUtf8(c.hu));
        EXPECT_EQ(kittenVitalsStatusColor(c.status).rgba(), c.colour);
    }
}

TEST(KittenVitalsLinesTest, CompactLinesAreAlwaysTwoAndFollowRateThenStatus) {
    struct Case {
        const char* name;
        std::optional<TractivePet> pet;
        QString heart;
        QString breath;
        QRgb heartColour;
    };
    // This pet has a full heart rate and status, so the empty lines expected for it can come only
    // from the cleared flag.
    TractivePet hidden = vitalsPet(72, "NORMAL");
    hidden.supportsVitals = false;
    // A line shows the rate if there is one above zero, else the status label, else nothing. So 72
    // with NORMAL gives "72 bpm", no rate with CALCULATING_BASELINE gives the label, and 0 with no
    // status stays empty. The colour follows the status even where the rate is the text: 130 with
    // elevated is red.
    const Case cases[] = {
        {"rate with status", vitalsPet(72, "NORMAL"), "72 bpm", "", 0xFF000000},
        {"status only", vitalsPet(std::nullopt, "CALCULATING_BASELINE"),
         QStringLiteral("Building baseline\u2026"), "", 0xFFD97706},
        {"zero rate is absent", vitalsPet(0, std::nullopt, 24, "HIGH"), "", "24 rpm", 0xFF757575},
        {"both kinds", vitalsPet(130, "elevated", 28, "NORMAL"), "130 bpm", "28 rpm", 0xFFDC2626},
        {"vitals not shown", hidden, "", "", 0xFF757575},
        {"no pet", std::nullopt, "", "", 0xFF757575},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer stands for no pet. Otherwise the pointer leads into the case itself,
        // which outlives the call.
        const QList<KittenVitalLineData> lines =
            kittenVitalsCompactLines(kVitalsEn, c.pet ? &*c.pet : nullptr);
        // Empty lines are kept and heart comes first, so callers may index the result by position.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].kind, KittenVitalKind::heart);
        EXPECT_EQ(lines[1].kind, KittenVitalKind::respiratory);
        EXPECT_EQ(lines[0].valueText, c.heart);
        EXPECT_EQ(lines[1].valueText, c.breath);
        // The line carries the raw status and the colour is worked out from it. The hidden pet had
        // NORMAL, so the grey expected there shows that its status is not passed on.
        EXPECT_EQ(kittenVitalsStatusColor(lines[0].status).rgba(), c.heartColour);
    }
}

TEST(KittenVitalsChipsTest, ChipsTakeTheRateOrTheVitalsNameInTheLanguage) {
    const QList<KittenVitalChipData> one =
        kittenVitalsSectionChips(kVitalsEn, vitalsPet(72, "NORMAL"));
    // Unlike the compact lines, a vital with neither rate nor status is left out here, so this pet
    // has the heart chip alone.
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].title, "72 bpm");
    EXPECT_EQ(one[0].subtitle, "Normal");

    const QList<KittenVitalChipData> hu = kittenVitalsSectionChips(
        kVitalsHu, vitalsPet(std::nullopt, "CALCULATING_BASELINE", std::nullopt, "Odd"));
    // Without a rate the vital's translated name becomes the title and the status moves to the
    // subtitle. An unknown status word still earns a chip and stays untranslated.
    ASSERT_EQ(hu.size(), 2);
    EXPECT_EQ(hu[0].title, QStringLiteral("Szívritmus"));
    EXPECT_EQ(hu[0].subtitle, QStringLiteral("Alapérték számítása\u2026"));
    EXPECT_EQ(hu[1].kind, KittenVitalKind::respiratory);
    EXPECT_EQ(hu[1].title, QStringLiteral("Légzésszám"));
    EXPECT_EQ(hu[1].subtitle, "Odd");

    // A rate with no status word gets no subtitle; units stay English.
    const QList<KittenVitalChipData> bare =
        kittenVitalsSectionChips(kVitalsHu, vitalsPet(std::nullopt, std::nullopt, 24, QString()));
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare[0].title, "24 rpm");
    EXPECT_TRUE(bare[0].subtitle.isEmpty());
}

TEST(KittenVitalsChartPointsTest, OnlyDaysWithTheVitalBecomePointsAtTheirMidnight) {
    // The afternoon hour keeps this moment apart from any midnight, so a fallback to it cannot be
    // mistaken for a parsed day.
    const QDateTime now(QDate(2026, 12, 16), QTime(15, 30));
    // For the heart, the zero on the 11th and the missing rate on the 12th drop out, which leaves
    // the 10th and the three odd keys: four points. Breathing has values on the first three days
    // only. The last key has the right form but names a day that February lacks.
    const QList<KittenVitalsDay> days{
        {.dayKey = "2026-12-10", .heartRateBpm = 120, .respiratoryRateRpm = 24},
        {.dayKey = "2026-12-11", .heartRateBpm = 0, .respiratoryRateRpm = 26},
        {.dayKey = "2026-12-12", .respiratoryRateRpm = 25},
        {.dayKey = "yesterday", .heartRateBpm = 118},
        {.dayKey = "2026-xx-13", .heartRateBpm = 119},
        {.dayKey = "2026-02-30", .heartRateBpm = 117},
    };
    const QList<KelvixChartPoint> heart =
        kittenVitalsChartPoints(days, KittenVitalKind::heart, now);
    ASSERT_EQ(heart.size(), 4);
    EXPECT_EQ(heart[0].date, QDateTime(QDate(2026, 12, 10), QTime(0, 0)));
    EXPECT_EQ(heart[0].value, 120);
    EXPECT_EQ(heart[0].valueLabel, "120 bpm");
    EXPECT_EQ(heart[0].dayLabel, "2026-12-10");
    // Keys that name no calendar day stand at the present moment.
    EXPECT_EQ(heart[1].date, now);
    EXPECT_EQ(heart[2].date, now);
    EXPECT_EQ(heart[3].date, now);

    const QList<KelvixChartPoint> breath =
        kittenVitalsChartPoints(days, KittenVitalKind::respiratory, now);
    ASSERT_EQ(breath.size(), 3);
    // The points keep the order of the days, so index 2 is the 12th with its 25.
    EXPECT_EQ(breath[2].valueLabel, "25 rpm");
    EXPECT_TRUE(kittenVitalsChartPoints({}, KittenVitalKind::heart, now).isEmpty());
}
