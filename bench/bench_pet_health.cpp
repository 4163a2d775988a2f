// The pet-health views while they animate or tick:
// - the health list with eight kittens side by side, every photo circle
//   glowing: frame times and the process's CPU use over three seconds;
// - the home's weight-change row on its own layer under a home of other
//   cards, while its two vitals age labels tick: frames drawn per tick,
//   the tick frame's time and the share of the window's pixels that change.

#include "core/net/api_client.h"
#include "l10n/app_localizations.h"
#include "models/kelvix_models.h"
#include "screens/pet_health/kitten_health_cards.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "bench_support.h"

namespace {

// Builds two QML pages from strings, shows each in a QQuickView and observes it through
// frameSwapped while waitUntil runs the event loop. The first page is left alone, and the gaps
// between its frames and the process's CPU time are taken over a fixed stretch. The second gets
// one property change per pass, and the window is grabbed before and after to count differing
// pixels. The pages settle before measuring starts, and the results are in the counters, as the
// benchmark times consist largely of fixed waits.
KelvixKitten benchKitten(int i) {
    KelvixKitten k;
    k.id = QStringLiteral("k-%1").arg(i);
    k.name = QStringLiteral("Kitten %1").arg(i);
    k.sex = i % 2 ? QStringLiteral("MALE") : QStringLiteral("FEMALE");
    k.birthDate = QStringLiteral("2023-04-12");
    // The two weights differ by 100 - 2i, so the cards do not all show the same change: kitten 0
    // goes from 4000 to 4100, kitten 7 from 4007 to 4093.
    k.weightRecords = {{"a", "2026-11-01", 4000 + i}, {"b", "2026-12-01", 4100 - i}};
    KelvixVaccination v;
    v.id = QStringLiteral("v");
    v.vaccineName = QStringLiteral("Rabies");
    v.validUntil = QStringLiteral("2026-12-30");
    k.vaccinations = {v};
    KelvixHealthSummary s;
    s.reportPeriodStart = QStringLiteral("2026-12-07");
    s.reportPeriodEnd = QStringLiteral("2026-12-13");
    s.en = QStringLiteral("A calm week.\nWalked a little more.");
    k.healthSummary = s;
    return k;
}

// On POSIX systems this adds up the CPU time of all the process's threads, so over a stretch of
// wall time it can grow faster than the clock.
double cpuSeconds() {
    return double(std::clock()) / CLOCKS_PER_SEC;
}

void BM_HealthListEightCardsGlowing(benchmark::State& state) {
    const AppLocalizationsEn l10n;
    const ApiClient api(QStringLiteral("http://127.0.0.1:9"));
    // A fixed time that fits the fixed dates of benchKitten: the report ended the day before and
    // the vaccination runs out 16 days later. With the real date, the cards would change with the
    // day of the run.
    const QDateTime now(QDate(2026, 12, 14), QTime(12, 0));
    KittenHealthCardsModel cards;
    QList<QVariantMap> maps;
    // The count is repeated in the page's width formula. In a window 1400 wide the row has 1368;
    // less seven gaps of 14 that leaves 1270, or 158.75 for each of eight cards.
    for (int i = 0; i < 8; ++i)
        maps << kittenHealthCardMap(l10n, api, benchKitten(i), nullptr, now);
    cards.setCards(maps);

    QQuickView view;
    // Lets "import Quillo" find the module in the program's resources.
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1400, 700);
    QQmlComponent component(view.engine());
    component.setData(R"(import QtQuick
import Quillo
Rectangle {
    id: page
    required property KittenHealthCardsModel cards
    color: "#FBFAFF"
    Row {
        id: row
        x: 16; y: 12
        width: page.width - 32
        spacing: 14
        Repeater {
            model: page.cards
            KittenHealthCard {
                width: (row.width - 7 * 14) / 8
                viewportTop: 0
                viewportHeight: page.height
            }
        }
    }
})",
                      QUrl(QStringLiteral("qrc:/bench/List.qml")));
    // The page holds only a pointer to cards, which is declared earlier and so outlives it. A
    // failed creation yields null, and the component then holds the error text.
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"cards", QVariant::fromValue(&cards)}})));
    if (!page) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    // This sets the visual parent only; the unique_ptr still owns the page and deletes it before
    // the view goes.
    page->setParentItem(view.contentItem());
    // The resize mode applies to a root object loaded by the view itself. This page is added by
    // hand, so it needs its size set.
    page->setSize(view.size());
    view.show();
    // The entrances are over.
    waitUntil([] { return false; }, 1500);

    std::vector<double> frameMs;
    QElapsedTimer sinceLast;
    // Records the gap between neighbouring frames: the first one only starts the clock, so 181
    // frames give 180 values.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (sinceLast.isValid()) frameMs.push_back(double(sinceLast.nsecsElapsed()) / 1e6);
        sinceLast.restart();
    });
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        QElapsedTimer clock;
        clock.start();
        waitUntil([] { return false; }, 3000);
        cpu += cpuSeconds() - cpuBefore;
        wall += double(clock.nsecsElapsed()) / 1e9;
    }
    reportFrameTimes(state, frameMs);
    // 0.45 s of CPU time in 3 s gives 15. Work on several cores at once can take it above 100.
    state.counters["cpu_percent"] = wall > 0 ? 100 * cpu / wall : 0;
}
BENCHMARK(BM_HealthListEightCardsGlowing)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_HomeWeightRowAgeTick(benchmark::State& state) {
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(520, 760);
    QQmlComponent component(view.engine());
    // Both chips bind ageText to home.age, so one write changes both labels. Six cards and the
    // row, each 90 high with gaps of 8, take 678 of the 760 pixels, so everything lies inside the
    // grabbed image.
    component.setData(R"(import QtQuick
import Quillo
Rectangle {
    id: home
    property string age: "Age: 25m"
    color: "#FBFAFF"
    Column {
        width: home.width
        spacing: 8
        Repeater {
            model: 6
            Rectangle {
                required property int index
                x: 16; width: home.width - 32; height: 90; radius: 20
                color: "white"; border.color: "#EDEAF6"
                Text { anchors.centerIn: parent; text: "Card " + parent.index; font.pixelSize: 18 }
            }
        }
        Item {
            width: home.width
            height: 90
            layer.enabled: true
            Row {
                x: 16
                spacing: 4
                KittenWeightDiffChip {
                    width: (home.width - 36) / 2
                    chip: ({ name: "Bogyó", diffText: "+50 g", diffColor: "#059669", photoUrl: "",
                             initial: "B", pastel: "#FDEAF2", vitalsLines: [], ageShown: true,
                             ageText: home.age })
                }
                KittenWeightDiffChip {
                    width: (home.width - 36) / 2
                    mirrored: true
                    chip: ({ name: "Mici", diffText: "-20 g", diffColor: "#DC2626", photoUrl: "",
                             initial: "M", pastel: "#EDE9FF", vitalsLines: [], ageShown: true,
                             ageText: home.age })
                }
            }
        }
    }
})",
                      QUrl(QStringLiteral("qrc:/bench/Home.qml")));
    std::unique_ptr<QQuickItem> home(qobject_cast<QQuickItem*>(component.create()));
    if (!home) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    home->setParentItem(view.contentItem());
    home->setSize(view.size());
    view.show();
    waitUntil([] { return false; }, 500);

    int frames = 0;
    QElapsedTimer frameClock;
    std::vector<double> tickFrameMs;
    // The clock is made invalid after the first frame of a tick, so only that frame is timed;
    // later ones are just counted.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        ++frames;
        if (frameClock.isValid()) tickFrameMs.push_back(double(frameClock.nsecsElapsed()) / 1e6);
        frameClock.invalidate();
    });
    // Idle between ticks: nothing is drawn.
    frames = 0;
    waitUntil([] { return false; }, 500);
    // Anything above 0 here means that the page redraws without a tick, and such frames would also
    // be mixed into the figures per tick.
    const int idleFrames = frames;

    double changedShare = 0;
    int ticks = 0;
    int tickFrames = 0;
    for (auto _ : state) {
        // Grabbed before the count is reset, so a frame the grab itself may cause is not put down
        // to the tick.
        const QImage before = view.grabWindow();
        frames = 0;
        // Started before the property is written, so the time includes updating the bindings as
        // well as drawing.
        frameClock.start();
        // The page starts at 25m and the ten passes write 26m to 35m. The text must be new each
        // time: an equal value would change nothing, and the wait for a frame would run its full 2
        // s.
        home->setProperty("age", QStringLiteral("Age: %1m").arg(26 + ticks));
        waitUntil([&] { return frames > 0; }, 2000);
        // Keeps counting for another 100 ms, so that a tick causing more than one frame shows up
        // in frames_per_tick.
        waitUntil([] { return false; }, 100);
        tickFrames += frames;
        const QImage after = view.grabWindow();
        qint64 changed = 0;
        // Both grabs must have the same size, which holds as the window is not resized in between.
        // Any difference in colour counts as one whole pixel: at a pixel ratio of 1 the image has
        // 395,200 pixels, so 3,952 changed ones are 1 percent.
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                changed += before.pixel(x, y) != after.pixel(x, y);
        changedShare += double(changed) / double(after.width() * after.height());
        ++ticks;
    }
    state.counters["idle_frames_in_500ms"] = idleFrames;
    state.counters["frames_per_tick"] = ticks ? double(tickFrames) / ticks : 0;
    state.counters["tick_frame_median_ms"] = percentile(tickFrameMs, 0.5);
    // changedShare is a sum of fractions, so dividing by the ticks gives the mean share; the test
    // for 0 avoids dividing by it when no pass ran.
    state.counters["changed_pixels_percent"] = ticks ? 100 * changedShare / ticks : 0;
}
BENCHMARK(BM_HomeWeightRowAgeTick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen is only the default: a platform already set in the environment is kept, so the
    // same program can be measured on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
