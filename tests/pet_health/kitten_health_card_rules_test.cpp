// What the kittens' health cards decide without pixels: colours and icons by
// sex, the age text, the last weigh-in, the summary's lines and by-line, the
// avatar's letter and decode size, and the home chips' order, labels,
// colours, corners and vitals age.
#include "core/pet_health/kitten_health_card_rules.h"
#include "l10n/app_localizations.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

const AppLocalizationsEn kCardRulesEn;
const AppLocalizationsHu kCardRulesHu;

// A null pointer stands for a kitten with no sex recorded, which is kept apart from an empty text.
std::optional<QString> cardRulesSex(const char* text) {
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Sets the opacity as a fraction, because QColor keeps 16 bits per channel and compares them
// exactly. 0.75 is stored as 49151, while the 8-bit value 0xBF would be stored as 49087 and not
// compare equal.
QColor cardRulesAlpha(QRgb rgb, double alpha) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(float(alpha));
    return c;
}

// "female" contains "male", so a search for "male" made first would also catch the females. Letter
// case does not matter, and an unknown, empty or missing sex gives no icon and the grey border.
TEST(KittenHealthCardRules, SexGivesIconAndBorderWithTheFemaleTestFirst) {
    struct Case {
        const char* sex;
        const char* icon;
        QColor border;
    };
    const QColor pink = cardRulesAlpha(0xFFF38FB6, 0.75);
    const QColor blue = cardRulesAlpha(0xFF6FB1F0, 0.75);
    const QColor grey = QColor::fromRgba(0xFFE0E0E0);
    const Case cases[] = {
        {"female", "female", pink},
        {"FEMALE", "female", pink},
        {"Male", "male", blue},
        {"MALE", "male", blue},
        {"", "", grey},
        {"unknown", "", grey},
        {nullptr, "", grey},
    };
    for (const Case& c : cases) {
        // A null text cannot be printed, so the trace names that case itself.
        SCOPED_TRACE(c.sex ? c.sex : "<none>");
        EXPECT_EQ(kittenHealthSexIcon(cardRulesSex(c.sex)), QString::fromLatin1(c.icon));
        EXPECT_EQ(kittenHealthBorderColor(cardRulesSex(c.sex)), c.border);
    }
}

TEST(KittenHealthCardRules, AgeInYearsOrAtLeastOneMonth) {
    struct Case {
        QDate birth;
        QDate today;
        const char* en;
        const char* hu;
    };
    // On 14 March 2026 the first birthday is one day away, so the age is still 11 months. From 20
    // October to 14 December one full month has passed, from 14 October two. Under a month, and
    // even for a birth date in the future, the age reads 1 months; English keeps the plural there.
    const Case cases[] = {
        {{2025, 3, 15}, {2026, 3, 14}, "11 months old", "11 hónapos"},
        {{2025, 3, 15}, {2026, 3, 15}, "1 year old", "1 éves"},
        {{2022, 5, 30}, {2026, 12, 14}, "4 years old", "4 éves"},
        {{2026, 12, 4}, {2026, 12, 14}, "1 months old", "1 hónapos"},
        {{2027, 6, 1}, {2026, 12, 14}, "1 months old", "1 hónapos"},
        {{2026, 10, 20}, {2026, 12, 14}, "1 months old", "1 hónapos"},
        {{2026, 10, 14}, {2026, 12, 14}, "2 months old", "2 hónapos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.birth.toString(Qt::ISODate).toStdString() + " at " +
                     c.today.toString(Qt::ISODate).toStdString());
        const QDateTime birth(c.birth, QTime(0, 0));
        EXPECT_EQ(formatKittenHealthAge(kCardRulesEn, birth, c.today), QString::fromUtf8(c.en));
        EXPECT_EQ(formatKittenHealthAge(kCardRulesHu, birth, c.today), QString::fromUtf8(c.hu));
    }
    // Without a birth date there is no text at all, so the caller can leave the line out.
    EXPECT_EQ(formatKittenHealthAge(kCardRulesEn, std::nullopt, QDate(2026, 1, 1)), std::nullopt);
}

