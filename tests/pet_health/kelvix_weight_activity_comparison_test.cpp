// The weight-versus-activity comparison's rules at their edges: the calendar
// steps of its window, the two builders (no record, one weigh-in, the window
// ends, the two-month start, a UTC evening, two weigh-ins of a day, today's
// walk), both scales with their labels, the date labels with ages, the
// touched day's summary and what the pointer touches, also across a
// daylight-saving change.

#include "core/pet_health/kelvix_weight_activity_comparison.h"

#include "core/pet_health/kelvix_health_data_common.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone kCompareBudapest("Europe/Budapest");
const AppLocalizationsEn kCompareEn;
// A clock well after every record below, so no day reads as today.
const QDateTime kCompareNow({2024, 9, 1}, {10, 0}, kCompareBudapest);

KelvixWeightRecord compareWeighIn(const char* date, qint64 grams) {
    return {QStringLiteral("w-") + QLatin1String(date), QLatin1String(date), grams};
}

KelvixDailyActivity compareWalk(const char* date, std::optional<double> meters) {
    KelvixDailyActivity a;
    a.id = QStringLiteral("a-") + QLatin1String(date);
    a.activityDate = QLatin1String(date);
    a.distanceMeters = meters;
    return a;
}

std::optional<WeightActivityComparisonSeries> compareSeries(
    const QList<KelvixDailyActivity>& activities, int months,
    const QList<KelvixWeightRecord>& weighIns, std::optional<double> walk = {},
    const QDateTime& now = kCompareNow) {
    return buildWeightActivityComparisonSeries(activities, kCompareEn, months, walk, weighIns, now,
                                               kCompareBudapest);
}

QList<QDate> compareDays(const QList<KelvixChartPoint>& points) {
    QList<QDate> days;
    for (const KelvixChartPoint& p : points) days << p.date.date();
    return days;
}

}  // namespace

TEST(KelvixComparisonDatesTest, MonthsBackDaysAndRanges) {
    struct Case {
        QDate from;
        int months;
        QDate expected;
    };
    const Case cases[] = {
        {{2024, 3, 31}, 1, {2024, 2, 29}},  {{2023, 3, 31}, 1, {2023, 2, 28}},
        {{2024, 5, 31}, 2, {2024, 3, 31}},  {{2024, 1, 15}, 2, {2023, 11, 15}},
        {{2024, 5, 15}, 5, {2023, 12, 15}}, {{2024, 7, 31}, 5, {2024, 2, 29}},
    };
    for (const Case& c : cases) {
        const QDateTime back = kelvixSubtractMonths(
            QDateTime(c.from, QTime(18, 0), kCompareBudapest), c.months, kCompareBudapest);
        EXPECT_EQ(back.date(), c.expected) << c.from.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(back.time(), QTime(0, 0));
    }

    // A UTC evening keeps its UTC date.
    const QDateTime evening({2024, 5, 31}, {23, 30}, QTimeZone::utc());
    EXPECT_EQ(kelvixDateOnly(evening, kCompareBudapest).date(), QDate(2024, 5, 31));

    // Days across the spring change: one step per calendar day.
    const QDateTime before({2024, 3, 30}, {12, 0}, kCompareBudapest);
    const QDateTime after({2024, 4, 1}, {0, 30}, kCompareBudapest);
    EXPECT_EQ(kelvixDateToChartX(after, before), 2.0);
    EXPECT_EQ(kelvixDateToChartX(before, after), -2.0);

    // Both ends belong to the range.
    const QDateTime first({2024, 5, 1}, {0, 0});
    const QDateTime last({2024, 5, 15}, {0, 0});
    EXPECT_TRUE(kelvixDateInInclusiveRange(QDateTime({2024, 5, 1}, {23, 59}), first, last));
    EXPECT_TRUE(kelvixDateInInclusiveRange(QDateTime({2024, 5, 15}, {23, 59}), first, last));
    EXPECT_FALSE(kelvixDateInInclusiveRange(QDateTime({2024, 4, 30}, {23, 59}), first, last));
    EXPECT_FALSE(kelvixDateInInclusiveRange(QDateTime({2024, 5, 16}, {0, 0}), first, last));
}

