// A kitten's daily distances as chart points, with a fixed "now" in
// Budapest: which days a month or a year holds, the points' order and texts,
// today's collar walk merged in, today's value and the detail section's
// distance chart, in both languages.
#include "core/pet_health/kelvix_activity_points.h"
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace {

const AppLocalizationsEn kActivityEn;
const AppLocalizationsHu kActivityHu;
const QTimeZone kActivityZone("Europe/Budapest");
// 10 May 2024, 14:00 in Budapest.
const QDateTime kActivityNow({2024, 5, 10}, {12, 0}, QTimeZone::utc());

// The date text doubles as the id, so a list of ids tells which days were kept. Without a distance
// the field stays empty, which is not the same as 0.
KelvixDailyActivity activityOn(const char* date, std::optional<double> meters = {}) {
    KelvixDailyActivity a;
    a.id = QString::fromLatin1(date);
    a.activityDate = QString::fromLatin1(date);
    a.distanceMeters = meters;
    return a;
}

QStringList activityIds(const QList<KelvixDailyActivity>& list) {
    QStringList ids;
    for (const auto& a : list) ids << a.id;
    return ids;
}

// Joins value and day into one text per point, so that a single comparison covers order, rounding
// and wording.
QStringList pointTexts(const QList<KelvixChartPoint>& points) {
    QStringList out;
    for (const auto& p : points) out << p.valueLabel + QStringLiteral(" | ") + p.dayLabel;
    return out;
}

QList<KelvixChartPoint> activityPoints(const QList<KelvixDailyActivity>& activities,
                                       const AppLocalizations& l10n = kActivityEn) {
    return buildActivityChartPoints(activities, l10n, kActivityNow, kActivityZone);
}

TEST(KelvixActivityPoints, DatesParseWithTheirZoneOrAsLocalTime) {
    EXPECT_FALSE(parseActivityDate(QString()));
    EXPECT_FALSE(parseActivityDate(QStringLiteral("yesterday")));
    // A day that does not exist is refused, not rolled over into March.
    EXPECT_FALSE(parseActivityDate(QStringLiteral("2024-02-30")));

    const auto utc = parseActivityDate(QStringLiteral("2024-05-31T23:30:00Z"));
    ASSERT_TRUE(utc);
    // The zone in the text is kept: this moment is already 1 June in Budapest but still counts as
    // 31 May.
    EXPECT_EQ(utc->timeSpec(), Qt::UTC);
    EXPECT_EQ(utc->date(), QDate(2024, 5, 31));

    const auto plain = parseActivityDate(QStringLiteral("2024-05-31"));
    ASSERT_TRUE(plain);
    // A date without a zone is taken as local time, so its day is the same on every machine.
    EXPECT_EQ(plain->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(plain->date(), QDate(2024, 5, 31));
}

// The date as parsed decides the period, not the date in Budapest. Unreadable and empty dates
// belong to no period, and the kept days are not sorted.
TEST(KelvixActivityPoints, PeriodsKeepTheDaysOfTheirOwnCalendarFieldsInInputOrder) {
    const QList<KelvixDailyActivity> all = {
        activityOn("2024-06-01"),
        activityOn("2024-05-31T23:30:00Z"),
        activityOn("2024-05-01T00:10+02:00"),  // 30 April 22:10 UTC
        activityOn(""),
        activityOn("not a date"),
        activityOn("2023-05-20"),
        activityOn("2024-05-02")};
    struct Case {
        int year;
        std::optional<int> month;
        QStringList ids;
    };
    // 23:30 UTC on 31 May stays in May though it is June in Budapest, and ten past midnight at
    // +02:00 falls into April because it is read as 22:10 UTC. Without a month the whole year is
    // kept.
    const QList<Case> cases = {
        {2024, 5, {"2024-05-31T23:30:00Z", "2024-05-02"}},
        {2024, 4, {"2024-05-01T00:10+02:00"}},
        {2024, {}, {"2024-06-01", "2024-05-31T23:30:00Z", "2024-05-01T00:10+02:00", "2024-05-02"}},
        {2023, {}, {"2023-05-20"}},
        {2025, {}, {}},
    };
    // In the failure text, month 0 stands for a whole year.
    for (const Case& c : cases)
        EXPECT_EQ(activityIds(filterActivities(all, c.year, c.month)), c.ids)
            << c.year << "-" << c.month.value_or(0);
}

TEST(KelvixActivityPoints, PointsOldestFirstWithKilometresDayLabelsAndWeather) {
    KelvixDailyActivity rainy = activityOn("2024-05-03", 1125);
    rainy.tempLowF = 55;
    rainy.tempHighF = 72;
    rainy.rainMm = 2.5;
    // Given out of order on purpose of the sort: as text, 2024-05-03 comes before 2024-05-09 and
    // 2024-05-10T08:00:00, and digits come before the g of garbage.
    const QList<KelvixDailyActivity> activities = {activityOn("2024-05-10T08:00:00", 1500), rainy,
                                                   activityOn("2024-05-09"),
                                                   activityOn("garbage", 300)};

    const auto points = activityPoints(activities);
    // Sorted by the date text; the unreadable date sorts by its text and
    // stands at "now", so it reads "Today".
    EXPECT_EQ(pointTexts(points),
              QStringList({QString::fromUtf8("1.13 km | May 3, 2024 · 55–72°F · 2.5 mm rain"),
                           "0.00 km | Yesterday", "1.50 km | Today", "0.30 km | Today"}));
    // 1125 m is 1.125 km. The value keeps all its digits for the chart; only the label is rounded,
    // up to 1.13.
    EXPECT_DOUBLE_EQ(points.at(0).value, 1.125);
    EXPECT_EQ(points.at(0).weatherLabel, QString::fromUtf8("55–72°F · 2.5 mm rain"));
    EXPECT_TRUE(points.at(1).weatherLabel.isEmpty());
    EXPECT_EQ(points.at(3).date, kActivityNow);

    // Takes just the second and third points, whose day labels are words and so depend on the
    // language.
    EXPECT_EQ(pointTexts(activityPoints(activities, kActivityHu)).mid(1, 2),
              QStringList({"0.00 km | Tegnap", "1.50 km | Ma"}));
    EXPECT_TRUE(activityPoints({}).isEmpty());
}

// A walk counts only when it is above zero and longer than today's stored distance; otherwise the
// points come back unchanged. When no point is dated today, one is added.
TEST(KelvixActivityPoints, TodaysWalkReplacesTodaysPointsOrJoinsInDateOrder) {
    KelvixDailyActivity today = activityOn("2024-05-10", 2500);
    today.windMaxMph = 4;
    const auto withToday = activityPoints({activityOn("2024-05-08", 900), today});
    // The day without a distance becomes a point of 0 km, so it still holds its place in the
    // chart.
    const auto older = activityPoints({activityOn("2024-05-08", 900), activityOn("2024-05-09")});
    struct Case {
        const char* name;
        QList<KelvixChartPoint> points;
        std::optional<double> walk;
        QStringList expected;
    };
    // Today's stored distance is 2500 m: a walk of 1.8 km leaves the label at 2.50 km, one of 3.1
    // km raises it to 3.10 km. Empty points with a walk give a chart of one point.
    const QList<Case> cases = {
        {"no walk", withToday, {}, pointTexts(withToday)},
        {"zero walk", withToday, 0.0, pointTexts(withToday)},
        {"negative walk", withToday, -1.0, pointTexts(withToday)},
        {"shorter walk", withToday, 1.8, {"0.90 km | May 8, 2024", "2.50 km | Today"}},
        {"longer walk", withToday, 3.1, {"0.90 km | May 8, 2024", "3.10 km | Today"}},
        {"older days",
         older,
         1.234,
         {"0.90 km | May 8, 2024", "0.00 km | Yesterday", "1.23 km | Today"}},
        {"no days", {}, 1.234, {"1.23 km | Today"}},
    };
    for (const Case& c : cases) {
        const auto merged =
            mergeTodayWalkIntoPoints(c.points, kActivityEn, c.walk, kActivityNow, kActivityZone);
        EXPECT_EQ(pointTexts(merged), c.expected) << c.name;
    }

    // The replaced point keeps its date and its weather for the tooltip.
    const auto merged =
        mergeTodayWalkIntoPoints(withToday, kActivityHu, 3.1, kActivityNow, kActivityZone);
    EXPECT_EQ(merged.at(1).date, withToday.at(1).date);
    // The points were built in English and merged in Hungarian: the day label is written anew as
    // Ma, while the weather text stays as it was built.
    EXPECT_EQ(merged.at(1).weatherLabel, "wind 4 mph");
    EXPECT_EQ(merged.at(1).dayLabel, "Ma");
    EXPECT_DOUBLE_EQ(merged.at(1).value, 3.1);

    // An added walk goes where its time belongs, also before later days, and
    // carries no weather.
    const auto later = activityPoints({activityOn("2024-05-08"), activityOn("2024-05-12")});
    // Now is 10 May, so the walk belongs between the points of 8 and 12 May. Adding it at the end
    // would break the date order.
    const auto added =
        mergeTodayWalkIntoPoints(later, kActivityEn, 0.5, kActivityNow, kActivityZone);
    EXPECT_EQ(pointTexts(added),
              QStringList({"0.00 km | May 8, 2024", "0.50 km | Today", "0.00 km | May 12, 2024"}));
    EXPECT_TRUE(added.at(1).weatherLabel.isEmpty());

    // Every point dated today is replaced.
    const auto twice = activityPoints({activityOn("2024-05-10T07:00"), activityOn("2024-05-10")});
    // Both records of the day have no distance, so 0.4 km is longer than either. They stay two
    // points and are not joined into one.
    EXPECT_EQ(
        pointTexts(mergeTodayWalkIntoPoints(twice, kActivityEn, 0.4, kActivityNow, kActivityZone)),
        QStringList({"0.40 km | Today", "0.40 km | Today"}));
}

TEST(KelvixActivityPoints, TodayIsTheDeviceZonesDateAgainstEachPointsOwnDate) {
    // 23:30 UTC on 9 May is already 10 May in Budapest.
    const QDateTime lateNow({2024, 5, 9}, {23, 30}, QTimeZone::utc());
    // The first point is in UTC, the other two in local time. Each is compared by the date it
    // carries itself, so the local ones count as 10 May in whatever zone the test runs.
    QList<KelvixChartPoint> points = {
        {QDateTime({2024, 5, 9}, {21, 0}, QTimeZone::utc()), 1.0, "1.00 km", "", ""},
        {QDateTime({2024, 5, 10}, {6, 0}), 2.0, "2.00 km", "", ""},
        {QDateTime({2024, 5, 10}, {9, 0}), 3.0, "3.00 km", "", ""},
    };
    // Two points are dated 10 May; the answer is the last one's 3.0, not the sum of 5.0.
    EXPECT_EQ(todayKmFromPoints(points, lateNow, kActivityZone), 3.0);
    // 21:00 UTC on 9 May does not match today's 10 May. The answer is then no value, which callers
    // can tell from a day of 0 km.
    EXPECT_EQ(todayKmFromPoints(points.mid(0, 1), lateNow, kActivityZone), std::nullopt);
    // The UTC date keeps its own day: 9 May is today in UTC itself.
    EXPECT_EQ(todayKmFromPoints(points.mid(0, 1), lateNow, QTimeZone::utc()), 1.0);
    EXPECT_EQ(todayKmFromPoints({}, lateNow, kActivityZone), std::nullopt);
}

TEST(KelvixActivityPoints, FiguresAndTheDetailSectionsDistanceChart) {
    EXPECT_EQ(kelvixActivityFigures({}), KelvixActivityFigures());
    // Without activities there is no chart at all, rather than one with empty figures.
    EXPECT_FALSE(
        buildActivityTrendChart({}, QColor(0xF38FB6), kActivityEn, kActivityNow, kActivityZone));

    // A missing distance is a tracked day of 0 km and lowers the average.
    const QList<KelvixDailyActivity> days = {
        activityOn("2024-05-01", 2000), activityOn("2024-05-02"), activityOn("2024-05-03", 1125)};
    // 2000 + 0 + 1125 m make 3.125 km, shown as 3.13. Divided by all three days that is 1.04;
    // leaving out the day without a distance would give 1.56.
    EXPECT_EQ(kelvixActivityFigures(activityPoints(days)),
              (KelvixActivityFigures{"3.13 km", "1.04 km", "3"}));

    const QColor accent(0xF38FB6);
    const auto en = buildActivityTrendChart(days, accent, kActivityEn, kActivityNow, kActivityZone);
    ASSERT_TRUE(en);
    // The chart carries the very points the builder gives for the same now and zone, so both must
    // be called with the same arguments.
    EXPECT_EQ(en->points, activityPoints(days));
    EXPECT_EQ(en->title, "Distance (km)");
    // The given colour is passed on to each of the three lines, and the figures are the ones
    // checked above.
    EXPECT_EQ(en->statLines, (QList<KelvixStatLine>{{"Total distance: ", "3.13 km", accent},
                                                    {"Average: ", "1.04 km", accent},
                                                    {"Days tracked: ", "3", accent}}));
    EXPECT_EQ(en->dataButtonLabel, "Show activity data");
    EXPECT_EQ(en->areaLabel, "Area chart");
    EXPECT_EQ(en->barLabel, "Bar chart");
    EXPECT_EQ(en->axisUnit, KelvixTrendAxisUnit::kilometers);

    // Only the texts depend on the language, so the Hungarian chart is checked for its labels
    // alone.
    const auto hu = buildActivityTrendChart(days, accent, kActivityHu, kActivityNow, kActivityZone);
    ASSERT_TRUE(hu);
    EXPECT_EQ(hu->title, QString::fromUtf8("Távolság (km)"));
    EXPECT_EQ(hu->statLines.at(0).label, QString::fromUtf8("Összes távolság: "));
    EXPECT_EQ(hu->statLines.at(2).label, QString::fromUtf8("Rögzített napok: "));
    EXPECT_EQ(hu->dataButtonLabel, QString::fromUtf8("Aktivitásadatok megjelenítése"));
}

}  // namespace
