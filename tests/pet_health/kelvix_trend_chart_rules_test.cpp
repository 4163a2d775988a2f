// The trend chart's rules at their edges: the value range with the adult
// weight range and the normal band, which reference lines show, the axis
// labels, where readings land and what the pointer touches, the curve through
// the readings and the tooltip text, also for readings across a
// daylight-saving change.

#include "core/pet_health/kelvix_trend_chart_rules.h"

#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A named zone rather than a fixed offset, so that dates built in it pass through real clock
// changes. The axis date and growth cases depend on that.
const QTimeZone kTrendBudapest("Europe/Budapest");
const AppLocalizationsEn kTrendEn;
const AppLocalizationsHu kTrendHu;

// Readings one day apart from 1 May 2024 noon, Budapest time.
QList<KelvixChartPoint> trendPoints(std::initializer_list<double> values) {
    // Each value keeps its place in the list as its day: the first falls on 1 May, the second on 2
    // May. The day counter moves on only after use, and addDays carries past the end of a month.
    // Noon keeps the readings well away from midnight, where a zone mistake would change the day.
    QList<KelvixChartPoint> points;
    int day = 0;
    for (double v : values) {
        KelvixChartPoint p;
        p.date = QDateTime(QDate(2024, 5, 1).addDays(day++), QTime(12, 0), kTrendBudapest);
        p.value = v;
        p.valueLabel = QString::number(v);
        points << p;
    }
    return points;
}

// Keeps the numbers alone, so that a test can check which labels survive without depending on how
// they are worded.
QList<double> trendLabelValues(const QList<KelvixTrendYLabel>& labels) {
    QList<double> values;
    for (const KelvixTrendYLabel& l : labels) values << l.value;
    return values;
}

// Keeps the wording alone, in label order, so that a whole axis can be compared in one expectation
// and a missing label shows up in the failure output.
QStringList trendLabelTexts(const QList<KelvixTrendYLabel>& labels) {
    QStringList texts;
    for (const KelvixTrendYLabel& l : labels) texts << l.text;
    return texts;
}

}  // namespace

