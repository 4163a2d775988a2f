// The shared pet-health formatters in both languages with "now" and the zone
// fixed: day labels around midnight and daylight-saving changes, month
// headers, the weather line, distance, weight and age texts at month ends and
// leap days, the grown cat's weight range and the summary figure's shade.

#include "core/pet_health/kelvix_health_data_common.h"
#include "models/iso_time.h"

#include <gtest/gtest.h>

namespace {

// Checks the formatters against tables: a row holds text dates or plain numbers with the expected
// texts, and a loop runs the formatter on each row and compares. Reading and birth dates go
// through dataParsed, while the moments that stand for "now" are mostly built by dataBudapestAt,
// so the results do not hang on the clock. These shared constants are the one zone and the two
// languages passed in; being const, they carry nothing from one test into the next.
const QTimeZone kDataBudapest("Europe/Budapest");
const AppLocalizationsEn kDataEn;
const AppLocalizationsHu kDataHu;

// An unreadable text is reported with its wording but does not stop the test, because EXPECT_TRUE
// is not fatal: the caller goes on with an invalid date time. When later comparisons fail as well,
// this message is the one to look at first.
QDateTime dataParsed(const char* text) {
    const std::optional<QDateTime> parsed = parseIsoDateTime(QString::fromLatin1(text));
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(QDateTime());
}

// Noon is the default for rows where the hour does not matter; rows near midnight give their own
// hour and minute.
QDateTime dataBudapestAt(int y, int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min), kDataBudapest);
}

}  // namespace

TEST(KelvixDayLabelTest, TodayYesterdayAndDatesInBothLanguages) {
    struct Case {
        const char* reading;
        QDateTime now;
        const char* dayEn;
        const char* dayHu;
        // The comparison label drops the year even across a year end: 30 December 2023 seen from 1
        // January 2024 is "Dec 30", where the day label keeps "Dec 30, 2023".
        const char* comparisonEn;
        const char* comparisonHu;
    };
    // Days are counted by calendar date, not by elapsed hours. From 30 March 23:30 to 1 April
    // 00:30 on Budapest clocks just 24 hours pass, since one is skipped, yet the dates are two
    // apart and the row expects a date instead of "Yesterday". A reading from tomorrow also gets
    // its plain date, as the 11 May row shows.
    const Case cases[] = {
        {"2024-05-10", dataBudapestAt(2024, 5, 10, 0, 5), "Today", "Ma", "Today", "Ma"},
        {"2024-05-09T23:59:00", dataBudapestAt(2024, 5, 10, 0, 5), "Yesterday", "Tegnap",
         "Yesterday", "Tegnap"},
        {"2024-05-08T23:59:00", dataBudapestAt(2024, 5, 10, 0, 5), "May 8, 2024", "May 8, 2024",
         "May 8", "máj. 8."},
        // A week back: US English day labels in Hungarian too, the table cell
        // with the Hungarian month.
        {"2024-05-03", dataBudapestAt(2024, 5, 10), "May 3, 2024", "May 3, 2024", "May 3",
         "máj. 3."},
        // 23:30 UTC of the previous day is yesterday by its own date even
        // though it is already today in Budapest.
        {"2024-05-09T23:30:00Z", dataBudapestAt(2024, 5, 10, 1, 0), "Yesterday", "Tegnap",
         "Yesterday", "Tegnap"},
        {"2024-05-10T00:30:00+02:00", dataBudapestAt(2024, 5, 10, 9, 0), "Yesterday", "Tegnap",
         "Yesterday", "Tegnap"},
        // The day after the spring change (31 March, 23 hours) and the autumn
        // change (27 October, 25 hours).
        {"2024-03-31T00:30:00", dataBudapestAt(2024, 4, 1, 0, 30), "Yesterday", "Tegnap",
         "Yesterday", "Tegnap"},
        {"2024-03-30T23:30:00", dataBudapestAt(2024, 4, 1, 0, 30), "Mar 30, 2024", "Mar 30, 2024",
         "Mar 30", "márc. 30."},
        {"2024-10-27T23:59:00", dataBudapestAt(2024, 10, 28, 23, 59), "Yesterday", "Tegnap",
         "Yesterday", "Tegnap"},
        {"2024-10-26T00:00:00", dataBudapestAt(2024, 10, 28, 0, 0), "Oct 26, 2024", "Oct 26, 2024",
         "Oct 26", "okt. 26."},
        // Leap day and year end.
        {"2024-02-29", dataBudapestAt(2024, 3, 1), "Yesterday", "Tegnap", "Yesterday", "Tegnap"},
        {"2023-12-31", dataBudapestAt(2024, 1, 1), "Yesterday", "Tegnap", "Yesterday", "Tegnap"},
        {"2023-12-30", dataBudapestAt(2024, 1, 1), "Dec 30, 2023", "Dec 30, 2023", "Dec 30",
         "dec. 30."},
        {"2024-05-11", dataBudapestAt(2024, 5, 10), "May 11, 2024", "May 11, 2024", "May 11",
         "máj. 11."},
    };
    for (const Case& c : cases) {
        const QDateTime reading = dataParsed(c.reading);
        SCOPED_TRACE(c.reading);
        // The reading counts by the date it holds once parsed. The row with 00:30 at +02:00 on 10
        // May is 22:30 UTC on 9 May, which is why it expects "Yesterday" although both moments
        // fall on 10 May in Budapest.
        EXPECT_EQ(formatKelvixDayLabel(reading, kDataEn, c.now, kDataBudapest),
                  QString::fromUtf8(c.dayEn));
        EXPECT_EQ(formatKelvixDayLabel(reading, kDataHu, c.now, kDataBudapest),
                  QString::fromUtf8(c.dayHu));
        EXPECT_EQ(formatKelvixComparisonDayLabel(reading, kDataEn, c.now, kDataBudapest),
                  QString::fromUtf8(c.comparisonEn));
        EXPECT_EQ(formatKelvixComparisonDayLabel(reading, kDataHu, c.now, kDataBudapest),
                  QString::fromUtf8(c.comparisonHu));
    }
}

