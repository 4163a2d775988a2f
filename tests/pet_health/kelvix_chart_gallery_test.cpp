// The pet-health charts as a person sees them, in English and Hungarian: a
// weight history with the adult range, a distance chart as bars with a
// touched day's tooltip, a heart-rate chart with its normal band and the
// weight-versus-activity chart with a touched day. Run
// offscreen by the suite; run in a real X window at scale 1 and 2 by
// real_window_gallery.sh, which keeps the screenshots
// (QUILLO_SCREENSHOT_DIR). A page's file name carries the pixel ratio it was
// drawn at ("@2x").

#include "core/pet_health/kelvix_trend_chart_rules.h"
#include "l10n/app_localizations.h"
#include "models/kitten_records.h"
#include "view_fixture.h"
#include "widgets/pet_health/kelvix_comparison_plot.h"
#include "widgets/pet_health/kelvix_trend_plot.h"
#include "widgets/pet_health/kitten_vitals_models.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickView>

#include <gtest/gtest.h>

namespace {

// Feeds fixed readings and texts from C++ into inline QML pages, drives the real chart items with
// a simulated pointer and grabs screenshots. The keys of each map given to showText repeat the
// property names of the page's root, and the page's bindings pass them on to the widgets. The
// tests then look up the plot by object name, finish its animation, and only then ask it for
// coordinates to hover. Everything works on the fixture's view: the trend tests use the one they
// are given, while the tests that loop over both languages replace it for each language.
const QByteArray kGalleryChartsPage = R"(import QtQuick
import Quillo
Rectangle {
    id: page
    property var weights: []
    property var distances: []
    property var heartRates: []
    property var texts: ({})
    readonly property string areaText: page.texts.area
    readonly property string barText: page.texts.bar
    readonly property string lowText: page.texts.low
    readonly property string weightTitle: page.texts.weightTitle
    readonly property string weightButton: page.texts.weightButton
    readonly property string distanceTitle: page.texts.distanceTitle
    readonly property string activityButton: page.texts.activityButton
    readonly property string heartTitle: page.texts.heartTitle
    readonly property string totalLabel: page.texts.totalLabel
    color: "#F7F7F9"
    Row {
        x: 20; y: 20; spacing: 20
        Repeater {
            model: 3
            Rectangle {
                required property int index
                width: 380; height: 400; radius: 16; color: "white"
                KelvixTrendChart {
                    objectName: "galleryChart" + parent.index
                    x: 16; y: 16; width: parent.width - 32
                    areaLabel: page.areaText
                    barLabel: page.barText
                    lowLabel: page.lowText
                    points: parent.index === 0 ? page.weights
                          : parent.index === 1 ? page.distances : page.heartRates
                    axisTitle: parent.index === 0 ? page.weightTitle
                             : parent.index === 1 ? page.distanceTitle : page.heartTitle
                    dataButtonLabel: parent.index === 0 ? page.weightButton : page.activityButton
                    opensData: parent.index < 2
                    accent: parent.index === 0 ? "#F38FB6" : "#6FB1F0"
                    axisUnit: parent.index === 0 ? KelvixTrendPlot.Grams
                            : parent.index === 1 ? KelvixTrendPlot.Kilometers
                                                 : KelvixTrendPlot.Automatic
                    baselineLower: parent.index === 0 ? 3200 : undefined
                    baselineUpper: parent.index === 0 ? 4500 : undefined
                    safeZoneMin: parent.index === 2 ? 100 : undefined
                    safeZoneMax: parent.index === 2 ? 140 : undefined
                    statLines: parent.index === 1
                        ? [{ label: page.totalLabel, value: "12.40 km", color: "#1D5C99" }] : []
                }
            }
        }
    }
})";

// Builds one map per value, spaced three days apart from 1 April 2024 plus firstDay. With firstDay
// 0, index 4 falls 12 days later, on 13 April, which is the day the tooltip checks expect. An
// empty list of values gives an empty list of points.
QVariantList galleryReadings(const QList<double>& values, int firstDay,
                             const std::function<QString(double)>& label) {
    QVariantList points;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QDate day = QDate(2024, 4, 1).addDays(firstDay + int(i) * 3);
        // The value stays a plain number while valueLabel carries the finished text with its unit,
        // so the label function alone decides the decimals: 3.2 becomes "3.20 km" for distances.
        // The dayLabel is formatted with an English locale whatever language the page is in.
        points << QVariantMap{{"date", QDateTime(day, QTime(12, 0)).toString(Qt::ISODate)},
                              {"value", values[i]},
                              {"valueLabel", label(values[i])},
                              {"dayLabel", QLocale(QLocale::English).toString(day, "MMM d, yyyy")}};
    }
    return points;
}