// The expected ranges follow one pattern: 0.9 times the lowest value taken in up to 1.12 times the
// highest. Readings always count, band bounds widen the range, and a baseline counts only when it
// lies within the range reached without it. For 3000, 3400 and 3800 that gives 2700 to 4256, so a
// lower baseline of 3200 shows and an upper one of 4500 does not.
TEST(KelvixTrendScaleTest, RangeAndReferenceLinesAtTheEdges) {
    struct Case {
        const char* name;
        QList<KelvixChartPoint> points;
        // Filled by position: the band's lower bound, its upper bound, the lower baseline, the
        // upper baseline. An empty pair of braces leaves that reference out, so {{}, {}, 3200,
        // 4500} sets the baselines alone.
        KelvixTrendReferences references;
        double minY;
        double maxY;
        bool band;
        bool lower;
        bool upper;
    };
    // A baseline that is let in moves the range itself: 3240 under a lowest reading of 3600 takes
    // the minimum from 3240 to 0.9 × 3240 = 2916. In the reversed band, 140 as lower bound cannot
    // raise the minimum and 100 as upper bound cannot reduce the maximum, so 110 and 130 alone
    // give 99 to 145.6. Zero readings fall back to 0 to 1, which is why an upper baseline of 1
    // still fits and stretches the top to 1.12.
    const Case cases[] = {
        {"no point", {}, {}, 0, 1, false, false, false},
        {"no point, baselines ignored", {}, {{}, {}, 3200, 4500}, 0, 1, false, false, false},
        {"one point", trendPoints({3000}), {}, 2700, 3360, false, false, false},
        {"equal values", trendPoints({50, 50, 50}), {}, 45, 56, false, false, false},
        {"all zero", trendPoints({0, 0}), {}, 0, 1, false, false, false},
        {"weigh-ins, lower baseline in, upper out",
         trendPoints({3000, 3400, 3800}),
         {{}, {}, 3200, 4500},
         2700,
         4256,
         false,
         true,
         false},
        // 0.9 × 3600 = 3240: 3240 is just inside, 3239 just outside.
        {"lower baseline at its limit",
         trendPoints({3600, 4000}),
         {{}, {}, 3240, {}},
         2916,
         4480,
         false,
         true,
         false},
        {"lower baseline just below its limit",
         trendPoints({3600, 4000}),
         {{}, {}, 3239, {}},
         3240,
         4480,
         false,
         false,
         false},
        {"lower baseline far below",
         trendPoints({3600, 4000}),
         {{}, {}, 3200, {}},
         3240,
         4480,
         false,
         false,
         false},
        // 1.12 × 4900 = 5488: 5488 is just inside, 5489 just outside.
        {"upper baseline inside",
         trendPoints({4000, 4900}),
         {{}, {}, {}, 5400},
         3600,
         6048,
         false,
         false,
         true},
        {"upper baseline at its limit",
         trendPoints({4000, 4900}),
         {{}, {}, {}, 5488},
         3600,
         5488 * 1.12,
         false,
         false,
         true},
        {"upper baseline just above its limit",
         trendPoints({4000, 4900}),
         {{}, {}, {}, 5489},
         3600,
         5488,
         false,
         false,
         false},
        {"upper baseline with zero readings",
         trendPoints({0, 0}),
         {{}, {}, {}, 1},
         0,
         1.12,
         false,
         false,
         true},
        {"heart rate in its band",
         trendPoints({110, 130}),
         {100, 140, {}, {}},
         90,
         156.8,
         true,
         false,
         false},
        {"one band bound still widens",
         trendPoints({110, 130}),
         {100, {}, {}, {}},
         90,
         145.6,
         false,
         false,
         false},
        {"band bounds equal",
         trendPoints({110, 130}),
         {100, 100, {}, {}},
         90,
         145.6,
         false,
         false,
         false},
        {"band bounds reversed",
         trendPoints({110, 130}),
         {140, 100, {}, {}},
         99,
         145.6,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KelvixTrendScale scale = kelvixTrendScale(c.points, c.references);
        // The limits come from products such as 1.12 × 3800, which binary fractions may miss by a
        // hair, so an exact comparison would be too strict.
        EXPECT_NEAR(scale.minY, c.minY, 1e-9);
        EXPECT_NEAR(scale.maxY, c.maxY, 1e-9);
        // The range is cut into four equal steps, which makes five label positions: 2700 to 4256
        // gives a step of 389.
        EXPECT_NEAR(scale.yInterval, (c.maxY - c.minY) / 4, 1e-9);
        // The band needs both bounds, with the lower one below the upper. A single bound, equal
        // bounds and reversed bounds leave this flag off, even where a bound has still widened the
        // range.
        EXPECT_EQ(scale.hasSafeZone, c.band);
        EXPECT_EQ(scale.showBaselineLower, c.lower);
        EXPECT_EQ(scale.showBaselineUpper, c.upper);
    }
}

TEST(KelvixTrendScaleTest, TheCallersListKeepsItsOrder) {
    QList<KelvixChartPoint> points = trendPoints({1, 2, 3});
    // Swapping whole points moves the dates along with the values, so the list now runs from 3 May
    // back to 1 May and sorting by date has something to do.
    std::swap(points[0], points[2]);
    // Taken after the swap, so the comparison below is with the unsorted order that was handed
    // over.
    const QList<KelvixChartPoint> before = points;
    const QList<KelvixChartPoint> sorted = kelvixTrendSorted(points);
    EXPECT_EQ(points, before);
    // Stops the test here if the size is wrong, because the indexing below would otherwise run
    // past the end of the list.
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].value, 1);
    EXPECT_EQ(sorted[2].value, 3);
}

