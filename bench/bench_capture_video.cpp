// The capture preview's ffmpeg work on big videos: the first and the tenth
// thumbnail of the trim strip for a 60 s 1080p clip (the first decodes from
// the start, the tenth seeks near the end), and the cut of a 200 MB clip to a
// ten-second span, as Send does it.
#include "services/capture/capture_video_normalize.h"
#include "services/upload/upload_video_prepare.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString gSixtySeconds;
QString gTwoHundredMb;
qint64 gTwoHundredMbDurationMs = 0;

bool runFfmpegHere(const QStringList& args) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-y", "-loglevel", "error"} + args);
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

template <class T>
T run(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

void BM_FirstThumbnailOfASixtySecondClip(benchmark::State& state) {
    for (auto _ : state) {
        const auto bytes = run(videoThumbnailAtMs(gSixtySeconds, 0, false));
        if (!bytes) state.SkipWithError("no frame");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_FirstThumbnailOfASixtySecondClip)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TenthThumbnailOfASixtySecondClip(benchmark::State& state) {
    // The last slot of the strip: one millisecond before the end.
    for (auto _ : state) {
        const auto bytes = run(videoThumbnailAtMs(gSixtySeconds, 59999, false));
        if (!bytes) state.SkipWithError("no frame");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_TenthThumbnailOfASixtySecondClip)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CutTenSecondsOfATwoHundredMbClip(benchmark::State& state) {
    for (auto _ : state) {
        const QString cut =
            run(exportTrimmedVideo(gTwoHundredMb, 20000, 30000, gTwoHundredMbDurationMs));
        if (cut == gTwoHundredMb) state.SkipWithError("not cut");
        state.counters["cut_mb"] = double(QFileInfo(cut).size()) / (1024 * 1024);
        QFile::remove(cut);
    }
    state.counters["input_mb"] = double(QFileInfo(gTwoHundredMb).size()) / (1024 * 1024);
}
BENCHMARK(BM_CutTenSecondsOfATwoHundredMbClip)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    setUploadTempFolder(dir.filePath(QStringLiteral("tmp")));
    gSixtySeconds = dir.filePath(QStringLiteral("sixty.mp4"));
    // 60 s of 1080p at 25 frames a second, a key frame every 2 s as cameras do.
    if (!runFfmpegHere({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=60", "-f",
                        "lavfi", "-i", "sine=frequency=440:duration=60", "-c:v", "mpeg4", "-q:v",
                        "4", "-g", "50", "-c:a", "aac", gSixtySeconds})) {
        std::fprintf(stderr, "ffmpeg could not make the 60 s clip\n");
        return 1;
    }
    // 10 s of 1080p, every frame a key frame at a high quality, looped by
    // stream copy until the file passes 200 MB.
    const QString ten = dir.filePath(QStringLiteral("ten.mp4"));
    if (!runFfmpegHere({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=10", "-f",
                        "lavfi", "-i", "sine=frequency=440:duration=10", "-c:v", "mpeg4", "-q:v",
                        "1", "-g", "1", "-c:a", "aac", ten})) {
        std::fprintf(stderr, "ffmpeg could not make the 10 s clip\n");
        return 1;
    }
    const qint64 tenBytes = QFileInfo(ten).size();
    const int loops = int((200LL * 1024 * 1024) / std::max<qint64>(1, tenBytes));
    gTwoHundredMb = dir.filePath(QStringLiteral("big.mp4"));
    if (!runFfmpegHere(
            {"-stream_loop", QString::number(loops), "-i", ten, "-c", "copy", gTwoHundredMb})) {
        std::fprintf(stderr, "ffmpeg could not make the 200 MB clip\n");
        return 1;
    }
    gTwoHundredMbDurationMs = run(probeVideoDurationMs(gTwoHundredMb)).value_or(0);
    std::printf("clips: 60 s 1080p %.1f MB; big %.1f MB, %.1f s\n",
                double(QFileInfo(gSixtySeconds).size()) / (1024 * 1024),
                double(QFileInfo(gTwoHundredMb).size()) / (1024 * 1024),
                double(gTwoHundredMbDurationMs) / 1000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
