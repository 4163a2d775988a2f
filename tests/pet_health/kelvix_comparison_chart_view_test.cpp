// The weight-versus-activity chart as it is seen offscreen: pixel probes
// find the weigh-in dots in orange over the light blue area of the
// distances; the pointer's day shows its summary (date, weight, distance,
// age, weather) and leaving clears it; the summary's room keeps its height
// with and without a touched day; a new series keeps the touched day.

#include "view_fixture.h"
#include "widgets/pet_health/kelvix_comparison_plot.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kComparisonPage = R"qml(import QtQuick
import Quillo
Rectangle {
    id: page
    property var series
    property var birthDate: undefined
    color: "white"
    KelvixWeightActivityComparisonChart {
        x: 16; y: 16
        width: page.width - 32
        series: page.series
        birthDate: page.birthDate
        weightAxisTitle: "Weight (kg)"
        activityAxisTitle: "Distance (km)"
        weightLegend: "Weight"
        activityLegend: "Activity"
        ageFormat: "%1 old"
    }
})qml";

// Weigh-ins every tenth day from 1 March 2024; walks on the 3rd, 5th and
// 7th day after each, so a weigh-in has no walk within reach of the pointer.
WeightActivityComparisonSeries comparisonViewSeries(int days, double gramsStep = 40) {
    WeightActivityComparisonSeries series;
    series.start = QDate(2024, 3, 1);
    series.end = series.start.addDays(days);
    for (int d = 0; d <= days; d += 10) {
        const double grams = 3200 + gramsStep * d / 10;
        series.weightPoints << KelvixChartPoint{QDateTime(series.start.addDays(d), QTime(0, 0)),
                                                grams,
                                                QString::number(grams) + " g",
                                                {},
                                                {}};
    }
    for (int d = 1; d <= days; ++d) {
        if (d % 10 != 3 && d % 10 != 5 && d % 10 != 7) continue;
        const double km = 0.6 + (d % 7) * 0.2;
        series.activityPoints << KelvixChartPoint{
            QDateTime(series.start.addDays(d), QTime(0, 0)),
            km,
            QString::number(km, 'f', 2) + " km",
            {},
            d == 13 ? QStringLiteral("wind 4 mph") : QString()};
    }
    return series;
}

int comparisonColourDistance(QRgb pixel, const QColor& colour) {
    return std::max({std::abs(qRed(pixel) - colour.red()), std::abs(qGreen(pixel) - colour.green()),
                     std::abs(qBlue(pixel) - colour.blue())});
}

class KelvixComparisonChartViewTest : public ViewTest {
protected:
    KelvixComparisonPlot* showChart(const WeightActivityComparisonSeries& series,
                                    const QVariant& birthDate = {}) {
        view->resize(560, 420);
        if (!showText(kComparisonPage,
                      {{"series", QVariant::fromValue(series)}, {"birthDate", birthDate}}))
            return nullptr;
        auto* plot = qobject_cast<KelvixComparisonPlot*>(item("kelvixComparisonPlot"));
        if (plot) plot->finishAnimation();
        settle(20);
        return plot;
    }
    QPoint at(KelvixComparisonPlot* plot, const QPointF& local) const {
        return plot->mapToScene(local).toPoint();
    }
    bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) QTest::qWait(10);
        return done();
    }
    void hover(KelvixComparisonPlot* plot, const QPointF& local) {
        // Qt drops a move to where the pointer already is: step off first.
        QTest::mouseMove(view.get(), QPoint(2, 2));
        QTest::mouseMove(view.get(), at(plot, local));
    }
};

}  // namespace

TEST_F(KelvixComparisonChartViewTest, WeighInDotsOverTheDistanceArea) {
    const WeightActivityComparisonSeries series = comparisonViewSeries(60);
    KelvixComparisonPlot* plot = showChart(series);
    ASSERT_NE(plot, nullptr);
    const QImage shot = grab(QStringLiteral("kelvix_comparison_probes.png"));
    const QColor orange(0xF9, 0x73, 0x16);
    const QColor blue(0x6F, 0xB1, 0xF0);

    // Every weigh-in has an orange dot at its spot.
    for (qsizetype i = 0; i < series.weightPoints.size(); ++i) {
        const QPoint spot = at(plot, plot->weightSpot(i));
        EXPECT_LE(comparisonColourDistance(shot.pixel(spot), orange), 40) << "weigh-in " << i;
    }
    // A walk away from the weight line (which may cross the distance line).
    const QRectF frame = plot->geometry().plot();
    QPointF walk;
    for (qsizetype i = 0; i < series.activityPoints.size() && walk.isNull(); ++i) {
        const QPointF spot = plot->activitySpot(i);
        bool clear = true;
        for (qsizetype w = 0; w + 1 < series.weightPoints.size(); ++w) {
            const QPointF a = plot->weightSpot(w);
            const QPointF b = plot->weightSpot(w + 1);
            if (spot.x() < a.x() - 8 || spot.x() > b.x() + 8) continue;
            const double y = a.y() + (b.y() - a.y()) * (spot.x() - a.x()) / (b.x() - a.x());
            if (std::abs(y - spot.y()) < 16) clear = false;
        }
        if (clear) walk = spot;
    }
    ASSERT_FALSE(walk.isNull());
    // Under it, just above the plot's bottom: the light blue area, neither
    // white nor the line itself.
    const QRgb area = shot.pixel(at(plot, QPointF(walk.x(), frame.bottom() - 3)));
    EXPECT_LT(qRed(area), 250);
    EXPECT_GT(qBlue(area), qRed(area));
    EXPECT_GT(qRed(area), 200);
    // The distance line passes through its spot.
    EXPECT_LE(comparisonColourDistance(shot.pixel(at(plot, walk)), blue), 60);
    // The left axis reads kilograms, the right one kilometres; the bottom
    // holds dates without ages.
    EXPECT_NEAR(frame.bottom(), plot->height() - 28, 0.5);
}

