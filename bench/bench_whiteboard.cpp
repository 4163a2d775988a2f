// The shared board while others draw: a board of 5,000 committed strokes,
// painted once per live-stroke arrival (every 30 ms in use) as the canvas
// does it, with and without an eraser among the strokes and with a live
// eraser in progress; beside it the full repaint the canvas's cached raster
// spares, and the memory the board takes.

#include "bench_support.h"
#include "widgets/whiteboard/board_canvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>

namespace {

const QSizeF kFrame(540, 1168);  // a 390 x 844 reference fitted in a tall panel

QList<BoardStroke> board(int count, bool withEraser) {
    QRandomGenerator rng(11);
    QList<BoardStroke> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        BoardStroke s;
        s.id = QStringLiteral("ws-%1").arg(i);
        s.userId = QStringLiteral("u-%1").arg(i % 3);
        const double x = rng.generateDouble(), y = rng.generateDouble();
        for (int p = 0; p < 24; ++p)
            s.points.append({x + 0.002 * p * std::cos(p * 0.3), y + 0.002 * p * std::sin(p * 0.3)});
        s.color = QColor::fromRgb(rng.generate() | 0xFF000000);
        s.width = 2 + rng.bounded(10);
        if (withEraser && i == count - 1) s.tool = BoardTool::eraser;
        out.append(s);
    }
    return out;
}

// One frame per live arrival: the live stroke grows by two points and the
// canvas paints into the window's buffer.
void paintFrames(benchmark::State& state, bool eraserStroke, BoardTool liveTool) {
    BoardCanvas canvas;
    canvas.setSize(kFrame);
    canvas.setStrokes(board(5000, eraserStroke));
    QImage target(kFrame.toSize(), QImage::Format_ARGB32_Premultiplied);
    LiveBoardStroke live;
    live.color = QColor(0x21, 0x96, 0xF3);
    live.width = 8;
    live.tool = liveTool;
    int step = 0;
    for (auto _ : state) {
        live.points.append({0.1 + 0.001 * (step % 400), 0.5});
        live.points.append({0.1 + 0.001 * (step % 400), 0.51});
        if (live.points.size() > 400) live.points.remove(0, 200);
        ++step;
        canvas.setLiveStrokes({{QStringLiteral("u-bence"), live}});
        target.fill(Qt::transparent);
        QPainter painter(&target);
        canvas.paint(&painter);
    }
    state.counters["raster_builds"] = canvas.rasterBuilds();
    state.counters["rss_mb"] = residentMb();
    state.counters["live_every_ms"] = 30;
}

void BM_Board5000LiveFrame(benchmark::State& state) {
    paintFrames(state, false, BoardTool::pen);
}
BENCHMARK(BM_Board5000LiveFrame)->Unit(benchmark::kMillisecond);

void BM_Board5000WithEraserLiveFrame(benchmark::State& state) {
    paintFrames(state, true, BoardTool::pen);
}
BENCHMARK(BM_Board5000WithEraserLiveFrame)->Unit(benchmark::kMillisecond);

void BM_Board5000LiveEraserFrame(benchmark::State& state) {
    paintFrames(state, true, BoardTool::eraser);
}
BENCHMARK(BM_Board5000LiveEraserFrame)->Unit(benchmark::kMillisecond);

// What every frame would cost without the cached raster.
void BM_Board5000FullRepaint(benchmark::State& state) {
    const QList<BoardStroke> strokes = board(5000, state.range(0) != 0);
    for (auto _ : state) {
        QImage layer = BoardPainter::strokeLayer(strokes, {}, {}, kFrame, 1.0);
        benchmark::DoNotOptimize(layer.constBits());
    }
}
BENCHMARK(BM_Board5000FullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Board5000Memory(benchmark::State& state) {
    const double before = privateMb();
    for (auto _ : state) {
        BoardCanvas canvas;
        canvas.setSize(kFrame);
        canvas.setStrokes(board(5000, true));
        QImage target(kFrame.toSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        canvas.paint(&painter);
        state.counters["private_mb_added"] = privateMb() - before;
    }
}
BENCHMARK(BM_Board5000Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