TEST(KelvixTrendLabelTest, AxisValueTexts) {
    struct Case {
        double value;
        KelvixTrendAxisUnit unit;
        const char* text;
    };
    // The number of decimals is chosen from the value before it is rounded: 9960 still gets one
    // decimal and so reads 10.0k, while 12000 gets none. Smaller values gain decimals as they
    // shrink, from 157 through 2.5 to 0.25, and zero takes two as well. 0.125 is an exact tie in
    // binary and is expected to round up; a formatter that rounds ties to even would give 0.12.
    // Grams are divided by 1000, so 4256 becomes 4.3 kg.
    const Case cases[] = {
        {1500, KelvixTrendAxisUnit::automatic, "1.5k"},
        {12000, KelvixTrendAxisUnit::automatic, "12k"},
        {9960, KelvixTrendAxisUnit::automatic, "10.0k"},
        {1000, KelvixTrendAxisUnit::automatic, "1.0k"},
        {156.8, KelvixTrendAxisUnit::automatic, "157"},
        {10, KelvixTrendAxisUnit::automatic, "10"},
        {2.5, KelvixTrendAxisUnit::automatic, "2.5"},
        {0.25, KelvixTrendAxisUnit::automatic, "0.25"},
        {0.125, KelvixTrendAxisUnit::automatic, "0.13"},
        {0, KelvixTrendAxisUnit::automatic, "0.00"},
        {4256, KelvixTrendAxisUnit::grams, "4.3 kg"},
        {2700, KelvixTrendAxisUnit::grams, "2.7 kg"},
        {2500, KelvixTrendAxisUnit::kilometers, "2.5 km"},
        {0.46, KelvixTrendAxisUnit::kilometers, "0.46 km"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatKelvixTrendAxisY(c.value, c.unit), QString::fromLatin1(c.text));
    }
}

TEST(KelvixTrendLabelTest, YLabelsMarkBothEndsAndGiveWayToTheBand) {
    // 110..130 in the band 100..140: the step at 140.1 is within 1.67 of 140.
    const KelvixTrendReferences band{100, 140, {}, {}};
    // The bounds widen the range to 90 to 156.8, a step of 16.7. The candidates are 90, 106.7,
    // 123.4, 140.1 and 156.8, and the fourth is the one that drops out.
    const KelvixTrendScale scale = kelvixTrendScale(trendPoints({110, 130}), band);
    const QList<KelvixTrendYLabel> labels =
        kelvixTrendYLabels(scale, band, KelvixTrendAxisUnit::automatic);
    EXPECT_EQ(trendLabelTexts(labels), (QStringList{"90", "107", "123", "157"}));
    // Compared exactly on purpose: the top label has to carry maxY itself, not a sum of four steps
    // that may differ from it in the last digits.
    EXPECT_EQ(labels.last().value, scale.maxY);

    // Equal bounds draw no band, so no label gives way.
    const KelvixTrendReferences flat{130, 130, {}, {}};
    const KelvixTrendScale flatScale = kelvixTrendScale(trendPoints({110, 130}), flat);
    // The range here is 99 to 145.6, so the five labels stand at 99, 110.65, 122.3, 133.95 and
    // 145.6.
    EXPECT_EQ(kelvixTrendYLabels(flatScale, flat, KelvixTrendAxisUnit::automatic).size(), 5);

    // Weigh-ins with the adult range: the ends read 2.7 kg and 4.3 kg.
    const KelvixTrendReferences adult{{}, {}, 3200, 4500};
    const KelvixTrendScale weights = kelvixTrendScale(trendPoints({3000, 3400, 3800}), adult);
    // Without a band there is nothing to give way to, so the values 2700, 3089, 3478, 3867 and
    // 4256 all keep their labels. The baselines at 3200 and 4500 do not push labels aside.
    const QStringList texts =
        trendLabelTexts(kelvixTrendYLabels(weights, adult, KelvixTrendAxisUnit::grams));
    EXPECT_EQ(texts.first(), "2.7 kg");
    EXPECT_EQ(texts.last(), "4.3 kg");
    EXPECT_EQ(texts.size(), 5);
}

TEST(KelvixTrendLabelTest, BandLabelHiddenJustInsideItsClearanceAndShownJustOutside) {
    // A range 0..100 gives a step of 25 and a clearance of 2.5: a label at
    // 25 gives way to a bound at 27.4 but not to one at 27.6.
    KelvixTrendScale scale;
    // Filled in by hand to keep the range at a round 0 to 100. Worked out by kelvixTrendScale, the
    // range would depend on the readings and bounds, and the steps would no longer fall on
    // multiples of 25.
    scale.minY = 0;
    scale.maxY = 100;
    scale.yInterval = 25;
    scale.hasSafeZone = true;
    // The upper bound of 60 is 10 away from the label at 50 and 15 from the one at 75, far outside
    // the clearance, so only the lower bound can decide the result.
    const QList<double> inside = trendLabelValues(
        kelvixTrendYLabels(scale, {27.4, 60, {}, {}}, KelvixTrendAxisUnit::automatic));
    const QList<double> outside = trendLabelValues(
        kelvixTrendYLabels(scale, {27.6, 60, {}, {}}, KelvixTrendAxisUnit::automatic));
    EXPECT_EQ(inside, (QList<double>{0, 50, 75, 100}));
    EXPECT_EQ(outside, (QList<double>{0, 25, 50, 75, 100}));
}