TEST(KelvixDayLabelTest, NowIsReadInTheZoneGiven) {
    // 22:30 UTC on 9 May is 10 May in Budapest: a reading of 9 May is yesterday there.
    const QDateTime now({2024, 5, 9}, {22, 30}, QTimeZone::utc());
    EXPECT_EQ(formatKelvixDayLabel(dataParsed("2024-05-09"), kDataEn, now, kDataBudapest),
              "Yesterday");
    // The same reading and the same instant as above: in UTC it is still 9 May, so the zone
    // argument alone turns the answer into "Today".
    EXPECT_EQ(formatKelvixDayLabel(dataParsed("2024-05-09"), kDataEn, now, QTimeZone::utc()),
              "Today");
}

TEST(KelvixDayLabelTest, MonthHeadersNameTheYearOnlyWhenTheMonthRepeats) {
    // May occurs in two years here and April in one, so a single page covers both the header with
    // a year and the one without.
    const QList<QDateTime> twoYears = {dataParsed("2024-05-03"), dataParsed("2023-05-20"),
                                       dataParsed("2024-04-01")};
    const QList<QDateTime> oneYear = {dataParsed("2024-05-03"), dataParsed("2024-04-01")};
    struct Case {
        const char* date;
        // Points at one of the lists above, which therefore have to be declared before the table
        // and live as long as it does.
        const QList<QDateTime>* page;
        const char* en;
        const char* hu;
    };
    // The date itself need not be on the page: February 2024 is missing from oneYear and still
    // gets its bare month name.
    const Case cases[] = {
        {"2024-05-03", &twoYears, "May 2024", "2024. május"},
        {"2023-05-20", &twoYears, "May 2023", "2023. május"},
        {"2024-04-01", &twoYears, "April", "április"},
        {"2024-05-03", &oneYear, "May", "május"},
        {"2024-02-29", &oneYear, "February", "február"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(
            formatKelvixComparisonMonthGroup(dataParsed(c.date), kDataEn, *c.page, kDataBudapest),
            QString::fromUtf8(c.en));
        EXPECT_EQ(
            formatKelvixComparisonMonthGroup(dataParsed(c.date), kDataHu, *c.page, kDataBudapest),
            QString::fromUtf8(c.hu));
    }
}

TEST(KelvixWeatherLineTest, PartsThatApplyInEnglishInBothLanguages) {
    struct Case {
        // The rows set fields by name and leave the others unset; C++ wants the names in the order
        // in which the struct declares them.
        KelvixDailyActivity activity;
        std::optional<QString> expected;
    };
    // Halves round away from zero: 71.5 gives 72, 2.5 gives 3 and -0.5 gives -1. Temperature needs
    // both ends, so a high of 80 alone yields no line, and rain of 0 adds no part. Rain below ten
    // keeps one decimal, and the choice is made before rounding: 9.96 becomes "10.0" while 10.5
    // becomes "11".
    const Case cases[] = {
        {{.tempHighF = 71.5,
          .tempLowF = 55.2,
          .windMaxMph = 4.4,
          .windGustMph = 12.5,
          .rainMm = 2.46},
         QStringLiteral("55–72°F · wind 4 mph · gust 13 mph · 2.5 mm rain")},
        {{.tempHighF = 80}, std::nullopt},
        {{.rainMm = 0}, std::nullopt},
        {{}, std::nullopt},
        {{.tempHighF = 32.5, .tempLowF = -0.5}, QStringLiteral("-1–33°F")},
        {{.windGustMph = 0.5}, QStringLiteral("gust 1 mph")},
        {{.rainMm = 12.4}, QStringLiteral("12 mm rain")},
        {{.rainMm = 9.96}, QStringLiteral("10.0 mm rain")},
        {{.rainMm = 10.5}, QStringLiteral("11 mm rain")},
        {{.windMaxMph = 2.5, .rainMm = 0}, QStringLiteral("wind 3 mph")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatKelvixActivityWeather(c.activity, kDataEn), c.expected);
        EXPECT_EQ(formatKelvixActivityWeather(c.activity, kDataHu), c.expected);
    }
    EXPECT_TRUE(KelvixDataTexts::weatherWind.isEnglishOnly());
}

TEST(KelvixDistanceTextTest, AxisAndTableDistances) {
    // Values above 100 are taken as metres and the others as kilometres: 100 stays "100 km", but
    // 100.5 becomes 0.1005 and prints as "0.10 km". The result then has two decimals below one,
    // one decimal below ten and none from there on.
    const std::pair<double, const char*> axis[] = {
        {2500, "2.5 km"},
        {12.34, "12 km"},
        {0.456, "0.46 km"},
        {100, "100 km"},
        {150, "0.15 km"},
        {100.5, "0.10 km"},
        {0.125, "0.13 km"},
        {9.96, "10.0 km"},
        // 9.95 is stored a little below 9.95: the exact value decides.
        {9.95, "9.9 km"},
        {0, "0.00 km"},
        {1050, "1.1 km"},
    };
    for (const auto& [value, expected] : axis)
        EXPECT_EQ(formatKelvixAxisKm(value), QString::fromUtf8(expected)) << value;
    // Missing, zero and negative distances show a dash. The unit is chosen before rounding, so
    // 999.6 stays in metres as "1000 m" while 1000 becomes "1.0 km". Unlike the axis, the table
    // keeps one decimal for large values too, as in "15.0 km".
    const std::pair<std::optional<double>, const char*> table[] = {
        {std::nullopt, "—"}, {0.0, "—"},        {-5.0, "—"},      {0.4, "0 m"},
        {0.5, "1 m"},        {999.6, "1000 m"}, {1234, "1.2 km"}, {1250, "1.3 km"},
        {15000, "15.0 km"},  {999.4, "999 m"},  {1000, "1.0 km"},
    };
    for (const auto& [value, expected] : table)
        EXPECT_EQ(formatKelvixTableDistance(value), QString::fromUtf8(expected))
            << value.value_or(-1);
}

TEST(KelvixWeightTextTest, AxisKilograms) {
    // Grams are divided by 1000 whatever their size, so 5 g is 0.005 and rounds to "0.01 kg";
    // there is no switch of unit as with the axis distances. The decimals follow the same steps as
    // there.
    const std::pair<double, const char*> cases[] = {
        {12000, "12 kg"}, {4200, "4.2 kg"}, {950, "0.95 kg"}, {4250, "4.3 kg"}, {9960, "10.0 kg"},
        {9950, "9.9 kg"}, {10500, "11 kg"}, {5, "0.01 kg"},   {0, "0.00 kg"},
    };
    for (const auto& [grams, expected] : cases)
        EXPECT_EQ(formatKelvixAxisKgFromGrams(grams), QString::fromUtf8(expected)) << grams;
}

TEST(KelvixAgeTextTest, WholeMonthsAndTheAxisLine) {
    struct Case {
        const char* birth;
        const char* at;
        // Negative before birth, in which case the axis text is empty.
        int months;
        const char* axis;
    };
    // A month counts once its day of the month is reached. From 31 January to 28 February that is
    // 0 months, as 28 is below 31, and on 1 March it is two calendar months less one, so 1. A
    // leap-day birth likewise completes its year on 1 March.
    const Case cases[] = {
        {"2023-01-15", "2023-02-14", 0, "<1m"},
        {"2023-01-15", "2023-02-15", 1, "1m"},
        {"2023-01-15", "2024-01-14", 11, "11m"},
        {"2023-01-15", "2024-01-15", 12, "1y"},
        {"2023-01-15", "2025-03-20", 26, "2y 2m"},
        {"2023-01-15", "2023-01-14", -1, ""},
        {"2023-01-15", "2023-01-15", 0, "<1m"},
        {"2023-01-31", "2023-02-28", 0, "<1m"},
        {"2023-01-31", "2023-03-01", 1, "1m"},
        {"2020-02-29", "2021-02-28", 11, "11m"},
        {"2020-02-29", "2021-03-01", 12, "1y"},
        // Own dates: a UTC time late in the day keeps its UTC date.
        {"2023-01-15T23:30:00Z", "2023-02-15T00:10:00", 1, "1m"},
    };
    for (const Case& c : cases) {
        // The first part has to be a std::string, because two C strings cannot be joined with a
        // plus sign.
        SCOPED_TRACE(std::string(c.birth) + " " + c.at);
        EXPECT_EQ(kittenAgeMonthsAt(dataParsed(c.birth), dataParsed(c.at)), c.months);
        EXPECT_EQ(formatKittenAgeAxisAtDate(dataParsed(c.birth), dataParsed(c.at)),
                  QString::fromUtf8(c.axis));
    }
}

TEST(KelvixAgeTextTest, HalfMonthAges) {
    const QDateTime birth = dataParsed("2024-01-01");
    // The rows fit days divided by an average month of about 30.44 and rounded to the nearest
    // half: 7 days are 0.23 and give "0m", 8 days are 0.26 and give "0.5m", 1000 days are 32.85
    // and give 33 months. A day before birth shows a dash.
    const std::pair<int, const char*> cases[] = {
        {0, "0m"},        {7, "0m"},       {8, "0.5m"}, {45, "1.5m"},   {200, "6.5m"}, {365, "1y"},
        {380, "1y 0.5m"}, {1000, "2y 9m"}, {-1, "—"},   {350, "11.5m"}, {31, "1m"},
    };
    for (const auto& [days, expected] : cases)
        EXPECT_EQ(formatKittenAgeAtDate(birth, birth.addDays(days)), QString::fromUtf8(expected))
            << days;
    // Calendar days across both daylight-saving changes of 2024 in Budapest.
    const QDateTime bornInWinter(QDate(2024, 3, 1), QTime(0, 0), kDataBudapest);
    const QDateTime thatAutumn(QDate(2024, 10, 28), QTime(0, 0), kDataBudapest);
    EXPECT_EQ(formatKittenAgeAtDate(bornInWinter, thatAutumn), "8m");  // 241 days
    // The birth's own (UTC) date counts: 29 February, not 1 March as in Budapest.
    EXPECT_EQ(formatKittenAgeAtDate(dataParsed("2024-02-29T22:00:00Z"), dataParsed("2024-03-08")),
              "0.5m");
}

TEST(KelvixAdultWeightTest, RangeFromTwelveMonthsByExactSex) {
    const QDateTime born = dataParsed("2024-01-10");
    struct Case {
        std::optional<QString> sex;
        QDateTime now;
        std::optional<KelvixAdultWeightBaseline> expected;
    };
    const KelvixAdultWeightBaseline female{3200, 4500};
    const KelvixAdultWeightBaseline other{3600, 5400};
    // The range starts at local midnight of the first birthday, one minute after the row that
    // still expects none. "female" and "F" select the female range; "FEMALE_NEUTERED" matches
    // neither and gets the other one, while a missing sex gets none.
    const Case cases[] = {
        {QStringLiteral("female"), dataBudapestAt(2025, 1, 9, 23, 59), std::nullopt},
        {QStringLiteral("female"), dataBudapestAt(2025, 1, 10, 0, 0), female},
        {QStringLiteral("F"), dataBudapestAt(2025, 1, 10), female},
        {QStringLiteral("MALE"), dataBudapestAt(2025, 1, 10), other},
        {QStringLiteral("FEMALE_NEUTERED"), dataBudapestAt(2025, 1, 10), other},
        {std::nullopt, dataBudapestAt(2025, 1, 10), std::nullopt},
        // 23:30 UTC on 9 January is already the 10th in Budapest.
        {QStringLiteral("female"), QDateTime({2025, 1, 9}, {23, 30}, QTimeZone::utc()), female},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelvixAdultWeightBaseline(born, c.sex, c.now, kDataBudapest), c.expected)
            << c.sex.value_or("-").toStdString() << " " << c.now.toString().toStdString();
    // Without a birth date there is no range, however late the date and although the sex is known.
    EXPECT_EQ(kelvixAdultWeightBaseline(std::nullopt, QStringLiteral("F"),
                                        dataBudapestAt(2030, 1, 1), kDataBudapest),
              std::nullopt);

    // The first value may lie up to a tenth below the second: for 3600 the limit is 3240, so 3200
    // fails, while for 3500 it is 3150 and 3200 passes.
    EXPECT_FALSE(kelvixWeightBaselineLowerVisible(3200, 3600));
    EXPECT_TRUE(kelvixWeightBaselineLowerVisible(3200, 3500));
    EXPECT_TRUE(kelvixWeightBaselineLowerVisible(3240, 3600)) << "exactly 10 % below";
    // With a negative second value the limit stays at zero: 0 passes and -1 does not, although it
    // lies well above -100.
    EXPECT_TRUE(kelvixWeightBaselineLowerVisible(0, -100));
    EXPECT_FALSE(kelvixWeightBaselineLowerVisible(-1, -100));
}

TEST(KelvixStatColourTest, DarkShadeOfTheSameHue) {
    struct Case {
        QColor in;
        QColor expected;
    };
    // Hue and alpha are kept and the lightness becomes 0.32. White has no hue and turns into grey
    // 0x52, which is 82 of 255; pure red gets a red part of 0.64 times 255, or 0xA3.
    const Case cases[] = {
        {QColor::fromRgba(0xFF6FB1F0), QColor::fromRgba(0xFF0F5394)},  // blue accent
        {QColor::fromRgba(0xFFF38FB6), QColor::fromRgba(0xFF931043)},  // pink accent
        {QColor::fromRgba(0x80808080), QColor::fromRgba(0x80525252)},  // grey, half opaque
        {QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFF525252)},
        {QColor::fromRgba(0xFFFF0000), QColor::fromRgba(0xFFA30000)},
    };
    // Compared as packed values, since QColor's own equality also looks at the colour model and
    // would tell an HSL colour from the same one in RGB.
    for (const Case& c : cases)
        EXPECT_EQ(kelvixDataStatValueColor(c.in).rgba(), c.expected.rgba())
            << c.in.name(QColor::HexArgb).toStdString() << " gave "
            << kelvixDataStatValueColor(c.in).name(QColor::HexArgb).toStdString();
}