// Keeps the steps the two trend tests share. They build on each other: showGallery must have
// loaded the page before touchDistanceDay can find a chart, and the tooltip is read after the
// touch.
class KelvixChartGallery : public ViewTest {
protected:
    // Loads the three-card page in one language. The shared chart labels come from l10n, while
    // titles and button texts are literals picked by the hungarian flag, so a caller has to pass a
    // matching pair.
    void showGallery(const AppLocalizations& l10n, bool hungarian) {
        // Fits the row exactly: three cards of 380, two gaps of 20 and a margin of 20 on each side
        // make 1220, and a card height of 400 with the same margins makes 440. Change these
        // together with the page.
        view->resize(1220, 440);
        QVariantList distances =
            galleryReadings({0.8, 1.4, 2.3, 1.1, 3.2, 2.6, 1.9, 2.8}, 0,
                            [](double v) { return QString::number(v, 'f', 2) + " km"; });
        // toMap returns a copy, so the changed map has to be written back into the list. Index 4
        // is the 3.2 km day that touchDistanceDay hovers, and it is the one reading that gets a
        // weather line, which becomes the third line of the expected tooltip.
        QVariantMap weather = distances[4].toMap();
        weather["weatherLabel"] = QStringLiteral("55–72°F · wind 4 mph");
        distances[4] = weather;
        const QVariantMap texts{
            {"area", l10n.text(KelvixTrendTexts::areaChart)},
            {"bar", l10n.text(KelvixTrendTexts::barChart)},
            {"low", l10n.text(KelvixTrendTexts::lowBaseline)},
            {"weightTitle",
             hungarian ? QStringLiteral("Súly (kg)") : QStringLiteral("Weight (kg)")},
            {"weightButton",
             hungarian ? QStringLiteral("Súlyelőzmények") : QStringLiteral("Weight history")},
            {"distanceTitle",
             hungarian ? QStringLiteral("Távolság (km)") : QStringLiteral("Distance (km)")},
            {"activityButton", hungarian ? QStringLiteral("Aktivitásadatok megjelenítése")
                                         : QStringLiteral("Show activity data")},
            {"heartTitle", hungarian ? QStringLiteral("Szívritmus") : QStringLiteral("Heart rate")},
            {"totalLabel",
             hungarian ? QStringLiteral("Teljes távolság: ") : QStringLiteral("Total distance: ")},
        };
        showText(kGalleryChartsPage,
                 {{"texts", texts},
                  {"weights",
                   galleryReadings({3050, 3180, 3320, 3400, 3510, 3620, 3700, 3780, 3810}, 0,
                                   [](double v) { return QString::number(v, 'f', 0) + " g"; })},
                  {"distances", distances},
                  {"heartRates",
                   galleryReadings(
                       {118, 124, 131, 122, 127, 115, 120, 126, 133, 121, 119, 125, 128, 123}, 0,
                       [](double v) { return QString::number(v, 'f', 0) + " bpm"; })}});
        // The object name kelvixTrendPlot is looked up below each numbered chart rather than in
        // the whole page, because the three charts come from the same component and a page-wide
        // search could not tell their plots apart.
        for (int i = 0; i < 3; ++i) {
            auto* plot = item(QStringLiteral("galleryChart%1").arg(i))
                             ->findChild<KelvixTrendPlot*>(QStringLiteral("kelvixTrendPlot"));
            ASSERT_NE(plot, nullptr);
            // Done for all three plots, since the screenshot shows every card and not just the one
            // that is touched later.
            plot->finishAnimation();
        }
    }

    // The distance chart as bars with its fifth day touched.
    void touchDistanceDay() {
        QQuickItem* chart = item("galleryChart1");
        // Switches only the distance chart from area to bars. The animation is finished again
        // below because the call in showGallery came before this change, and the geometry is read
        // after that so the hover point belongs to the bars.
        chart->setProperty("isArea", false);
        auto* plot = chart->findChild<KelvixTrendPlot*>(QStringLiteral("kelvixTrendPlot"));
        plot->finishAnimation();
        const KelvixTrendGeometry frame = plot->geometry();
        // The index and the value must match the data from showGallery: the fifth distance is 3.2.
        // The centre of the bar leaves room for the rounding to whole pixels when the point is
        // mapped into the window.
        const QPointF spot = frame.bar(4, 3.2).center();
        // Qt drops a move to where the pointer already is: step off first.
        QTest::mouseMove(view.get(), QPoint(2, 2));
        // The bar's centre is in the plot's own coordinates, while the simulated mouse expects
        // window coordinates, hence mapToScene. The starting point (2, 2) lies in the page's 20
        // pixel margin, outside every card.
        QTest::mouseMove(view.get(), plot->mapToScene(spot).toPoint());
        // Hover events arrive through the event loop, so the index is polled every 10 ms while
        // qWait processes events. After five seconds the loop gives up, and the expectation below
        // it reports the failure instead of the test hanging.
        QElapsedTimer waited;
        waited.start();
        while (plot->touchedIndex() != 4 && waited.elapsed() < 5000) QTest::qWait(10);
        EXPECT_EQ(plot->touchedIndex(), 4);
    }