TEST(KelvixTrendLabelTest, XLabelIntervalsPositionsDotsAndBars) {
    struct Case {
        int count;
        int interval;
        QList<int> positions;
        double dot;
        double bar;
    };
    // The counts sit on both sides of most steps in the rules. The interval is 1 up to 4 readings,
    // 2 from 5 to 10, 4 from 11, 8 by 25 and still at 60; past that the expected values match the
    // count divided by 6 and rounded up, as in 61 → 11 and 366 → 61. Dots have radius 3 up to 6
    // readings, 2 up to 12 and vanish from 13. Bars are 10 wide up to 20 readings, 6 up to 40 and
    // 4 beyond.
    const Case cases[] = {
        {0, 1, {}, 3, 10},
        {1, 1, {0}, 3, 10},
        {4, 1, {0, 1, 2, 3}, 3, 10},
        {5, 2, {0, 2, 4}, 3, 10},
        {6, 2, {0, 2, 4, 5}, 3, 10},
        {7, 2, {0, 2, 4, 6}, 2, 10},
        {10, 2, {0, 2, 4, 6, 8, 9}, 2, 10},
        {11, 4, {0, 4, 8, 10}, 2, 10},
        {12, 4, {0, 4, 8, 11}, 2, 10},
        {13, 4, {0, 4, 8, 12}, 0, 10},
        {20, 4, {0, 4, 8, 12, 16, 19}, 0, 10},
        {21, 4, {0, 4, 8, 12, 16, 20}, 0, 6},
        {25, 8, {0, 8, 16, 24}, 0, 6},
        {30, 8, {0, 8, 16, 24, 29}, 0, 6},
        {40, 8, {0, 8, 16, 24, 32, 39}, 0, 6},
        {41, 8, {0, 8, 16, 24, 32, 40}, 0, 4},
        {60, 8, {0, 8, 16, 24, 32, 40, 48, 56, 59}, 0, 4},
        {61, 11, {0, 11, 22, 33, 44, 55, 60}, 0, 4},
        {366, 61, {0, 61, 122, 183, 244, 305, 365}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(kelvixTrendXLabelInterval(c.count), c.interval);
        // Positions are indexes that step by the interval, and the last reading is added when the
        // steps miss it. Six readings give 0, 2, 4 and then 5, while seven end on 6 by themselves
        // and must not repeat it. No readings give an empty list, not index 0.
        EXPECT_EQ(kelvixTrendAreaXLabelPositions(c.count), c.positions);
        EXPECT_EQ(kelvixTrendDotRadius(c.count), c.dot);
        EXPECT_EQ(kelvixTrendBarWidth(c.count), c.bar);
    }
}

TEST(KelvixTrendLabelTest, DatesAndTooltipsReadInUsEnglishAcrossDaylightSaving) {
    // Midnight readings either side of the spring (31 March) and autumn
    // (27 October) changes keep their own calendar day.
    struct Case {
        QDateTime date;
        const char* axis;
    };
    // Midnight on 31 March in Budapest is still 30 March in UTC, so a label formatted in UTC would
    // be a day early. 27 October lasts 25 hours: 00:30 and 23:59 on it are 24 hours and 29 minutes
    // apart, so counting days as 24 hours would split them over two dates.
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 30), QTime(23, 30), kTrendBudapest), "Mar 30"},
        {QDateTime(QDate(2024, 3, 31), QTime(0, 0), kTrendBudapest), "Mar 31"},
        {QDateTime(QDate(2024, 4, 1), QTime(0, 0), kTrendBudapest), "Apr 1"},
        {QDateTime(QDate(2024, 10, 27), QTime(0, 30), kTrendBudapest), "Oct 27"},
        {QDateTime(QDate(2024, 10, 27), QTime(23, 59), kTrendBudapest), "Oct 27"},
        {QDateTime(QDate(2024, 10, 28), QTime(0, 0), kTrendBudapest), "Oct 28"},
        // A date without a zone reads as the wall clock it names.
        {QDateTime(QDate(2024, 5, 3), QTime(0, 0)), "May 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        EXPECT_EQ(formatKelvixTrendAxisX(c.date, kTrendBudapest), QString::fromLatin1(c.axis));
    }

    // The numeric value is left unset because the tooltip takes its second line from valueLabel as
    // it stands, unit included.
    KelvixChartPoint day;
    day.date = QDateTime(QDate(2024, 5, 3), QTime(9, 0), kTrendBudapest);
    day.valueLabel = QStringLiteral("1.23 km");
    EXPECT_EQ(kelvixTrendTooltipText(day, kTrendBudapest), QStringLiteral("May 3\n1.23 km"));
    // The weather is an optional third line. The check before this one also shows that an empty
    // label leaves no trailing line break behind.
    day.weatherLabel = QStringLiteral("55–72°F · wind 4 mph");
    EXPECT_EQ(kelvixTrendTooltipText(day, kTrendBudapest),
              QStringLiteral("May 3\n1.23 km\n55–72°F · wind 4 mph"));
}

