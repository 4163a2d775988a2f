// The weight-versus-activity chart over five months (152 days: a walk every
// day, a weigh-in every week), as the detail section shows it:
// - one paint of the plot into an image, with and without the age line;
// - building the series and the table rows from a kitten's records;
// - the frame times in a window while the pointer sweeps across the plot
//   from the first to the last day, each day's summary following.
// Run under `xvfb-run -a` for a real window (offscreen otherwise).

#include "core/pet_health/kelvix_weight_activity_comparison.h"
#include "widgets/pet_health/kelvix_comparison_plot.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtMath>

#include <benchmark/benchmark.h>

#include "bench_support.h"

namespace {

// Every record counts back from this fixed date and "now" is 20:00 on it, so the data is the same
// whatever day the benchmark runs. The oldest walk, 152 days back, falls on 2024-12-14.
const QDate kCompareBenchEnd(2025, 5, 15);

// Newest first, at d = 0, 7, ... 147, which makes 22 records. The weight starts at 3800 for d = 0
// and shrinks going back in time, with a small wave on top: d = 147 gives 3800 - 882 - 17.6, cut
// to 2900 by the cast.
QList<KelvixWeightRecord> compareBenchWeighIns() {
    QList<KelvixWeightRecord> weighIns;
    for (int d = 0; d <= 152; d += 7) {
        const QDate day = kCompareBenchEnd.addDays(-d);
        weighIns << KelvixWeightRecord{QStringLiteral("w%1").arg(d), day.toString(Qt::ISODate),
                                       qint64(3800 - d * 6 + 30 * std::sin(d / 9.0))};
    }
    return weighIns;
}

QList<KelvixDailyActivity> compareBenchActivities() {
    QList<KelvixDailyActivity> activities;
    // Both ends count, so this makes 153 records, one a day without gaps, newest first like the
    // weigh-ins.
    for (int d = 0; d <= 152; ++d) {
        KelvixDailyActivity a;
        a.id = QStringLiteral("a%1").arg(d);
        a.activityDate = kCompareBenchEnd.addDays(-d).toString(Qt::ISODate);
        // The sine keeps the distance between 900 and 2300, and d = 0 gives 1600. The highs run
        // from 60 to 68 and the lows from 45 to 50, so a low never passes its high.
        a.distanceMeters = 900 + 700 * (1 + std::sin(d / 5.0));
        a.tempHighF = 60 + d % 9;
        a.tempLowF = 45 + d % 6;
        a.windMaxMph = 4 + d % 5;
        activities << a;
    }
    return activities;
}

WeightActivityComparisonSeries compareBenchSeries() {
    const AppLocalizationsEn en;
    return *buildWeightActivityComparisonSeries(
        compareBenchActivities(), en, 5, std::nullopt, compareBenchWeighIns(),
        QDateTime(kCompareBenchEnd, QTime(20, 0)), QTimeZone::systemTimeZone());
}

// The records are made before the loop, so only the building of the series and of the rows is
// timed. Unlike compareBenchSeries(), this passes 1.2 instead of std::nullopt as the fourth
// argument.
void BM_ComparisonBuild(benchmark::State& state) {
    const AppLocalizationsEn en;
    const auto activities = compareBenchActivities();
    const auto weighIns = compareBenchWeighIns();
    const QDateTime now(kCompareBenchEnd, QTime(20, 0));
    for (auto _ : state) {
        auto series = buildWeightActivityComparisonSeries(activities, en, 5, 1.2, weighIns, now,
                                                          QTimeZone::systemTimeZone());
        auto rows = buildWeightActivityDataRows(activities, 5, weighIns);
        // Nothing reads the results, so without these calls the compiler could drop work that the
        // benchmark is meant to time.
        benchmark::DoNotOptimize(series);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ComparisonBuild)->Unit(benchmark::kMicrosecond);

// The argument 1 sets a birth date and 0 leaves it out; everything else is equal, so the
// difference between the two runs is the cost of the ages. The plot is painted directly, without a
// window or scene graph.
void BM_ComparisonPaintFiveMonths(benchmark::State& state) {
    const bool ages = state.range(0) == 1;
    KelvixComparisonPlot plot;
    plot.setSize(QSizeF(528, 232));
    plot.setWeightAxisTitle(QStringLiteral("Weight (kg)"));
    plot.setActivityAxisTitle(QStringLiteral("Distance (km)"));
    if (ages) plot.setBirthDate(QDate(2024, 6, 1));
    plot.setComparisonSeries(compareBenchSeries());
    plot.finishAnimation();
    // As large as the plot, and as wide as the chart in the pointer sweep's page (560 - 32 = 528).
    // Premultiplied ARGB is a format that Qt's raster painter handles fast.
    QImage image(528, 232, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Wipes the last paint, so that translucent edges don't build up over the iterations. The
        // fill is part of the measured time.
        image.fill(Qt::white);
        QPainter painter(&image);
        plot.paint(&painter);
    }
    state.SetLabel(ages ? "with ages" : "dates only");
}
BENCHMARK(BM_ComparisonPaintFiveMonths)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The series comes in from C++ as an initial property of the page and reaches the chart through a
// binding. The birth date is the one the paint benchmark uses.
const QByteArray kCompareBenchPage = R"qml(import QtQuick
import Quillo
Rectangle {
    id: page
    property var series
    color: "white"
    KelvixWeightActivityComparisonChart {
        objectName: "chart"
        x: 16; y: 16; width: parent.width - 32
        series: page.series
        birthDate: "2024-06-01"
        weightAxisTitle: "Weight (kg)"
        activityAxisTitle: "Distance (km)"
        weightLegend: "Weight"
        activityLegend: "Activity"
        ageFormat: "%1 old"
    }
})qml";

void BM_ComparisonPointerSweep(benchmark::State& state) {
    QQuickView view;
    // Has to be set before the component is compiled, or its "import Quillo" would not be found on
    // this path.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(560, 420);
    QQmlComponent component(view.engine());
    component.setData(kCompareBenchPage, QUrl(QStringLiteral("qrc:/bench/ComparisonPage.qml")));
    auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"series", QVariant::fromValue(compareBenchSeries())}}));
    if (!page) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    // An item made from a component has no place in a scene until it gets a parent item. It is not
    // the view's root object either, so the resize mode doesn't size it and the next line must.
    page->setParentItem(view.contentItem());
    page->setSize(QSizeF(560, 420));
    auto* plot = page->findChild<KelvixComparisonPlot*>(QStringLiteral("kelvixComparisonPlot"));
    plot->finishAnimation();

    // Each pointer step's frame: from the move to the frame that shows it.
    QElapsedTimer clock;
    std::vector<double> frameMs;
    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    view.show();
    waitUntil([&] { return view.isExposed(); });
    // Waits for the window's first frame, so that it isn't taken for the answer to the first
    // pointer step.
    waitUntil([&] { return swapped; }, 2000);

    const KelvixComparisonGeometry frame = plot->geometry();
    const int days = int(plot->scale().maxX);
    for (auto _ : state) {
        for (int d = 0; d <= days; ++d) {
            // The x position is in the plot's own coordinates and the window expects scene
            // coordinates. The height stays at the middle of the plot area, so only the day
            // changes from step to step.
            const QPointF scene = plot->mapToScene(QPointF(frame.x(d), frame.plot().center().y()));
            QMouseEvent move(QEvent::MouseMove, scene, scene, view.mapToGlobal(scene), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            // Cleared before the event goes out; otherwise the frame of the step before would end
            // the wait at once.
            swapped = false;
            clock.restart();
            QCoreApplication::sendEvent(&view, &move);
            // A step adds a sample only when a frame follows before the wait runs out, so frameMs
            // can hold fewer entries than there were steps. sendEvent() returns after delivery, so
            // handling the move counts too.
            if (waitUntil([&] { return swapped; }, 100, 0))
                frameMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    reportFrameTimes(state, frameMs);
}
// One iteration is a whole sweep; the time per frame comes from the samples collected inside it.
BENCHMARK(BM_ComparisonPointerSweep)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is built, so this must come first.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
