// The media cache where users feel it: start-up with a full index (before the
// first frame), a cached file handed to a view, and a camera photo decoded at
// the size a chat bubble shows it.
#include "core/media/media_cache.h"
#include "widgets/media/media_image_provider.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFullIndex = 5000;

QString keyOf(int i) {
    return QStringLiteral("https://quillo.home.arpa/api/media/file/photo-%1.jpg").arg(i);
}

// The hash gives 64 hex digits, so the slashes and colons of the address never reach the file
// system. The same key gives the same name in the index and on disk.
QString fileOf(const QString& key) {
    return QString::fromLatin1(
               QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".jpg");
}

// An index of `count` entries in `dir`, touched just now; the first entry's
// file exists.
void writeIndex(const QString& dir, int count) {
    // The entries stay valid for another 86,400,000 ms, one day, so none expires during a run.
    // Entry i was touched i ms before now: entry 0 is the most recent, entry 4,999 about five
    // seconds older.
    const double now = double(QDateTime::currentMSecsSinceEpoch());
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject{{"key", keyOf(i)},
                                {"file", fileOf(keyOf(i))},
                                {"validTill", now + 86400000.0},
                                {"touched", now - i},
                                {"length", 120000}});
    }
    QDir(dir).mkpath("quillo_media");
    QFile index(QDir(dir).filePath("quillo_media.json"));
    index.open(QIODevice::WriteOnly);
    index.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // BM_CacheHit asks for this entry. Its size equals the length in the index. Both files are
    // closed when the function returns, before a cache opens the directory.
    QFile first(QDir(dir).filePath("quillo_media/" + fileOf(keyOf(0))));
    first.open(QIODevice::WriteOnly);
    first.write(QByteArray(120000, 'x'));
}

MediaCache::Options optionsFor(const QString& dir) {
    MediaCache::Options options;
    options.supportDir = dir;
    return options;
}

void BM_EnsureReadyWithAFullIndex(benchmark::State& state) {
    QTemporaryDir dir;
    writeIndex(dir.path(), kFullIndex);
    for (auto _ : state) {
        // A new cache each time, so the index is read from disk again and not taken from an
        // instance that is already ready. Construction and destruction are part of the measured
        // time.
        MediaCache cache(optionsFor(dir.path()));
        QCoro::waitFor(cache.ensureReady());
        benchmark::DoNotOptimize(cache.manager().entryCount());
    }
    state.counters["entries"] = kFullIndex;
}
BENCHMARK(BM_EnsureReadyWithAFullIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CacheHit(benchmark::State& state) {
    QTemporaryDir dir;
    writeIndex(dir.path(), kFullIndex);
    MediaCache cache(optionsFor(dir.path()));
    // Loads the index before the loop, which leaves only the lookup to be timed.
    QCoro::waitFor(cache.ensureReady());
    const QString key = keyOf(0);
    for (auto _ : state) {
        // No API client is passed: the file of key 0 is on disk, so nothing needs downloading.
        QString path = QCoro::waitFor(cache.getFile(nullptr, key));
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kMicrosecond);

// 6000 × 4000, as a phone camera writes it, shown 720 px wide in a bubble.
void BM_DecodeTwentyFourMegapixelPhotoAtChatSize(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("camera.jpg");
    {
        // The inner block frees the bitmap, 6000 × 4000 × 4 bytes or 96 MB, before anything is
        // measured.
        QImage photo(6000, 4000, QImage::Format_RGB32);
        QPainter painter(&photo);
        QLinearGradient gradient(0, 0, 6000, 4000);
        gradient.setColorAt(0, QColor(30, 90, 160));
        gradient.setColorAt(1, QColor(220, 160, 60));
        painter.fillRect(photo.rect(), gradient);
        // Scatters squares the same way in every run, to give the JPEG detail beyond the smooth
        // gradient. For i = 1 the corner is (2019, 3329) with hue 37. The remainders stay below
        // 5900 and 3900, so each square of 100 px fits inside the photo.
        for (int i = 0; i < 400; ++i)
            painter.fillRect((i * 7919) % 5900, (i * 104729) % 3900, 100, 100,
                             QColor::fromHsv((i * 37) % 360, 200, 220));
        // The painter has to let go of the image before it is saved.
        painter.end();
        photo.save(path, "JPEG", 90);
    }
    QSize shown;
    for (auto _ : state) {
        // Only the width is given. The counters report the size that came out; with the
        // proportions kept, 720 px wide means 480 px high.
        const QImage image = MediaImageProvider::decode(path, QSize(720, 0));
        shown = image.size();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["width"] = shown.width();
    state.counters["height"] = shown.height();
    // Counted in units of 1,048,576 bytes.
    state.counters["fileMB"] = double(QFile(path).size()) / (1024 * 1024);
}
BENCHMARK(BM_DecodeTwentyFourMegapixelPhotoAtChatSize)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Filling shapes in a QImage needs no window system, so a core application is enough here.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