TEST(KelvixTrendReferenceLineTest, BandFirstThenBaselinesInBothLanguages) {
    using Kind = KelvixTrendReferenceLine::Kind;
    // The band's lower bound and the lower baseline share the value 100 on purpose, to show that
    // one line does not replace the other. The upper baseline of 150 fits below 1.12 × 140 =
    // 156.8.
    const KelvixTrendReferences all{100, 140, 100, 150};
    const KelvixTrendScale scale = kelvixTrendScale(trendPoints({110, 135}), all);
    ASSERT_TRUE(scale.showBaselineLower);
    ASSERT_TRUE(scale.showBaselineUpper);
    // The wording is passed in by the caller, so the rule itself needs no language; the Hungarian
    // call differs only in this last argument.
    const QList<KelvixTrendReferenceLine> en = kelvixTrendReferenceLines(
        scale, all, KelvixTrendAxisUnit::automatic, kTrendEn.text(KelvixTrendTexts::lowBaseline));
    // The order matters as well as the content, since the lists are compared element by element.
    // Band lines carry their own value as label, the lower baseline carries the given text and the
    // upper one has an empty label.
    const QList<KelvixTrendReferenceLine> expected{{Kind::safeZoneMin, 100, "100"},
                                                   {Kind::safeZoneMax, 140, "140"},
                                                   {Kind::baselineLower, 100, "LOW"},
                                                   {Kind::baselineUpper, 150, ""}};
    EXPECT_EQ(en, expected);
    const QList<KelvixTrendReferenceLine> hu = kelvixTrendReferenceLines(
        scale, all, KelvixTrendAxisUnit::automatic, kTrendHu.text(KelvixTrendTexts::lowBaseline));
    // Guards the index below, which would be out of bounds if a line were missing.
    ASSERT_EQ(hu.size(), 4);
    EXPECT_EQ(hu[2].label, QStringLiteral("ALACSONY"));

    // Nothing shows without readings or with the bounds out of order.
    EXPECT_TRUE(kelvixTrendReferenceLines(kelvixTrendScale({}, {{}, {}, 3200, 4500}),
                                          {{}, {}, 3200, 4500}, KelvixTrendAxisUnit::grams,
                                          QStringLiteral("LOW"))
                    .isEmpty());
    const KelvixTrendReferences reversed{140, 100, {}, {}};
    // With the bounds reversed and no baselines given, no kind of line is left to show, even
    // though there is a reading.
    EXPECT_TRUE(kelvixTrendReferenceLines(kelvixTrendScale(trendPoints({120}), reversed), reversed,
                                          KelvixTrendAxisUnit::automatic,
                                          kTrendEn.text(KelvixTrendTexts::lowBaseline))
                    .isEmpty());
}