    // Searches only inside the distance chart. When the chart or its tooltip text is not found,
    // the result is an empty string, so the comparison in the test fails with a readable message
    // rather than a crash.
    QString distanceTooltip() const {
        QQuickItem* chart = item("galleryChart1");
        auto* tip = chart ? chart->findChild<QQuickItem*>(QStringLiteral("kelvixTrendTooltipText"))
                          : nullptr;
        return tip ? tip->property("text").toString() : QString();
    }

    QString shotName(const QString& name) const {
        const qreal ratio = view->devicePixelRatio();
        return name + (ratio > 1 ? QStringLiteral("@%1x").arg(ratio) : QString()) +
               QStringLiteral(".png");
    }
};

}  // namespace

// The grab comes after the touch and the tooltip check, so the picture is taken with the fifth day
// still touched. The image itself is only checked for not being null; the exact comparison is made
// on the tooltip text.
TEST_F(KelvixChartGallery, TrendChartsInEnglish) {
    const AppLocalizationsEn en;
    showGallery(en, false);
    touchDistanceDay();
    EXPECT_EQ(distanceTooltip(), QStringLiteral("Apr 13\n3.20 km\n55–72°F · wind 4 mph"));
    const QImage shot = grab(shotName("gallery_trend_charts_en"));
    EXPECT_FALSE(shot.isNull());
}

// Repeats the English run with Hungarian texts. The value labels and the weather line are built
// without l10n, so the expected tooltip is the same string in both tests.
TEST_F(KelvixChartGallery, TrendChartsInHungarian) {
    const AppLocalizationsHu hu;
    showGallery(hu, true);
    touchDistanceDay();
    // Chart dates read in US English in both languages.
    EXPECT_EQ(distanceTooltip(), QStringLiteral("Apr 13\n3.20 km\n55–72°F · wind 4 mph"));
    const QImage shot = grab(shotName("gallery_trend_charts_hu"));
    EXPECT_FALSE(shot.isNull());
}

namespace {

// The data screens' period switch and figure card, and the compact vitals
// lines of two cards side by side.
const QByteArray kGalleryWidgetsPage = R"(import QtQuick
import Quillo
Rectangle {
    id: page
    property var periods: []
    property var stats: []
    property var leftLines: []
    property var rightLines: []
    property string monthTitle
    readonly property var statA: page.stats[0]
    readonly property var statB: page.stats[1]
    readonly property var statC: page.stats[2]
    color: "#F7F7F9"
    Column {
        x: 20; y: 20
        width: 420
        spacing: 20
        KelvixPeriodSelector {
            width: parent.width
            labels: page.periods
            selected: 0
            accent: "#6FB1F0"
        }
        KelvixDataSummaryCard {
            width: parent.width
            accent: "#6FB1F0"
            header: Text {
                text: page.monthTitle
                color: "#1F2937"
                font.pixelSize: 15
                font.bold: true
            }
            KelvixDataSummaryStat { icon: page.statA.icon; label: page.statA.label; value: page.statA.value; accent: "#6FB1F0" }
            KelvixDataSummaryStat { icon: page.statB.icon; label: page.statB.label; value: page.statB.value; accent: "#6FB1F0" }
            KelvixDataSummaryStat { icon: page.statC.icon; label: page.statC.label; value: page.statC.value; accent: "#6FB1F0" }
        }
        Row {
            spacing: 4
            Rectangle {
                width: 208; height: 64; radius: 12; color: "white"; border.color: "#E5E7EB"
                KittenVitalsCompactColumn { x: 12; y: 12; width: parent.width - 24; lines: page.leftLines }
            }
            Rectangle {
                width: 208; height: 64; radius: 12; color: "white"; border.color: "#E5E7EB"
                KittenVitalsCompactColumn { x: 12; y: 12; width: parent.width - 24; lines: page.rightLines; alignEnd: true }
            }
        }
    }
})";

}  // namespace

