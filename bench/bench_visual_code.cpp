// What a user waits for around the pairing code: drawing the vault PNG, and
// reading the code from a phone photo or a screenshot, each on one core.

#include "../tests/visual_code/code_pictures.h"
#include "e2e/visual_code/visual_code_decoder.h"
#include "e2e/visual_code/visual_code_raster.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace code_pictures;

namespace {

// A 4000 x 3000 photo of a phone screen showing the code at a slight slant.
const QByteArray& phonePhoto() {
    static const QByteArray jpeg = [] {
        QImage photo = backdrop(4000, 3000, 5);
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(236, 236, 232));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF(
            {QPointF(1160, 640), QPointF(2880, 700), QPointF(2830, 2390), QPointF(1190, 2330)}));
        p.end();
        paintWarped(photo, codeImage(blobFromSeed(9)),
                    QPolygonF({QPointF(1260, 740), QPointF(2780, 790), QPointF(2730, 2290),
                               QPointF(1290, 2230)}));
        return encode(photo, "JPG", 85);
    }();
    return jpeg;
}

const QByteArray& unrelatedPhoto() {
    static const QByteArray jpeg = encode(backdrop(4000, 3000, 6), "JPG", 85);
    return jpeg;
}

void BM_RasterPng1024(benchmark::State& state) {
    const QByteArray blob = blobFromSeed(1);
    for (auto _ : state) benchmark::DoNotOptimize(visualCodeRasterInWorker({blob, 1024}));
}
BENCHMARK(BM_RasterPng1024)->Unit(benchmark::kMillisecond);

void BM_DecodeVaultPng(benchmark::State& state) {
    const QByteArray png = codePng(blobFromSeed(2));
    const VisualCodeDecoder decoder;
    for (auto _ : state) {
        const auto bytes = decoder.decode(png);
        if (!bytes) state.SkipWithError("not decoded");
    }
}
BENCHMARK(BM_DecodeVaultPng)->Unit(benchmark::kMillisecond);

void BM_DecodePhoto4000x3000(benchmark::State& state) {
    const QByteArray& jpeg = phonePhoto();
    const VisualCodeDecoder decoder;
    for (auto _ : state) {
        const auto bytes = decoder.decode(jpeg);
        if (!bytes) state.SkipWithError("not decoded");
    }
}
BENCHMARK(BM_DecodePhoto4000x3000)->Unit(benchmark::kMillisecond);

void BM_DecodeUnrelatedPhoto4000x3000(benchmark::State& state) {
    const QByteArray& jpeg = unrelatedPhoto();
    const VisualCodeDecoder decoder;
    for (auto _ : state) benchmark::DoNotOptimize(decoder.decode(jpeg));
}
BENCHMARK(BM_DecodeUnrelatedPhoto4000x3000)->Unit(benchmark::kMillisecond);

void BM_ReadJpeg4000x3000(benchmark::State& state) {
    const QByteArray& jpeg = phonePhoto();
    for (auto _ : state) benchmark::DoNotOptimize(QImage::fromData(jpeg, "JPG"));
}
BENCHMARK(BM_ReadJpeg4000x3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