TEST(KelvixTrendGeometryTest, ReadingsLandInsideThePlot) {
    const QSizeF size(360, 220);
    const KelvixTrendScale scale = kelvixTrendScale(trendPoints({0, 50, 100}), {});
    const KelvixTrendGeometry area(size, scale, 3, true);
    const QRectF plot = area.plot();
    // Inside 360 × 220 the plot leaves 60 on the left, 8 at the top, 8 on the right and 28 at the
    // bottom.
    EXPECT_EQ(plot, QRectF(60, 8, 292, 184));
    // In the area chart the first and last readings sit on the plot's edges and the rest are
    // spread evenly between: with three, the middle one is at 60 + 146 = 206.
    EXPECT_DOUBLE_EQ(area.x(0), plot.left());
    EXPECT_DOUBLE_EQ(area.x(2), plot.right());
    // Pixel rows grow downwards, so the smallest value has the largest y.
    EXPECT_DOUBLE_EQ(area.y(scale.minY), plot.bottom());
    EXPECT_DOUBLE_EQ(area.y(scale.maxY), plot.top());

    // A single reading sits in the middle, in both modes.
    const KelvixTrendScale one = kelvixTrendScale(trendPoints({7}), {});
    // Spreading readings over count − 1 gaps would divide by zero for a single one, so it needs a
    // position of its own.
    EXPECT_DOUBLE_EQ(KelvixTrendGeometry(size, one, 1, true).x(0), plot.center().x());
    EXPECT_DOUBLE_EQ(KelvixTrendGeometry(size, one, 1, false).x(0), plot.center().x());

    // Bars take an even share each; a bar above a range that starts above
    // zero is cut at the plot's bottom.
    const KelvixTrendGeometry bars(size, scale, 4, false);
    // Each bar is centred in its share of the width: 292 / 4 = 73, so the first centre is at 60 +
    // 36.5 = 96.5 and the last at 315.5. The count is the geometry's own argument and need not
    // match the readings behind the scale.
    EXPECT_DOUBLE_EQ(bars.x(0), plot.left() + plot.width() / 8);
    EXPECT_DOUBLE_EQ(bars.x(3), plot.left() + plot.width() * 7 / 8);
    const KelvixTrendScale heavy = kelvixTrendScale(trendPoints({3000, 3800}), {});
    // The range is 2700 to 4256, so the bar for 3000 covers only the 300 above the minimum, about
    // 35.5 of the plot's 184 pixels. Drawn from zero it would run far out below the plot.
    const QRectF cut = KelvixTrendGeometry(size, heavy, 2, false).bar(0, 3000);
    EXPECT_DOUBLE_EQ(cut.bottom(), plot.bottom());
    EXPECT_DOUBLE_EQ(cut.width(), 10);
    EXPECT_GT(cut.height(), 0);
}

TEST(KelvixTrendGeometryTest, ThePointerTouchesTheNearestReadingOrTheBarItIsOn) {
    const QSizeF size(360, 220);
    // The same numbers as the readings behind the scale. Hit testing works out each bar's height
    // from this list, so the two have to agree.
    const QList<double> values{10, 20, 30, 40, 50};
    const KelvixTrendScale scale = kelvixTrendScale(trendPoints({10, 20, 30, 40, 50}), {});

    const KelvixTrendGeometry area(size, scale, 5, true);
    const double at2 = area.x(2);
    struct AreaCase {
        double dx;
        std::optional<int> hit;
    };
    // The touch radius is 10 and includes its limit. Five readings stand 73 apart, so a pointer
    // 10.1 away from the third is near no other reading. Its x is a whole number, 206, which keeps
    // the case at −10 exact.
    const AreaCase areaCases[] = {
        {0, 2}, {9.9, 2}, {-10, 2}, {10.1, std::nullopt}, {-10.1, std::nullopt}};
    for (const AreaCase& c : areaCases) {
        SCOPED_TRACE(c.dx);
        // Height does not matter in the area chart.
        EXPECT_EQ(area.hit(QPointF(at2 + c.dx, 0), values), c.hit);
    }
    // The geometry was made for five readings, but without values there is nothing to touch.
    EXPECT_EQ(area.hit(QPointF(at2, 0), {}), std::nullopt);

    const KelvixTrendGeometry bars(size, scale, 5, false);
    // Reading 3 has the value 40, so this is the same rectangle that the hit test has to find.
    const QRectF bar = bars.bar(3, 40);
    struct BarCase {
        QPointF pointer;
        std::optional<int> hit;
    };
    // A bar can be touched up to 4 pixels outside its edges, above and below as well as beside it.
    // Unlike in the area chart, the pointer's height counts here. Just below the bar is also just
    // below the plot, and that still touches it.
    const BarCase barCases[] = {
        {bar.center(), 3},
        {QPointF(bar.right() + 3.9, bar.center().y()), 3},
        {QPointF(bar.left() - 3.9, bar.center().y()), 3},
        {QPointF(bar.right() + 4.1, bar.center().y()), std::nullopt},
        {QPointF(bar.center().x(), bar.top() - 3.9), 3},
        {QPointF(bar.center().x(), bar.top() - 4.1), std::nullopt},
        {QPointF(bar.center().x(), bar.bottom() + 3.9), 3},
    };
    for (const BarCase& c : barCases) {
        SCOPED_TRACE(c.pointer.x());
        EXPECT_EQ(bars.hit(c.pointer, values), c.hit);
    }
}