// Runs both languages in one test, with a new view for each. The trace names the language in any
// failure message, which would otherwise not show which pass it came from.
TEST_F(KelvixChartGallery, DataWidgetsInBothLanguages) {
    for (const bool hungarian : {false, true}) {
        SCOPED_TRACE(hungarian ? "hu" : "en");
        const AppLocalizationsEn en;
        const AppLocalizationsHu hu;
        // The cast gives both branches a common base type; the two language classes alone would
        // not compile in one conditional expression. The result refers to one of the two locals
        // above, which live until the end of the pass.
        const AppLocalizations& l10n = hungarian ? static_cast<const AppLocalizations&>(hu) : en;
        // The two pets fill the two side-by-side cards with different cases: one has a heart rate
        // of 72 with a status, the other has a heart rate status but no number set, plus a
        // breathing rate of 31. The status strings differ in letter case as well.
        TractivePet calm;
        calm.supportsVitals = true;
        calm.heartRateBpm = 72;
        calm.heartRateStatus = QStringLiteral("NORMAL");
        TractivePet building;
        building.supportsVitals = true;
        building.heartRateStatus = QStringLiteral("CALCULATING_BASELINE");
        building.respiratoryRateRpm = 31;
        building.respiratoryRateStatus = QStringLiteral("elevated");
        // Assigning a new view destroys the previous one, so its settings have to be made again
        // here. The import path must be in place before showText loads the page, which imports
        // Quillo.
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        // The column is 420 wide with 20 on each side, which gives 460. The two compact cards of
        // 208 and their gap of 4 fill the same 420.
        view->resize(460, 330);
        // The keys are the ones the page reads from each entry. The page takes exactly stats[0] to
        // stats[2], so the list below needs three entries, and a fourth would not be drawn.
        auto stat = [](const char* icon, const QString& label, const QString& value) {
            return QVariantMap{{"icon", icon}, {"label", label}, {"value", value}};
        };
        showText(
            kGalleryWidgetsPage,
            {{"periods", hungarian ? QVariantList{"Ez a hónap", "Ez az év"}
                                   : QVariantList{"This month", "This year"}},
             {"monthTitle", hungarian ? QStringLiteral("2024. május") : QStringLiteral("May 2024")},
             {"stats",
              QVariantList{stat("vital_breath", hungarian ? "Összesen" : "Total", "42.3 km"),
                           stat("expand_less", hungarian ? "Átlag" : "Average", "1.4 km"),
                           stat("vital_heart", hungarian ? "Napok" : "Days", "30")}},
             {"leftLines", kittenVitalsCompactLineMaps(l10n, &calm)},
             {"rightLines", kittenVitalsCompactLineMaps(l10n, &building)}});
        settle(100);
        grab(shotName(hungarian ? "gallery_data_widgets_hu" : "gallery_data_widgets_en"));
        // The view goes at the end of the pass, after shotName and grab have used it.
        view.reset();
    }
}

namespace {

// The weight-versus-activity chart of five months with ages under the
// dates and a touched day's summary.
const QByteArray kGalleryComparisonPage = R"(import QtQuick
import Quillo
Rectangle {
    id: page
    property var series
    property var texts: ({})
    readonly property string weightAxis: page.texts.weightAxis
    readonly property string distanceAxis: page.texts.distanceAxis
    readonly property string weightLegend: page.texts.weightLegend
    readonly property string activityLegend: page.texts.activityLegend
    readonly property string ageFormat: page.texts.ageFormat
    color: "#F7F7F9"
    Rectangle {
        x: 20; y: 20
        width: 560; height: 420; radius: 16; color: "white"
        KelvixWeightActivityComparisonChart {
            objectName: "galleryComparison"
            x: 16; y: 16; width: parent.width - 32
            series: page.series
            birthDate: "2024-01-20"
            weightAxisTitle: page.weightAxis
            activityAxisTitle: page.distanceAxis
            weightLegend: page.weightLegend
            activityLegend: page.activityLegend
            ageFormat: page.ageFormat
        }
    }
})";