TEST(KelvixComparisonSeriesTest, NoSeriesWithoutBothKindsInTheWindow) {
    const QList<KelvixWeightRecord> weights{compareWeighIn("2024-05-15", 3500)};
    const QList<KelvixDailyActivity> walks{compareWalk("2024-05-10", 1200)};
    struct Case {
        const char* name;
        QList<KelvixDailyActivity> activities;
        QList<KelvixWeightRecord> weighIns;
        // The table still lists the window's weigh-in days.
        qsizetype rows;
    };
    const Case cases[] = {
        {"no weigh-ins", walks, {}, 0},
        {"no activities", {}, weights, 0},
        {"newest weigh-in unreadable",
         walks,
         {compareWeighIn("2024-05-01", 3400), compareWeighIn("soon", 3500)},
         0},
        {"activity only before the window", {compareWalk("2023-12-14", 800)}, weights, 1},
        {"activity dates unreadable",
         {compareWalk("", 800), compareWalk("May 3", 900)},
         weights,
         1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(compareSeries(c.activities, 5, c.weighIns)) << c.name;
        EXPECT_EQ(buildWeightActivityDataRows(c.activities, 5, c.weighIns).size(), c.rows)
            << c.name;
    }
}

TEST(KelvixComparisonSeriesTest, TheWindowEndsOnTheNewestWeighIn) {
    const QList<KelvixWeightRecord> weights{
        compareWeighIn("2024-05-15", 3500), compareWeighIn("2023-12-14", 3000),
        compareWeighIn("2023-12-15", 3100), compareWeighIn("2024-03-20", 3300)};
    const QList<KelvixDailyActivity> walks{
        compareWalk("2024-05-16", 900), compareWalk("2024-03-17", 1500),
        compareWalk("2023-12-15", 700), compareWalk("2024-04-02", std::nullopt)};

    const auto five = compareSeries(walks, 5, weights);
    ASSERT_TRUE(five);
    EXPECT_EQ(five->start, QDate(2023, 12, 15));
    EXPECT_EQ(five->end, QDate(2024, 5, 15));
    EXPECT_EQ(compareDays(five->weightPoints),
              (QList<QDate>{{2023, 12, 15}, {2024, 3, 20}, {2024, 5, 15}}));
    EXPECT_EQ(five->weightPoints.first().valueLabel, "3100 g");
    EXPECT_EQ(five->weightPoints.first().dayLabel, "Dec 15, 2023");
    EXPECT_EQ(five->weightPoints.first().date, QDateTime({2023, 12, 15}, {0, 0}, kCompareBudapest));
    EXPECT_EQ(compareDays(five->activityPoints),
              (QList<QDate>{{2023, 12, 15}, {2024, 3, 17}, {2024, 4, 2}}));
    // A missing distance is a day of 0 km.
    EXPECT_EQ(five->activityPoints.last().valueLabel, "0.00 km");

    // Two months: the window begins on its first weigh-in (20 March), so
    // the 17 March walk is left out.
    const auto two = compareSeries(walks, 2, weights);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->start, QDate(2024, 3, 20));
    EXPECT_EQ(compareDays(two->activityPoints), (QList<QDate>{{2024, 4, 2}}));
    const QList<KelvixWeightActivityDataRow> rows = buildWeightActivityDataRows(walks, 2, weights);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].date, QDate(2024, 5, 15));
    EXPECT_EQ(rows[0].weightGrams, 3500);
    EXPECT_FALSE(rows[0].distanceMeters);
    EXPECT_EQ(rows[1].date, QDate(2024, 4, 2));
    EXPECT_FALSE(rows[1].weightGrams);
    EXPECT_EQ(rows[2].date, QDate(2024, 3, 20));
}

TEST(KelvixComparisonSeriesTest, DaysOfTheTableAndTheirRecords) {
    KelvixDailyActivity windy = compareWalk("2024-05-14T22:30:00Z", 1234);
    windy.tempHighF = 71.5;
    windy.tempLowF = 55.2;
    windy.windMaxMph = 4.4;
    windy.windGustMph = 12.5;
    KelvixDailyActivity replaced = compareWalk("2024-05-14", 300);
    const QList<KelvixWeightRecord> weights{compareWeighIn("2024-05-15T18:00:00", 3520),
                                            compareWeighIn("2024-05-15T08:00:00", 3500),
                                            compareWeighIn("2024-05-01", 3400)};
    // The later activity of a day in list order counts; the later weigh-in
    // of a day in date-text order.
    const auto rows = buildWeightActivityDataRows({replaced, windy}, 5, weights);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (KelvixWeightActivityDataRow{{2024, 5, 15}, 3520, {}, {}, {}, {}, {}}));
    // 22:30 UTC on 14 May stays 14 May in Budapest, where it is past midnight.
    EXPECT_EQ(rows[1],
              (KelvixWeightActivityDataRow{{2024, 5, 14}, {}, 1234, 71.5, 55.2, 4.4, 12.5}));
    EXPECT_EQ(rows[2].date, QDate(2024, 5, 1));

    // The series plots both weigh-ins of the day.
    const auto series = compareSeries({windy}, 5, weights);
    ASSERT_TRUE(series);
    EXPECT_EQ(series->weightPoints.size(), 3);
    EXPECT_EQ(compareDays(series->activityPoints), (QList<QDate>{{2024, 5, 14}}));
    EXPECT_EQ(series->activityPoints.first().weatherLabel,
              QString::fromUtf8("55–72°F · wind 4 mph · gust 13 mph"));
}

