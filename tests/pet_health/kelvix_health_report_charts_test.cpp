// The report's chart images decoded back from their PNG bytes: their sizes,
// and pixel probes where the grid, the series, the markers, the labels and
// the date ticks must be; the labelled points of sparse charts and the
// charts' number and date texts.

#include "services/pet_health/kelvix_health_report_charts.h"
#include "await_task.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

const QColor kSeries(0xFF6FB1F0);
const QColor kGrid(0xFFE5E7EB);
const QColor kOrange(0xFFF97316);

QList<ReportChartPoint> chartPoints(std::initializer_list<double> values) {
    QList<ReportChartPoint> points;
    int i = 0;
    for (double v : values) points << ReportChartPoint{QStringLiteral("D%1").arg(++i), v};
    return points;
}

QImage decoded(const std::optional<QByteArray>& png) {
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

bool close(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Whether any pixel of the rectangle is darker than the background.
bool inked(const QImage& image, const QRect& rect) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200) return true;
    return false;
}

std::optional<QByteArray> area(const QList<ReportChartPoint>& points,
                               ReportMarkerMode mode = ReportMarkerMode::all, bool markers = true,
                               const QString& unit = QStringLiteral("kg")) {
    return paintReportAreaChartPng(kSeries, mode, points, markers, QStringLiteral("Weight trend"),
                                   unit, QStringLiteral("kg"));
}

TEST(KelvixReportAreaChart, FewerThanTwoPointsGiveNoImage) {
    EXPECT_FALSE(area({}));
    EXPECT_FALSE(area(chartPoints({4.2})));
}

TEST(KelvixReportAreaChart, TwoPointsSpanThePlotWithGridLineAndMarkers) {
    const QImage image = decoded(area(chartPoints({1, 2})));
    ASSERT_EQ(image.size(), QSize(720, 200));
    // low 0.88, span 1.24: the first point at (52, 137), the last at (708, 45).
    const QPoint first(52, 137), last(708, 45);
    EXPECT_EQ(image.pixelColor(first), QColor(Qt::white)) << "the marker's white centre";
    EXPECT_TRUE(close(image.pixelColor(first + QPoint(4, 0)), kSeries)) << "the marker's ring";
    EXPECT_TRUE(close(image.pixelColor(last - QPoint(4, 0)), kSeries));
    // The line half way, and the area under it at 28 % of the colour.
    EXPECT_TRUE(close(image.pixelColor(380, 91), kSeries));
    const QColor wash = image.pixelColor(380, 140);
    EXPECT_LT(wash.red(), 245);
    EXPECT_GT(wash.red(), kSeries.red());
    // The top grid line at y 34 right of the line, where nothing covers it
    // (a 1-wide line on a whole coordinate shades the two pixel rows it
    // straddles).
    EXPECT_NE(image.pixelColor(600, 34), QColor(Qt::white));
    EXPECT_TRUE(close(image.pixelColor(600, 34), kGrid, 16));
    EXPECT_EQ(image.pixelColor(600, 40), QColor(Qt::white));
    // Outside the plot: the card's white and its border.
    EXPECT_EQ(image.pixelColor(30, 100), QColor(Qt::white));
    EXPECT_TRUE(close(image.pixelColor(360, 0), kGrid, 30));
}

TEST(KelvixReportAreaChart, EqualValuesDrawAFlatLineInTheMiddle) {
    const QImage image = decoded(area(chartPoints({3, 3, 3, 3})));
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(close(image.pixelColor(300, 91), kSeries));
    EXPECT_FALSE(close(image.pixelColor(300, 80), kSeries));
}

TEST(KelvixReportAreaChart, MarkersOnlyWhereTheModeAsks) {
    // Twelve points, sparse: markers on 0, 2, 4, 6, 8, 10, 11 and the extremes.
    QList<ReportChartPoint> points;
    for (int i = 0; i < 12; ++i)
        points << ReportChartPoint{QStringLiteral("D%1").arg(i), 5.0 + (i % 2) * 0.01};
    const QImage sparse = decoded(area(points, ReportMarkerMode::sparse));
    const QImage none = decoded(area(points, ReportMarkerMode::none));
    ASSERT_FALSE(sparse.isNull());
    const auto xOf = [](int j) { return int(std::lround(52 + j / 11.0 * 656)); };
    // Index 2 is labelled and marked (white centre); 5 is neither a step nor
    // an extreme (the first smallest is 0, the first largest 1).
    const auto yOf = [&](int j) {
        const double low = 5.0 - 0.01 * 0.12, span = 0.01 * 1.24;
        return int(std::lround(148 - (points[j].value - low) / span * 114));
    };
    EXPECT_EQ(sparse.pixelColor(xOf(2), yOf(2)), QColor(Qt::white));
    EXPECT_NE(sparse.pixelColor(xOf(5), yOf(5)), QColor(Qt::white));
    EXPECT_NE(none.pixelColor(xOf(2), yOf(2)), QColor(Qt::white));
}