TEST_F(KelvixComparisonChartViewTest, TheTouchedDaysSummaryComesAndGoesInItsOwnRoom) {
    const WeightActivityComparisonSeries series = comparisonViewSeries(60);
    // Born 186 days before 11 March 2024: six months old then.
    KelvixComparisonPlot* plot = showChart(series, QDate(2023, 9, 7));
    ASSERT_NE(plot, nullptr);
    QQuickItem* area = item("kelvixComparisonSummaryArea");
    ASSERT_NE(area, nullptr);
    const double roomBefore = area->height();
    const double chartBefore = item("kelvixComparisonChart")->height();
    EXPECT_FALSE(shown("kelvixComparisonSummary"));
    // With ages the bottom keeps two lines.
    EXPECT_NEAR(plot->geometry().plot().bottom(), plot->height() - 40, 0.5);

    // Day 10: a weigh-in (3240 g); day 13: a walk with weather.
    hover(plot, plot->weightSpot(1));
    ASSERT_TRUE(waitFor([&] { return plot->touchedDay() == 10; }));
    settle();
    EXPECT_TRUE(shown("kelvixComparisonSummary"));
    EXPECT_EQ(textOf("kelvixComparisonSummaryDate"), "Mar 11");
    EXPECT_EQ(textOf("kelvixComparisonSummaryWeight"), "3240 g");
    EXPECT_EQ(textOf("kelvixComparisonSummaryActivity"), "");
    EXPECT_EQ(textOf("kelvixComparisonSummaryAge"), "6m old");
    grab(QStringLiteral("kelvix_comparison_touched.png"));

    hover(plot, plot->activitySpot(3));
    ASSERT_TRUE(waitFor([&] { return plot->touchedDay() == 13; }));
    settle();
    EXPECT_EQ(textOf("kelvixComparisonSummaryWeight"), "");
    EXPECT_EQ(textOf("kelvixComparisonSummaryActivity"), "1.80 km");
    EXPECT_EQ(textOf("kelvixComparisonSummaryWeather"), "wind 4 mph");
    EXPECT_EQ(area->height(), roomBefore);
    EXPECT_EQ(item("kelvixComparisonChart")->height(), chartBefore);

    // A new series keeps the day; the summary reads the new one. (Read at
    // once: at the next frame Qt hovers the resting pointer again, over
    // another day of the new scale.)
    root->setProperty("series", QVariant::fromValue(comparisonViewSeries(150, 10)));
    EXPECT_EQ(plot->touchedDay(), 13);
    EXPECT_EQ(textOf("kelvixComparisonSummaryActivity"), "1.80 km");

    // Leaving the plot clears the day and hides the summary.
    QTest::mouseMove(view.get(), QPoint(view->width() - 2, view->height() - 2));
    ASSERT_TRUE(waitFor([&] { return plot->touchedDay() == -1; }));
    settle();
    EXPECT_FALSE(shown("kelvixComparisonSummary"));
    EXPECT_EQ(area->height(), roomBefore);
}

TEST_F(KelvixComparisonChartViewTest, ANewSeriesAnimatesAndNoSeriesDrawsNothing) {
    KelvixComparisonPlot* plot = showChart(comparisonViewSeries(30));
    ASSERT_NE(plot, nullptr);
    root->setProperty("series", QVariant::fromValue(comparisonViewSeries(150, 60)));
    EXPECT_TRUE(plot->animating());
    EXPECT_TRUE(waitFor([&] { return !plot->animating(); }));
    EXPECT_EQ(plot->scale().maxX, 150);

    root->setProperty("series", QVariant());
    settle();
    EXPECT_FALSE(plot->hasSeries());
    const QImage shot = grab();
    const QRectF frame = plot->geometry().plot();
    for (double fx : {0.25, 0.5, 0.75}) {
        const QRgb pixel =
            shot.pixel(at(plot, QPointF(frame.left() + fx * frame.width(), frame.center().y())));
        EXPECT_EQ(pixel, qRgb(255, 255, 255));
    }
}