TEST(KittenHealthCardRules, NewestWeighInByPlainTextOrderAndTheChangeColour) {
    // The list is in neither date order nor text order of the result, so taking the first entry
    // would fail.
    const QList<KelvixWeightRecord> records{
        {"a", "2026-12-01", 4100}, {"b", "2026-11-30T23:00:00Z", 4000}, {"c", "2026-9-05", 3900}};
    // "2026-9-05" sorts after "2026-12-01" as text although it is earlier.
    EXPECT_EQ(kittenHealthNewestWeight(records)->weightGrams, 3900);
    EXPECT_EQ(kittenHealthNewestWeight({}), std::nullopt);

    // The sign alone picks the colour. No change and an unknown change share the same grey.
    EXPECT_EQ(kittenHealthWeightChangeColor(100), QColor::fromRgba(0xFF059669));
    EXPECT_EQ(kittenHealthWeightChangeColor(0), QColor::fromRgba(0xFF9CA3AF));
    EXPECT_EQ(kittenHealthWeightChangeColor(-100), QColor::fromRgba(0xFFDC2626));
    EXPECT_EQ(kittenHealthWeightChangeColor(std::nullopt), QColor::fromRgba(0xFF9CA3AF));
    // The short form leaves out the year and does not pad the day with a zero.
    EXPECT_EQ(formatKittenHealthShortDay(QDate(2026, 3, 5)), "Mar 5");
}