TEST(KelvixReportAreaChart, LabelsAlternateAboveAndBelowAndStayInsideThePlot) {
    // High, low, high, low: the even labels sit above their points, held at
    // y 38 at the top; the odd ones below theirs (points at y 45 and 137).
    const QImage image =
        decoded(area(chartPoints({10, 9.9, 10, 9.9}), ReportMarkerMode::all, false));
    ASSERT_FALSE(image.isNull());
    const int x1 = int(std::lround(52 + 656 / 3.0)), x2 = int(std::lround(52 + 2 * 656 / 3.0));
    EXPECT_TRUE(inked(image, QRect(x2 - 6, 38, 12, 5))) << "the third label, held at y 38";
    EXPECT_FALSE(inked(image, QRect(x2 - 6, 26, 12, 11))) << "nothing above y 38";
    EXPECT_TRUE(inked(image, QRect(x1 - 6, 143, 12, 7))) << "the second label, below its point";
    EXPECT_FALSE(inked(image, QRect(x1 - 6, 118, 12, 12))) << "not above it";
}

TEST(KelvixReportAreaChart, XLabelsAtTheEndsAndEveryStep) {
    QList<ReportChartPoint> points;
    for (int i = 0; i < 9; ++i) points << ReportChartPoint{QStringLiteral("%1").arg(i), double(i)};
    const QImage image = decoded(area(points));
    ASSERT_FALSE(image.isNull());
    // Step ceil(9 / 4) = 3: labels under points 0, 3, 6 and 8, none under 1.
    const auto xOf = [](int j) { return int(std::lround(52 + j / 8.0 * 656)); };
    for (int j : {0, 3, 6, 8}) EXPECT_TRUE(inked(image, QRect(xOf(j) - 3, 173, 6, 7))) << j;
    EXPECT_FALSE(inked(image, QRect(xOf(1) - 3, 173, 6, 7)));
}

TEST(KelvixReportAreaChart, SparseIndicesOfLongSeries) {
    QList<double> twenty;
    for (int i = 0; i < 20; ++i) twenty << (i == 7 ? -1 : i == 13 ? 50 : 10);
    EXPECT_EQ(reportSparseMarkerIndices(twenty), QSet<int>({0, 19, 7, 13, 3, 6, 9, 12, 15, 18}));
    QList<double> twelve;
    for (int i = 0; i < 12; ++i) twelve << (i == 5 ? 0 : i == 9 ? 9 : 4);
    EXPECT_EQ(reportSparseMarkerIndices(twelve), QSet<int>({0, 2, 4, 5, 6, 8, 9, 10, 11}));
    QList<double> eleven(11, 1.0);
    EXPECT_EQ(reportSparseMarkerIndices(eleven).size(), 11) << "step 1 labels every point";
}

TEST(KelvixReportAreaChart, ValueAndDateTexts) {
    const struct {
        double value;
        const char* text;
    } values[] = {{123.456, "123"}, {-150, "-150"}, {12.345, "12.3"}, {4.2, "4.20"}, {0, "0.00"}};
    for (const auto& c : values) EXPECT_EQ(formatReportChartValue(c.value), c.text) << c.value;
    EXPECT_EQ(formatReportDistanceKm(1.26), "1.3 km");
    EXPECT_EQ(formatReportDistanceKm(0.456), "0.46 km");
    EXPECT_EQ(formatReportComparisonDate(QDateTime(QDate(2026, 3, 5), QTime(0, 0))), "3/5");
}

ReportWeightActivityComparison comparison(int days, QList<ReportComparisonDayPoint> weights,
                                          QList<ReportComparisonDayPoint> activity) {
    const QTimeZone zone("Europe/Budapest");
    const QDateTime start(QDate(2026, 7, 1), QTime(0, 0), zone);
    return ReportWeightActivityComparison{start, start.addDays(days), std::move(weights),
                                          std::move(activity)};
}

ReportComparisonDayPoint weighed(int day, qint64 grams) {
    return ReportComparisonDayPoint{day, grams, std::nullopt};
}
ReportComparisonDayPoint walked(int day, double km) {
    return ReportComparisonDayPoint{day, std::nullopt, km};
}

