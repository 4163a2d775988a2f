// The blood panel's rules without pixels: the category cards' order and
// titles, the rows' order, the cells' texts, the reference set the species
// picks, which second-language names show, and the age at the test.
#include "core/pet_health/kitten_blood_test_rules.h"
#include "l10n/app_localizations.h"
#include "models/json/json_node.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Shared by the title and age tests, which run each case in both languages. Being const, neither
// can carry a change from one test into the next.
const AppLocalizationsEn bloodEn;
const AppLocalizationsHu bloodHu;

// Results are built through the JSON parser instead of by setting fields, so what the parser makes
// of an absent key is tested too: a result without a parameter comes out named "Unknown".
KelvixTestResult bloodResult(const QJsonObject& json) {
    return KelvixTestResult::fromJson(JsonNode::fromQJson(json));
}

// A result in `category` (none: no category) with the given sort order.
KelvixTestResult inCategory(const QJsonValue& category, int sortOrder, const char* name) {
    QJsonObject parameter{{"code", name}, {"name", name}, {"sortOrder", sortOrder}};
    // A default QJsonValue is null, not undefined. The "No category" case therefore sends an
    // explicit null category; the key is left out just for an undefined value.
    if (!category.isUndefined()) parameter.insert("category", category);
    return bloodResult({{"flag", "NORMAL"}, {"value", 1}, {"parameter", parameter}});
}

// The keys in card order, so one comparison checks both the grouping and the order.
QStringList keysOf(const QList<KittenBloodCategory>& groups) {
    QStringList keys;
    for (const auto& g : groups) keys << g.key;
    return keys;
}

QStringList namesOf(const KittenBloodCategory& group) {
    QStringList names;
    for (const auto& r : group.results) names << r.paramName;
    return names;
}

TEST(KittenBloodTestRules, CategoriesLeadWithHematologyAndChemistryThenFirstAppearance) {
    KelvixBloodTestDetail detail;
    detail.testResults = {
        inCategory("CHEMISTRY", 5, "Creatinine"),
        inCategory("URINE", 1, "pH"),
        inCategory("Hematology", 1, "Mixed case"),
        inCategory("HEMATOLOGY", 3, "Neutrophils"),
        inCategory(QJsonValue(), 2, "No category"),
        inCategory("", 1, "Empty category"),
        inCategory("HEMATOLOGY", 1, "Hematocrit"),
        inCategory("CHEMISTRY", 5, "Urea"),  // same order as Creatinine: stays after it
        inCategory("CHEMISTRY", 2, "Glucose"),
        bloodResult({{"valueText", "negative"}}),  // no parameter at all
    };
    const QList<KittenBloodCategory> groups = kittenBloodCategories(detail);
    // The keys match by exact case, so "Hematology" is a card of its own and does not lead, and an
    // empty category is kept apart from OTHER. First appearance means the panel's raw order, not
    // the sorted one: sorted first, OTHER would come before URINE, because its parameterless
    // result sorts as 0.
    EXPECT_EQ(keysOf(groups),
              (QStringList{"HEMATOLOGY", "CHEMISTRY", "URINE", "Hematology", "OTHER", ""}));
    // Hematocrit (1) comes before Neutrophils (3) although the panel lists it later.
    EXPECT_EQ(namesOf(groups[0]), (QStringList{"Hematocrit", "Neutrophils"}));
    // Creatinine and Urea tie at 5 and keep the panel's order, which needs a stable sort.
    EXPECT_EQ(namesOf(groups[1]), (QStringList{"Glucose", "Creatinine", "Urea"}));
    // Without a parameter a result sorts as 0, before the category-less one.
    EXPECT_EQ(namesOf(groups[4]), (QStringList{"Unknown", "No category"}));
}