TEST(KelvixComparisonSeriesTest, TodaysWalkCountsOnlyInsideTheWindow) {
    const QDateTime now({2024, 5, 15}, {19, 0}, kCompareBudapest);
    const QList<KelvixDailyActivity> walks{compareWalk("2024-05-14", 800)};
    // The newest weigh-in is today: the walk becomes today's point.
    auto today = compareSeries(walks, 5, {compareWeighIn("2024-05-15", 3500)}, 1.8, now);
    ASSERT_TRUE(today);
    ASSERT_EQ(today->activityPoints.size(), 2);
    EXPECT_EQ(today->activityPoints.last().valueLabel, "1.80 km");
    EXPECT_EQ(today->activityPoints.last().dayLabel, "Today");
    // The newest weigh-in is yesterday: today's walk falls outside.
    auto older = compareSeries(walks, 5, {compareWeighIn("2024-05-14", 3500)}, 1.8, now);
    ASSERT_TRUE(older);
    EXPECT_EQ(compareDays(older->activityPoints), (QList<QDate>{{2024, 5, 14}}));
}

TEST(KelvixComparisonScaleTest, BothScalesAndTheirLabels) {
    WeightActivityComparisonSeries series;
    series.start = QDate(2024, 3, 1);
    series.end = QDate(2024, 3, 31);
    for (double grams : {3000.0, 3500.0})
        series.weightPoints << KelvixChartPoint{QDateTime({2024, 3, 1}, {0, 0}), grams, {}, {}, {}};
    for (double km : {0.5, 1.0, 2.0})
        series.activityPoints << KelvixChartPoint{QDateTime({2024, 3, 2}, {0, 0}), km, {}, {}, {}};
    const KelvixComparisonScale scale = kelvixComparisonScale(series);
    EXPECT_EQ(scale.maxX, 30);
    EXPECT_DOUBLE_EQ(scale.weightMinY, 2760);
    EXPECT_DOUBLE_EQ(scale.weightMaxY, 3780);
    EXPECT_DOUBLE_EQ(scale.yInterval, 255);
    EXPECT_NEAR(kelvixComparisonActivityY(scale, 2.0), 3639.3, 0.1);
    EXPECT_NEAR(kelvixComparisonActivityY(scale, 1.0), 3053.1, 0.1);
    EXPECT_DOUBLE_EQ(kelvixComparisonActivityY(scale, 0.5), 2760);
    const auto right = kelvixComparisonActivityLabels(scale);
    ASSERT_EQ(right.size(), 5);
    EXPECT_EQ(right.first().text, "0.50 km");
    EXPECT_EQ(right.last().text, "2.2 km");
    const auto left = kelvixComparisonWeightLabels(scale);
    EXPECT_EQ(left.first().text, "2.8 kg");
    EXPECT_EQ(left.last().text, "3.8 kg");
    EXPECT_EQ(left.last().value, right.last().value);

    // Distances in metres read as kilometres; all zero lie on the bottom and
    // the right axis runs 0.00 to 0.10 km.
    EXPECT_DOUBLE_EQ(kelvixComparisonKm(1500), 1.5);
    EXPECT_DOUBLE_EQ(kelvixComparisonKm(100), 100);
    for (KelvixChartPoint& p : series.activityPoints) p.value = 0;
    const KelvixComparisonScale flat = kelvixComparisonScale(series);
    EXPECT_DOUBLE_EQ(flat.activityMaxKm, 0.1);
    EXPECT_DOUBLE_EQ(kelvixComparisonActivityY(flat, 0), flat.weightMinY);
    const auto flatRight = kelvixComparisonActivityLabels(flat);
    EXPECT_EQ(flatRight.first().text, "0.00 km");
    EXPECT_EQ(flatRight.last().text, "0.10 km");
}

