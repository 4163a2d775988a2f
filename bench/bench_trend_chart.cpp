// The pet-health trend chart with a year of daily readings (365 points):
// - one paint of the plot into an image, in area and in bar mode;
// - the frame times in a window while the pointer sweeps across the plot
//   from the first to the last reading, touching each in turn (the tooltip
//   follows), in both modes.
// Run under `xvfb-run -a` for a real window (offscreen otherwise).

#include "core/pet_health/kelvix_trend_chart_rules.h"
#include "widgets/pet_health/kelvix_trend_plot.h"

#include <QElapsedTimer>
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

constexpr int kTrendYear = 365;

// Noon readings from 1 January to 31 December 2025, the same on every run.
QList<KelvixChartPoint> trendYear() {
    QList<KelvixChartPoint> points;
    const QDate first(2025, 1, 1);
    for (int i = 0; i < kTrendYear; ++i) {
        KelvixChartPoint p;
        p.date = QDateTime(first.addDays(i), QTime(12, 0));
        // A slow wave of about 57 days plus a weekly step of 0 to 0.6 keeps values between 0.5 and
        // 4.1. For i = 3 it gives 2.0 + 0.49 + 0.3, about 2.79.
        p.value = 2.0 + 1.5 * std::sin(i / 9.0) + (i % 7) * 0.1;
        p.valueLabel = QString::number(p.value, 'f', 2) + QStringLiteral(" km");
        p.dayLabel = p.date.date().toString(Qt::ISODate);
        points << p;
    }
    return points;
}

void BM_TrendPaintYear(benchmark::State& state) {
    // Arg(1) is area mode and Arg(0) bar mode, here and in the pointer sweep.
    const bool area = state.range(0) == 1;
    KelvixTrendPlot plot;
    plot.setSize(QSizeF(720, 220));
    plot.setArea(area);
    plot.setAxisUnit(KelvixTrendPlot::Kilometers);
    plot.setChartPoints(trendYear());
    // Ends the animation started by new points, so the rounds paint the settled plot and not a
    // stage on the way to it.
    plot.finishAnimation();
    QImage image(720, 220, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clearing the image keeps translucent or smoothed edges from building up over earlier
        // rounds; the fill is part of the measured time.
        image.fill(Qt::white);
        QPainter painter(&image);
        plot.paint(&painter);
    }
    state.SetLabel(area ? "area" : "bar");
}
BENCHMARK(BM_TrendPaintYear)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The qml delimiter is needed because the text "Distance (km)" contains a parenthesis followed by
// a quote, which would end a plain raw string.
const QByteArray kTrendBenchPage = R"qml(import QtQuick
import Quillo
Rectangle {
    color: "white"
    KelvixTrendChart {
        objectName: "chart"
        x: 16; y: 16; width: parent.width - 32
        axisTitle: "Distance (km)"
        areaLabel: "Area chart"
        barLabel: "Bar chart"
        dataButtonLabel: "Show activity data"
        axisUnit: KelvixTrendPlot.Kilometers
    }
})qml";

void BM_TrendPointerSweepYear(benchmark::State& state) {
    const bool area = state.range(0) == 1;
    QQuickView view;
    // Lets the engine find the Quillo module the page imports among the program's built-in
    // resources.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(760, 420);
    QQmlComponent component(view.engine());
    component.setData(kTrendBenchPage, QUrl(QStringLiteral("qrc:/bench/TrendPage.qml")));
    auto* page = qobject_cast<QQuickItem*>(component.create());
    // A page that fails to load yields null; the benchmark is then skipped with the QML error
    // before anything uses the page.
    if (!page) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    page->setParentItem(view.contentItem());
    page->setSize(QSizeF(760, 420));
    auto* chart = page->findChild<QQuickItem*>(QStringLiteral("chart"));
    auto* plot = chart->findChild<KelvixTrendPlot*>(QStringLiteral("kelvixTrendPlot"));
    chart->setProperty("isArea", area);
    plot->setChartPoints(trendYear());
    plot->finishAnimation();

    // Each pointer step's frame: from the move to the frame that shows it.
    QElapsedTimer clock;
    std::vector<double> frameMs;
    bool swapped = false;
    // Connected before show(), so the first frame cannot be missed.
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    view.show();
    waitUntil([&] { return view.isExposed(); });
    // Waits for a first frame, so that drawing the window initially is not charged to the first
    // pointer step.
    waitUntil([&] { return swapped; }, 2000);

    // Taken once the window is exposed and has its size; the sweep uses this one copy for all its
    // positions.
    const KelvixTrendGeometry frame = plot->geometry();
    for (auto _ : state) {
        // Steps of two touch the indices 0, 2, ... 364, which is 183 positions including the first
        // and last reading.
        for (int i = 0; i < kTrendYear; i += 2) {
            const QPointF scene = plot->mapToScene(QPointF(frame.x(i), frame.plot().center().y()));
            // A move with no button held is a hover, delivered through the window as real pointer
            // input would be.
            QMouseEvent move(QEvent::MouseMove, scene, scene, view.mapToGlobal(scene), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            // Cleared before the event is sent, so a frame from the previous step cannot end this
            // one's wait.
            swapped = false;
            clock.restart();
            QCoreApplication::sendEvent(&view, &move);
            // A step that brings no frame within 100 ms adds no sample, so the "frames" counter
            // can be below 183.
            if (waitUntil([&] { return swapped; }, 100, 0))
                frameMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    state.SetLabel(area ? "area" : "bar");
    reportFrameTimes(state, frameMs);
}
// One iteration is a whole sweep; the time per frame is in the counters.
BENCHMARK(BM_TrendPointerSweepYear)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Without a DISPLAY, offscreen replaces even a platform the caller has set; it must happen
    // before the application object is constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