std::optional<QByteArray> compare(const ReportWeightActivityComparison& c) {
    return paintReportComparisonChartPng(kSeries, 162, c, QStringLiteral("Weight vs activity"));
}

TEST(KelvixReportComparisonChart, NeedsBothSeries) {
    EXPECT_FALSE(compare(comparison(150, {}, {walked(3, 1)})));
    EXPECT_FALSE(compare(comparison(150, {weighed(3, 4000)}, {})));
}

TEST(KelvixReportComparisonChart, WeightMarkersAndTheActivityLineOnTheirAxes) {
    const QImage image =
        decoded(compare(comparison(150, {weighed(0, 4000), weighed(150, 4400)},
                                   {walked(10, 2.0), walked(140, 2.0), walked(75, 2.0)})));
    ASSERT_EQ(image.size(), QSize(720, 162));
    // wLow 3680, wSpan 1072: 4000 g at y 126 - 320/1072*92 = 98.5, on x 42.
    EXPECT_TRUE(close(image.pixelColor(42 + 2, 98), kOrange, 40)) << "the first weight marker";
    // 4400 g at y 126 - 720/1072*92 = 64.2, on x 678, its ring white.
    EXPECT_TRUE(close(image.pixelColor(678, 64), kOrange, 40)) << "the last weight marker";
    EXPECT_TRUE(close(image.pixelColor(678, 60), Qt::white, 60)) << "its white ring";
    // Activity: aLow 2, aTop 2.24: a flat line on the bottom, from day 10 to 140.
    const int x75 = int(42 + 75 / 150.0 * 636);
    EXPECT_TRUE(close(image.pixelColor(x75, 126), kSeries, 40));
    // Grid at the top (y 34) where nothing else is drawn.
    EXPECT_NE(image.pixelColor(300, 34), QColor(Qt::white));
    EXPECT_TRUE(close(image.pixelColor(300, 34), kGrid, 16));
}

TEST(KelvixReportComparisonChart, ASingleActivityPointDrawsNoActivityButTheWeightStays) {
    const QImage image = decoded(
        compare(comparison(150, {weighed(30, 4000), weighed(120, 4200)}, {walked(75, 1.5)})));
    ASSERT_FALSE(image.isNull());
    for (int x = 50; x < 670; x += 3)
        for (int y = 35; y < 126; ++y)
            ASSERT_FALSE(close(image.pixelColor(x, y), kSeries, 20)) << x << "," << y;
    const int x75 = int(42 + 75 / 150.0 * 636);
    bool orange = false;
    for (int y = 34; y <= 126 && !orange; ++y)
        orange = close(image.pixelColor(x75, y), kOrange, 30);
    EXPECT_TRUE(orange) << "the weight line between its markers";
}

TEST(KelvixReportComparisonChart, DateTicksEveryStepOfTheWindow) {
    // 150 days: step 25, the last tick on day 150 (x 678); 151 days: step
    // 26, the last on day 130, none at the window's end.
    const auto ticks = [](int days) {
        return decoded(compare(comparison(days, {weighed(0, 4000)}, {walked(1, 1)})));
    };
    const QImage even = ticks(150), odd = ticks(151);
    ASSERT_FALSE(even.isNull());
    ASSERT_FALSE(odd.isNull());
    const QRect tickRow(0, 162 - 22, 0, 8);
    const auto at = [&](double x) { return QRect(int(x) - 3, tickRow.top(), 6, tickRow.height()); };
    EXPECT_TRUE(inked(even, at(678)));
    EXPECT_TRUE(inked(even, at(42 + 125 / 150.0 * 636)));
    EXPECT_FALSE(inked(odd, at(676)));
    EXPECT_TRUE(inked(odd, at(42 + 130 / 151.0 * 636)));
}

TEST(KelvixReportCharts, TheAsynchronousPaintersGiveTheSameImages) {
    const QList<ReportChartPoint> points = chartPoints({1, 2, 3});
    const std::optional<QByteArray> async = awaitTask(renderReportAreaChartPng(
        kSeries, ReportMarkerMode::all, points, true, QStringLiteral("Weight trend"),
        QStringLiteral("kg"), QStringLiteral("kg")));
    EXPECT_EQ(decoded(async), decoded(area(points)));
    const auto c = comparison(150, {weighed(0, 4000)}, {walked(1, 1), walked(5, 2)});
    const std::optional<QByteArray> asyncComparison = awaitTask(
        renderReportComparisonChartPng(kSeries, 162, c, QStringLiteral("Weight vs activity")));
    EXPECT_EQ(decoded(asyncComparison), decoded(compare(c)));
}

}  // namespace