TEST(KittenHealthCardRules, SummaryTextIsOneBlockOrOneEntryPerNonBlankLine) {
    struct Case {
        const char* text;
        QStringList lines;
    };
    // Each line is trimmed and blank ones are dropped, including those made of spaces alone. Text
    // without line breaks comes back as a single entry.
    const Case cases[] = {
        {"First line\n\nSecond line", {"First line", "Second line"}},
        {"   One line   \n\n  \n", {"One line"}},
        {"\n\n  Only this\n", {"Only this"}},
        {" a \n b \n\n c", {"a", "b", "c"}},
        {"Plain", {"Plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kelvixHealthSummaryLines(QString::fromUtf8(c.text)), c.lines);
    }
}

// The by-line has the period when both ends are present. Here the dates lack the year, unlike the
// report headings in the health detail.
TEST(KittenHealthCardRules, SummaryBylineNeedsBothDaysAndKeepsWhatDoesNotParse) {
    KelvixHealthSummary summary;
    summary.reportPeriodStart = QStringLiteral("2026-12-07");
    summary.reportPeriodEnd = QStringLiteral("2026-12-13");
    EXPECT_EQ(kittenHealthSummaryByline(kCardRulesEn, summary),
              QString::fromUtf8("Report by Nivora · Dec 7 – Dec 13"));
    EXPECT_EQ(kittenHealthSummaryByline(kCardRulesHu, summary),
              QString::fromUtf8("Nivora jelentése · Dec 7 – Dec 13"));
    // The start is still set, yet the period disappears as a whole rather than showing half a
    // range.
    summary.reportPeriodEnd = QString();
    EXPECT_EQ(kittenHealthSummaryByline(kCardRulesEn, summary), "Report by Nivora");
    // Text that is not a date is shown as it came, beside the formatted start.
    summary.reportPeriodEnd = QStringLiteral("next week");
    EXPECT_EQ(kittenHealthSummaryByline(kCardRulesEn, summary),
              QString::fromUtf8("Report by Nivora · Dec 7 – next week"));
}

TEST(KittenHealthCardRules, AvatarLetterAndDecodeWidth) {
    EXPECT_EQ(kittenHealthAvatarInitial("mici"), "M");
    // Upper-casing has to work beyond ASCII, since names may begin with an accented letter.
    EXPECT_EQ(kittenHealthAvatarInitial(QString::fromUtf8("éva")), QString::fromUtf8("É"));
    EXPECT_EQ(kittenHealthAvatarInitial(""), "?");
    // The image is decoded at twice the logical width. The result is a whole number: 44.3 gives
    // 88.6, which becomes 89.
    EXPECT_EQ(kittenHealthAvatarDecodeWidth(72), 144);
    EXPECT_EQ(kittenHealthAvatarDecodeWidth(128), 256);
    EXPECT_EQ(kittenHealthAvatarDecodeWidth(44.3), 89);
}

TEST(KittenHealthCardRules, HomeChipsByLowerCasedNameAndTheirLabels) {
    auto diff = [](const char* name) {
        KelvixWeightDiff d;
        d.name = QString::fromUtf8(name);
        return d;
    };
    // A plain comparison puts capitals before small letters and would give Anna, Cirmi, bella.
    const QList<KelvixWeightDiff> ordered =
        kittenHomeOrderedDiffs({diff("bella"), diff("Anna"), diff("Cirmi")});
    // Stops the test before the list is indexed, should an entry be missing.
    ASSERT_EQ(ordered.size(), 3);
    EXPECT_EQ(ordered[0].name, "Anna");
    EXPECT_EQ(ordered[1].name, "bella");

    struct Case {
        std::optional<qint64> grams;
        std::optional<double> kg;
        std::optional<qint64> last;
        const char* label;
        QRgb colour;
    };
    // Each row sets at most one source. 0.0625 kg is exactly 62.5 g, and the half is rounded away
    // from zero in both directions: +63 and -63. A last weight alone is shown without a sign, and
    // with no figures at all a dash is left.
    const Case cases[] = {
        {25, std::nullopt, std::nullopt, "+25 g", 0xFF059669},
        {-40, std::nullopt, std::nullopt, "-40 g", 0xFFDC2626},
        {0, std::nullopt, std::nullopt, "0 g", 0xFF9CA3AF},
        {std::nullopt, 0.0625, std::nullopt, "+63 g", 0xFF059669},
        {std::nullopt, -0.0625, std::nullopt, "-63 g", 0xFFDC2626},
        {std::nullopt, std::nullopt, 4200, "4200 g", 0xFF9CA3AF},
        {std::nullopt, std::nullopt, std::nullopt, "\u2014", 0xFF9CA3AF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        KelvixWeightDiff d = diff("x");
        d.diffGrams = c.grams;
        d.diffKg = c.kg;
        d.lastWeightGrams = c.last;
        EXPECT_EQ(kittenHomeDiffLabel(d), QString::fromUtf8(c.label));
        // The colour is taken from the change in grams, so the label and the colour must agree on
        // the sign. A last weight is no change and stays grey.
        EXPECT_EQ(kittenHealthWeightChangeColor(kittenHomeDiffGrams(d)),
                  QColor::fromRgba(c.colour));
    }
}

TEST(KittenHealthCardRules, VitalsAgeInMinutesThenHalfHours) {
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0), Qt::UTC);
    struct Case {
        int minutesAgo;
        const char* label;
    };
    // Minutes are used up to 119. From 120 on, the age is rounded to the nearest half hour, with
    // the halfway point going up: 134 minutes is 2.23 h and reads 2h, 135 is 2.25 h and reads
    // 2.5h, 165 is 2.75 h and reads 3h. There is no unit above hours, so 1500 minutes reads 25h.
    const Case cases[] = {{0, "Age: 0m"},   {119, "Age: 119m"}, {120, "Age: 2h"},
                          {134, "Age: 2h"}, {135, "Age: 2.5h"}, {165, "Age: 3h"},
                          {-30, "Age: 0m"}, {1500, "Age: 25h"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutesAgo);
        // A negative `minutesAgo` places the reading after `now`; its age is held at 0.
        EXPECT_EQ(formatVitalsDataAgeLabel(now.addSecs(-60 * c.minutesAgo), now), c.label);
    }
}

TEST(KittenHealthCardRules, ChipCornersNarrowUnderTheTrackingCard) {
    // The second flag decides which pair of corners is wide. The first flag narrows the wide one
    // among the first two values: {20, 4, 4, 20} becomes {4, 4, 4, 20}, and {4, 20, 20, 4} becomes
    // {4, 4, 20, 4}.
    EXPECT_EQ(homeKittenHealthChipBorderRadius(false, true), (HomeKittenChipCorners{20, 4, 4, 20}));
    EXPECT_EQ(homeKittenHealthChipBorderRadius(false, false),
              (HomeKittenChipCorners{4, 20, 20, 4}));
    EXPECT_EQ(homeKittenHealthChipBorderRadius(true, true), (HomeKittenChipCorners{4, 4, 4, 20}));
    EXPECT_EQ(homeKittenHealthChipBorderRadius(true, false), (HomeKittenChipCorners{4, 4, 20, 4}));
    // The limit is inclusive: 480 is already wide enough for two cards.
    EXPECT_TRUE(kittenHealthCardsSideBySide(480));
    EXPECT_FALSE(kittenHealthCardsSideBySide(479));
}

}  // namespace
