// What a user waits for around the pairing code: drawing the vault PNG, and
// reading the code from a phone photo or a screenshot, each on one core.

#include "../tests/e2e/code_pictures.h"
#include "e2e/visual_code/visual_code_decoder.h"
#include "e2e/visual_code/visual_code_raster.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace code_pictures;

namespace {

// A 4000 x 3000 photo of a phone screen showing the code at a slight slant.
const QByteArray& phonePhoto() {
    static const QByteArray jpeg = encode(phonePhotoOf(codeImage(blobFromSeed(9))), "JPG", 85);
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

// The code alone drawn at a given side, as a small screenshot or a thumbnail
// gives it; below about 140 px the dots run together and the read fails, which
// must cost no more than a read that succeeds.
void BM_DecodeCodeAtSide(benchmark::State& state) {
    const int side = int(state.range(0));
    const QByteArray png = codePng(blobFromSeed(2), side);
    const VisualCodeDecoder decoder;
    bool read = false;
    for (auto _ : state) read = decoder.decode(png).has_value();
    state.SetLabel(read ? "read" : "not read");
}
BENCHMARK(BM_DecodeCodeAtSide)
    ->Arg(120)
    ->Arg(160)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond);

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