TEST(KelvixTrendCurveTest, TheCurvePassesThroughEveryReadingWithShortTangents) {
    QList<KelvixCurveSegment> segments;
    // A segment joins two neighbouring spots, so n spots make n − 1 segments, and neither an empty
    // list nor a single spot makes one.
    kelvixSmoothCurve({}, kKelvixTrendSmoothness, segments);
    EXPECT_TRUE(segments.isEmpty());
    kelvixSmoothCurve({QPointF(5, 5)}, kKelvixTrendSmoothness, segments);
    EXPECT_TRUE(segments.isEmpty());

    const QList<QPointF> spots{{0, 100}, {100, 0}, {200, 100}};
    kelvixSmoothCurve(spots, kKelvixTrendSmoothness, segments);
    ASSERT_EQ(segments.size(), 2);
    // The ends lean towards their one neighbour; the middle's tangent runs
    // from the first spot to the last, flat here.
    const QList<KelvixCurveSegment> expected{
        {QPointF(11, 89), QPointF(78, 0), QPointF(100, 0)},
        {QPointF(122, 0), QPointF(189, 89), QPointF(200, 100)},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(segments[i].control1.x(), expected[i].control1.x(), 1e-9);
        EXPECT_NEAR(segments[i].control1.y(), expected[i].control1.y(), 1e-9);
        EXPECT_NEAR(segments[i].control2.x(), expected[i].control2.x(), 1e-9);
        EXPECT_NEAR(segments[i].control2.y(), expected[i].control2.y(), 1e-9);
        // Compared exactly, because a segment has to end on the reading itself and not on a
        // calculated point near it.
        EXPECT_EQ(segments[i].to, expected[i].to);
    }

    // Equal values give a flat line: no control point leaves it.
    kelvixSmoothCurve({{0, 50}, {10, 50}, {20, 50}}, kKelvixTrendSmoothness, segments);
    for (const KelvixCurveSegment& s : segments) {
        // Exact equality holds because the neighbours differ by 0 in y, and a smoothness factor
        // times 0 adds nothing.
        EXPECT_EQ(s.control1.y(), 50);
        EXPECT_EQ(s.control2.y(), 50);
    }

    // A redraw reuses the list's room.
    const qsizetype room = segments.capacity();
    // constData reads the address without detaching the list; the non-const data could itself
    // cause a copy if the list were shared.
    const auto* before = segments.constData();
    kelvixSmoothCurve({{0, 1}, {1, 2}}, kKelvixTrendSmoothness, segments);
    EXPECT_EQ(segments.size(), 1);
    EXPECT_EQ(segments.capacity(), room);
    EXPECT_EQ(segments.constData(), before);
}