// Weekly weigh-ins of a growing kitten and most days' walks, December to May.
WeightActivityComparisonSeries galleryComparisonSeries() {
    // Computes the data from fixed formulas instead of random numbers, so each run plots the same
    // curve. The days run from 0 to 151, counted from 15 December.
    WeightActivityComparisonSeries series;
    series.start = QDate(2024, 12, 15);
    series.end = QDate(2025, 5, 15);
    const int days = int(series.start.daysTo(series.end));
    for (int d = 0; d <= days; d += 7) {
        // A steady gain of 9.5 g a day with a wave of 40 g on top. Day 63 gives about 2877.4,
        // stored as 2877 and labelled "2877 g"; value and label are both rounded so that they
        // agree.
        const double grams = 2300 + d * 9.5 + 40 * std::sin(d / 11.0);
        series.weightPoints << KelvixChartPoint{QDateTime(series.start.addDays(d), QTime(0, 0)),
                                                std::round(grams),
                                                QString::number(std::lround(grams)) + " g",
                                                {},
                                                {}};
    }
    // Weekly steps stop at day 147, four days short of the end, so a last weigh-in of 3750 g is
    // added to carry the line to the edge of the range. The check avoids a second point on the
    // same day if the range is changed to whole weeks.
    if (series.weightPoints.last().date.date() != series.end)
        series.weightPoints << KelvixChartPoint{
            QDateTime(series.end, QTime(0, 0)), 3750, "3750 g", {}, {}};
    for (int d = 1; d <= days; ++d) {
        // Leaves out every fifth day (4, 9, 14 and so on) to make gaps in the walks. Day 63 leaves
        // a remainder of 3, so the day touched in the test does have a walk.
        if (d % 5 == 4) continue;
        // Stays between 0.8 and 2.9 km: the sine part adds 0 to 1.8 and the remainder part at most
        // 0.3. Day 63 comes out at about 0.91 km.
        const double km = 0.8 + 0.9 * (1 + std::sin(d / 6.0)) + (d % 3) * 0.15;
        series.activityPoints << KelvixChartPoint{
            QDateTime(series.start.addDays(d), QTime(0, 0)),
            km,
            QString::number(km, 'f', 2) + " km",
            {},
            QString::fromUtf8("48–61°F · wind 6 mph · gust 14 mph")};
    }
    return series;
}

}  // namespace

// Shows the same series in each language and touches the same weigh-in, so the two pictures differ
// by their texts alone. The axis titles, legends and age format all come from l10n.
TEST_F(KelvixChartGallery, ComparisonChartInBothLanguages) {
    for (const bool hungarian : {false, true}) {
        SCOPED_TRACE(hungarian ? "hu" : "en");
        const AppLocalizationsEn en;
        const AppLocalizationsHu hu;
        const AppLocalizations& l10n = hungarian ? static_cast<const AppLocalizations&>(hu) : en;
        namespace C = KelvixComparisonTexts;
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(Qt::white);
        // The card's 560 by 420 plus a margin of 20 on every side.
        view->resize(600, 460);
        const WeightActivityComparisonSeries series = galleryComparisonSeries();
        showText(kGalleryComparisonPage,
                 {{"series", QVariant::fromValue(series)},
                  {"texts", QVariantMap{{"weightAxis", l10n.text(C::weightAxis)},
                                        {"distanceAxis", l10n.text(C::distanceAxis)},
                                        {"weightLegend", l10n.text(C::weightLegend)},
                                        {"activityLegend", l10n.text(C::activityLegend)},
                                        {"ageFormat", l10n.text(C::ageOld)}}}});
        auto* plot = item("galleryComparison")
                         ->findChild<KelvixComparisonPlot*>(QStringLiteral("kelvixComparisonPlot"));
        ASSERT_NE(plot, nullptr);
        plot->finishAnimation();
        // The pointer on the tenth weigh-in (day 63): its walk, weight and age.
        QTest::mouseMove(view.get(), QPoint(2, 2));
        // weightSpot counts from zero, so 9 is the tenth weekly weigh-in, on day 9 × 7 = 63. The
        // spot is asked for after finishAnimation and mapped from the plot to the window.
        QTest::mouseMove(view.get(), plot->mapToScene(plot->weightSpot(9)).toPoint());
        QElapsedTimer waited;
        waited.start();
        while (plot->touchedDay() < 0 && waited.elapsed() < 5000) QTest::qWait(10);
        // The wait ends as soon as any day is touched, so this line decides whether it was the
        // right one. Days count from the series start: 63 days after 15 December is 16 February,
        // the date expected below.
        EXPECT_EQ(plot->touchedDay(), 63);
        settle(50);
        EXPECT_EQ(plot->summaryDate(), "Feb 16");
        // Only checks that an age is there, because its wording depends on the language. It needs
        // the birthDate set in the page.
        EXPECT_FALSE(plot->summaryAge().isEmpty());
        grab(shotName(hungarian ? "gallery_comparison_chart_hu" : "gallery_comparison_chart_en"));
        view.reset();
    }
}
