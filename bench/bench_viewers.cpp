// The document viewer where users feel it: a 100-page PDF's first page for
// the chat card, and the memory the viewer holds after paging through all of
// it at window size (each page drawn as it comes into view, then let go).
#include "platform/process_stats.h"
#include "services/media/pdf_render.h"

#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString hundredPages(const QTemporaryDir& dir) {
    const QString path = dir.filePath("long.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < 100; ++i) {
        if (i > 0) writer.newPage();
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        for (int line = 0; line < 40; ++line)
            painter.drawText(300, 300 + line * 220,
                             QStringLiteral("Page %1, line %2: the household's trip notes")
                                 .arg(i + 1)
                                 .arg(line + 1));
        painter.fillRect(300, 9500, 4000, 1200, QColor::fromHsv((i * 37) % 360, 120, 230));
    }
    painter.end();
    return path;
}

void BM_PdfFirstPageForTheCard(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = hundredPages(dir);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray png = renderPdfFirstPagePng(path, QSize(296, 419));
        bytes = png.size();
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["pngKB"] = double(bytes) / 1024;
}
BENCHMARK(BM_PdfFirstPageForTheCard)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PdfViewerMemoryAfterPagingThroughAll(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = hundredPages(dir);
    const auto before = processResidentBytes().value_or(0);
    std::int64_t after = 0;
    for (auto _ : state) {
        std::shared_ptr<QPdfDocument> document = openPdfDocument(path);
        // The view holds the page in view and the one coming in.
        QImage shown, next;
        for (int i = 0; i < document->pageCount(); ++i) {
            next = renderPdfPage(document, i, QSize(1120, 720));
            std::swap(shown, next);
        }
        after = processResidentBytes().value_or(0);
        benchmark::DoNotOptimize(shown.constBits());
    }
    state.counters["residentGrowthMB"] = double(after - before) / (1024 * 1024);
    state.counters["residentMB"] = double(after) / (1024 * 1024);
}
BENCHMARK(BM_PdfViewerMemoryAfterPagingThroughAll)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