TEST(KelvixTrendVelocityTest, WholeAndRecentGrowthPerDay) {
    // Eight in the morning is the default, so two readings are whole calendar days apart unless a
    // case gives a time of its own.
    const auto reading = [](QDate day, double grams, QTime time = QTime(8, 0)) {
        KelvixChartPoint p;
        p.date = QDateTime(day, time, kTrendBudapest);
        p.value = grams;
        return p;
    };
    struct Case {
        const char* name;
        QList<KelvixChartPoint> points;
        std::optional<double> whole;
        std::optional<double> recent;
    };
    // Growth is the last value minus the first, in date order, divided by the calendar days
    // between them. The recent figure does the same over the 30 days that end at the newest
    // reading, not today, so these fixed dates keep their results. With fewer than two readings in
    // that window it falls back to the whole list. In the daylight-saving case, 719 hours cut down
    // to whole days would be 29 and give about 10.34 instead of 10.
    const Case cases[] = {
        {"no reading", {}, std::nullopt, std::nullopt},
        {"one reading", {reading(QDate(2024, 1, 1), 3000)}, std::nullopt, std::nullopt},
        {"twelve hours apart",
         {reading(QDate(2024, 1, 1), 3000, QTime(6, 0)),
          reading(QDate(2024, 1, 1), 3100, QTime(18, 0))},
         std::nullopt,
         std::nullopt},
        // 1 Jan, 20 Jan, 10 Feb: 500 g over 40 days; the window from 11
        // January holds the last two, 200 g over 21 days. Given unsorted.
        {"three weigh-ins",
         {reading(QDate(2024, 2, 10), 3500), reading(QDate(2024, 1, 1), 3000),
          reading(QDate(2024, 1, 20), 3300)},
         12.5,
         200.0 / 21},
        // Only the newest in the last 30 days: the whole list.
        {"window too thin",
         {reading(QDate(2024, 1, 1), 3000), reading(QDate(2024, 3, 1), 3600)},
         600.0 / 60,
         600.0 / 60},
        // Exactly 30 days back belongs to the window.
        {"reading at the cutoff",
         {reading(QDate(2024, 1, 1), 3000), reading(QDate(2024, 2, 1), 3300),
          reading(QDate(2024, 3, 2), 3600)},
         600.0 / 61,
         300.0 / 30},
        // Across the spring change (31 March) 08:00 to 08:00 is still 30
        // days, though only 719 hours pass.
        {"across daylight saving",
         {reading(QDate(2024, 3, 15), 3000), reading(QDate(2024, 4, 14), 3300)},
         10.0,
         10.0},
        {"losing weight",
         {reading(QDate(2024, 5, 1), 4000), reading(QDate(2024, 5, 11), 3900)},
         -10.0,
         -10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> whole = kelvixVelocityPerDay(c.points);
        const std::optional<double> recent = kelvixRecentVelocity(c.points);
        // Both sides must agree on having a value before either is read, since reading an empty
        // optional is undefined behaviour.
        ASSERT_EQ(whole.has_value(), c.whole.has_value());
        ASSERT_EQ(recent.has_value(), c.recent.has_value());
        if (whole) {
            EXPECT_NEAR(*whole, *c.whole, 1e-9);
        }
        if (recent) {
            EXPECT_NEAR(*recent, *c.recent, 1e-9);
        }
    }
}

TEST(KelvixTrendVelocityTest, KittenAccentFollowsTheSexText) {
    // The constants are in alpha, red, green, blue order, fully opaque.
    const QColor pink = QColor::fromRgba(0xFFF38FB6);
    const QColor blue = QColor::fromRgba(0xFF6FB1F0);
    EXPECT_EQ(kelvixKittenAccent(QStringLiteral("female")), pink);
    EXPECT_EQ(kelvixKittenAccent(QStringLiteral("Female")), pink);
    // The word is found whatever its case and with text after it. The longer word has to be the
    // one looked for, because "male" is also part of "female".
    EXPECT_EQ(kelvixKittenAccent(QStringLiteral("FEMALE_NEUTERED")), pink);
    EXPECT_EQ(kelvixKittenAccent(QStringLiteral("MALE")), blue);
    // The single letter is not enough for pink. Anything not recognised, and no text at all, gets
    // blue.
    EXPECT_EQ(kelvixKittenAccent(QStringLiteral("F")), blue);
    EXPECT_EQ(kelvixKittenAccent(std::nullopt), blue);
}