TEST(KelvixComparisonScaleTest, DateLabelsEveryIntervalAndOnTheLastDay) {
    struct Case {
        QDate start;
        QDate end;
        QList<int> days;
    };
    const Case cases[] = {
        {{2024, 5, 15}, {2024, 5, 15}, {0, 1}},  // a one-day window still spans one step
        {{2024, 5, 1}, {2024, 5, 5}, {0, 1, 2, 3, 4}},
        {{2024, 5, 1}, {2024, 5, 11}, {0, 2, 4, 6, 8, 10}},
        {{2024, 3, 20}, {2024, 5, 19}, {0, 14, 28, 42, 56, 60}},
        {{2023, 12, 15}, {2024, 5, 15}, {0, 26, 52, 78, 104, 130, 152}},
    };
    for (const Case& c : cases) {
        WeightActivityComparisonSeries series;
        series.start = c.start;
        series.end = c.end;
        const auto scale = kelvixComparisonScale(series);
        QList<int> days;
        for (const auto& label : kelvixComparisonXLabels(series, scale, std::nullopt)) {
            days << label.day;
            EXPECT_TRUE(label.age.isEmpty());
        }
        EXPECT_EQ(days, c.days) << c.end.toString(Qt::ISODate).toStdString();
    }

    // With a birth date each date carries the age; dates in US English.
    WeightActivityComparisonSeries series;
    series.start = QDate(2023, 12, 15);
    series.end = QDate(2024, 5, 15);
    const auto labels = kelvixComparisonXLabels(series, kelvixComparisonScale(series),
                                                QDateTime({2023, 1, 15}, {0, 0}));
    EXPECT_EQ(labels.first(), (KelvixComparisonXLabel{0, "Dec 15", "11m"}));
    EXPECT_EQ(labels.last(), (KelvixComparisonXLabel{152, "May 15", "1y 4m"}));
}

TEST(KelvixComparisonSummaryTest, TheTouchedDaysTexts) {
    KelvixDailyActivity windy = compareWalk("2024-05-10", 1234);
    windy.windMaxMph = 4.4;
    const auto series = compareSeries(
        {windy}, 5, {compareWeighIn("2024-05-10", 3520), compareWeighIn("2024-05-15", 3550)});
    ASSERT_TRUE(series);
    const int day = int(series->start.daysTo(QDate(2024, 5, 10)));
    const QDateTime birth({2023, 9, 26}, {0, 0});
    const QString age = formatKittenAgeAtDate(birth, QDateTime({2024, 5, 10}, {12, 0}));
    EXPECT_EQ(kelvixComparisonSummary(*series, day, birth, QStringLiteral("%1 old")),
              (KelvixComparisonSummary{"May 10", "3520 g", "1.23 km", age + " old", "wind 4 mph"}));
    // A day without readings: the date and the age alone; no age without a
    // birth date or before the birth.
    EXPECT_EQ(kelvixComparisonSummary(*series, day + 1, std::nullopt, QStringLiteral("%1 old")),
              (KelvixComparisonSummary{"May 11", {}, {}, {}, {}}));
    EXPECT_EQ(kelvixComparisonSummary(*series, day, QDateTime({2024, 6, 1}, {0, 0}),
                                      QStringLiteral("%1 old"))
                  .age,
              QString());
}

TEST(KelvixComparisonGeometryTest, ThePointerTouchesTheNearestDayOfTheFirstLine) {
    KelvixComparisonScale scale;
    scale.maxX = 50;
    // Plot from x = 60, 500 wide: 10 px a day.
    const KelvixComparisonGeometry frame(QSizeF(60 + 500 + 58, 232), scale, false);
    EXPECT_DOUBLE_EQ(frame.plot().left(), 60);
    EXPECT_DOUBLE_EQ(frame.plot().width(), 500);
    EXPECT_DOUBLE_EQ(frame.plot().bottom(), 232 - 28);
    struct Case {
        double x;
        std::optional<int> day;
    };
    const QList<double> activity{20, 30};
    const QList<double> weight{0, 21, 50};
    const Case cases[] = {
        {60 + 200, 20},            // on a distance day
        {60 + 207, 20},            // a weigh-in is nearer, but the distance line comes first
        {60 + 212, 21},            // the distance day is out of reach, the weigh-in is not
        {60 + 309.9, 30},          // just inside the radius
        {60 + 3, 0},               // a weigh-in near the start
        {60 + 400, std::nullopt},  // nothing within 10 px
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame.hit(QPointF(c.x, 100), activity, weight), c.day) << c.x;
    // With ages the bottom keeps room for a second line.
    EXPECT_DOUBLE_EQ(KelvixComparisonGeometry(QSizeF(618, 232), scale, true).plot().bottom(),
                     232 - 40);
}