TEST(KittenBloodTestRules, CategoryTitles) {
    struct Case {
        const char* key;
        const char* en;
        const char* hu;
    };
    // HEMATOLOGY and CHEMISTRY are translated on an exact match. Other keys are turned into a
    // title, the same in both languages: underscores become spaces and each word keeps one
    // capital, so URINE_SEDIMENT gives "Urine Sediment". The empty word in "A__B" is kept, hence
    // its two spaces.
    for (const Case& c : {Case{"HEMATOLOGY", "Hematology", "Hematológia"},
                          Case{"CHEMISTRY", "Chemistry", "Kémia"}, Case{"OTHER", "Other", "Other"},
                          Case{"URINE_SEDIMENT", "Urine Sediment", "Urine Sediment"},
                          Case{"Hematology", "Hematology", "Hematology"}, Case{"", "", ""},
                          Case{"A__B", "A  B", "A  B"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(kittenBloodCategoryTitle(QString::fromUtf8(c.key), bloodEn),
                  QString::fromUtf8(c.en));
        EXPECT_EQ(kittenBloodCategoryTitle(QString::fromUtf8(c.key), bloodHu),
                  QString::fromUtf8(c.hu));
    }
}

TEST(KittenBloodTestRules, NumbersAndValues) {
    // Numbers round to two decimals and then lose their trailing zeros: 0.25 keeps both digits,
    // 12.5 needs one, and 3.999 rounds to 4.00 and shows as "4".
    for (const auto& [number, text] : {std::pair{5.0, "5"},
                                       {120.0, "120"},
                                       {12.0, "12"},
                                       {12.5, "12.5"},
                                       {5.1, "5.1"},
                                       {0.25, "0.25"},
                                       {3.999, "4"},
                                       {-1.5, "-1.5"}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(kittenBloodFormatNumber(number), QLatin1String(text));
    }
    struct Case {
        QJsonObject json;
        const char* shown;
    };
    // The text wins over the number once trimmed, so "<5" shows although the value is 4. A blank
    // text counts as none and gives way to 7.25; with neither, a dash shows.
    for (const Case& c : {Case{{{"valueText", "  <5  "}, {"value", 4}}, "<5"},
                          Case{{{"valueText", "   "}, {"value", 7.25}}, "7.25"},
                          Case{{{"value", 12.0}}, "12"}, Case{{}, "—"}}) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(kittenBloodFormatValue(bloodResult(c.json)), QString::fromUtf8(c.shown));
    }
}

TEST(KittenBloodTestRules, TheSpeciesPicksOneReferenceSetWithoutFallback) {
    const QJsonObject both{{"name", "HCT"},
                           {"catRefMin", 30},
                           {"catRefMax", 45},
                           {"cat2RefMin", 28.5},
                           {"cat2RefMax", 47}};
    const QJsonObject firstOnly{{"name", "WBC"}, {"catRefMin", 5.5}, {"catRefMax", 19.5}};
    const QJsonObject lowOnly{{"name", "GLU"}, {"catRefMin", 3.9}};
    struct Case {
        QJsonValue parameter;
        const char* species;
        const char* shown;
    };
    // A species containing "cat2" in any case picks the second set; any other, the empty one
    // included, picks the first. The chosen set needs both bounds: WBC has no second set and GLU
    // no upper limit, so both show a dash instead of a borrowed or half range.
    for (const Case& c : {Case{both, "cat", "30 - 45"}, Case{both, "", "30 - 45"},
                          Case{both, "Cat2 senior", "28.5 - 47"}, Case{both, "CAT2", "28.5 - 47"},
                          Case{firstOnly, "cat2", "—"}, Case{lowOnly, "cat", "—"},
                          Case{QJsonValue(), "cat", "—"}}) {
        SCOPED_TRACE(std::string(c.species) + " " + c.shown);
        QJsonObject json{{"value", 1}};
        // The last case holds a null value, which is no object, so its result has no parameter key
        // at all.
        if (c.parameter.isObject()) json.insert("parameter", c.parameter);
        EXPECT_EQ(kittenBloodFormatReference(bloodResult(json), QString::fromUtf8(c.species)),
                  QString::fromUtf8(c.shown));
    }
}

TEST(KittenBloodTestRules, MisDecodedSecondNamesAreNotShown) {
    EXPECT_TRUE(kittenBloodLooksReadable(QString::fromUtf8("Hematokrit")));
    EXPECT_TRUE(kittenBloodLooksReadable(QString::fromUtf8("Fehérvérsejt")));
    EXPECT_TRUE(kittenBloodLooksReadable(QStringLiteral("I ?")));
    EXPECT_FALSE(kittenBloodLooksReadable(QStringLiteral("FehI?rvI?rsejt")));
    EXPECT_FALSE(kittenBloodLooksReadable(QString::fromUtf8("Feh\u0083rv\u00e9r")));
    // 0x80 and 0x9F are the two ends of the C1 control range, which makes a name unreadable; 0xA0
    // is the first character past it.
    EXPECT_FALSE(kittenBloodLooksReadable(QString(QChar(0x80))));
    EXPECT_FALSE(kittenBloodLooksReadable(QString(QChar(0x9F))));
    EXPECT_TRUE(kittenBloodLooksReadable(QString(QChar(0xA0))));
}

TEST(KittenBloodTestRules, SubParametersAreIndentedAndShownWithoutTheirMark) {
    const KelvixTestResult sub =
        bloodResult({{"parameter", QJsonObject{{"name", QString::fromUtf8("  • Neutrophils")}}}});
    // The bullet in the name is all that marks a sub-parameter here, as the JSON holds no other
    // field. The test for it must therefore see the raw name, not the display name.
    EXPECT_TRUE(sub.isSubParameter());
    EXPECT_EQ(sub.displayParamName(), "Neutrophils");
    const KelvixTestResult top = bloodResult({{"parameter", QJsonObject{{"name", "Hematocrit"}}}});
    EXPECT_FALSE(top.isSubParameter());
}

TEST(KittenBloodTestRules, TheAgeAtTheTest) {
    struct Case {
        const char* birth;
        const char* test;
        const char* en;  // nullptr: no age
        const char* hu;
    };
    // Whole months are counted, less one if the day is not reached: 2023-05-20 to 2024-05-19 is 12
    // - 1 = 11 months, and a day later it is a year. From 12 months on, full years show:
    // 2020-01-31 to 2026-03-02 is 73 months, so 6. Under one month, or a birth after the test,
    // reads as 1 month. The 23:30 UTC birth keeps its written date; moved to January 1 it would
    // give 11 months.
    for (const Case& c :
         {Case{"2023-05-20", "2024-05-19", "11m old", "11 hó"},
          Case{"2023-05-20", "2024-05-20", "1 year old", "1 éves"},
          Case{"2020-01-31", "2026-03-02", "6 years old", "6 éves"},
          Case{"2026-03-10", "2026-03-02", "1m old", "1 hó"},
          Case{"2026-01-15", "2026-01-20", "1m old", "1 hó"},
          Case{"2025-12-31", "2026-03-02", "2m old", "2 hó"},
          Case{"2025-12-31T23:30:00Z", "2026-12-31", "1 year old", "1 éves"},
          Case{"", "2026-03-02", nullptr, nullptr}, Case{"soon", "2026-03-02", nullptr, nullptr},
          Case{"2023-05-20", "", nullptr, nullptr}}) {
        SCOPED_TRACE(std::string(c.birth) + " → " + c.test);
        const auto tested = kittenBloodParseDate(QString::fromUtf8(c.test));
        const auto en = kittenBloodAgeAtDate(QString::fromUtf8(c.birth), tested, bloodEn);
        const auto hu = kittenBloodAgeAtDate(QString::fromUtf8(c.birth), tested, bloodHu);
        if (!c.en) {
            EXPECT_FALSE(en.has_value());
            // Both optionals are empty in these cases, so the loop moves on before they are
            // dereferenced below.
            continue;
        }
        ASSERT_TRUE(en.has_value());
        EXPECT_EQ(*en, QString::fromUtf8(c.en));
        EXPECT_EQ(*hu, QString::fromUtf8(c.hu));
    }
}

TEST(KittenBloodTestRules, TheTestDateInFullInEitherLanguage) {
    // The date is taken as written, without moving it to a local zone: 23:30 UTC on March 2 stays
    // March 2 even where the clock already says March 3. The formatter gets no localization, so
    // the month name is English in both languages.
    for (const auto& [text, shown] : {std::pair{"2026-03-02", "March 2, 2026"},
                                      {"2026-03-02T23:30:00Z", "March 2, 2026"},
                                      {"2026-12-31T10:00:00+02:00", "December 31, 2026"}}) {
        SCOPED_TRACE(text);
        const auto date = kittenBloodParseDate(QString::fromUtf8(text));
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(kittenBloodLongDate(*date), QString::fromUtf8(shown));
    }
    // A null string or a text that is no date gives an empty optional, which the age rule above
    // accepts as "no age".
    EXPECT_FALSE(kittenBloodParseDate(QString()).has_value());
    EXPECT_FALSE(kittenBloodParseDate(QStringLiteral("March")).has_value());
}

}  // namespace
