/*
 * Reads a still's bytes on a worker thread, judges them by decoding the image and measuring its
 * opaque pixels, and keeps the verdict per path in one process-wide state. A resolve call looks
 * for a verdict first, then for a read under way, and starts a read only when it finds neither.
 * The state has no lock, so calls must stay on one thread; the worker touches only the file name
 * it captured.
 */
#include "core/emoji/emoji_stills.h"

#include "core/emoji/emoji_catalog.h"

#include <QCoroFuture>
#include <QFile>
#include <QImage>
#include <QtConcurrent>

namespace {
struct StillCacheState {
    // An entry holding nullopt means judged and rejected; no entry means not judged yet.
    QHash<QString, std::optional<QByteArray>> verdicts;
    // Reads under way, so that views of one path asking together share one read.
    QHash<QString, QFuture<std::optional<QByteArray>>> reading;
    int reads = 0;
};
StillCacheState& stillCache() {
    static StillCacheState s;
    return s;
}
}  // namespace

bool emojiStillLooksValid(const QByteArray& bytes) {
    if (bytes.size() < 2000) return false;
    QImage img;
    if (!img.loadFromData(bytes)) return false;
    if (img.isNull() || img.width() < 32 || img.height() < 32) return false;
    img = img.convertToFormat(QImage::Format_RGBA8888);
    const int w = img.width(), h = img.height();
    qint64 opaque = 0;
    // Starts as an empty box: with no opaque pixel maxX stays -1 and boxW becomes 0. Opaque
    // columns 40 to 139 give 139 - 40 + 1 = 100.
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y) {
        const uchar* row = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (row[x * 4 + 3] <= 12) continue;
            ++opaque;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    const int boxW = maxX >= 0 ? maxX - minX + 1 : 0;
    const int boxH = maxY >= 0 ? maxY - minY + 1 : 0;
    if (opaque < 8000) return false;
    if (boxW < 96 || boxH < 96) return false;
    if (minY < 24 && boxH < 180) return false;
    return true;
}

QCoro::Task<std::optional<QByteArray>> EmojiStillCache::resolve(QString assetPath) {
    if (auto it = stillCache().verdicts.constFind(assetPath);
        it != stillCache().verdicts.constEnd())
        co_return *it;
    // A missing path gives a default future here, so contains() below decides whether to start a
    // read.
    QFuture<std::optional<QByteArray>> future = stillCache().reading.value(assetPath);
    if (!stillCache().reading.contains(assetPath)) {
        ++stillCache().reads;
        const QString file = EmojiCatalog::assetFilePath(assetPath);
        future = QtConcurrent::run([file]() -> std::optional<QByteArray> {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
            return f.readAll();
        });
        stillCache().reading.insert(assetPath, future);
    }
    std::optional<QByteArray> bytes = co_await std::move(future);
    // Nothing suspends between this removal and the insert below, so another call on this thread
    // never finds the path in neither table.
    stillCache().reading.remove(assetPath);
    // Views of one path that shared the read: the first verdict stays.
    if (auto it = stillCache().verdicts.constFind(assetPath);
        it != stillCache().verdicts.constEnd())
        co_return *it;
    std::optional<QByteArray> verdict;
    if (bytes && emojiStillLooksValid(*bytes)) verdict = *bytes;
    stillCache().verdicts.insert(assetPath, verdict);
    co_return verdict;
}

// The outer none means not judged yet, the inner none means rejected.
std::optional<std::optional<QByteArray>> EmojiStillCache::cached(const QString& assetPath) {
    if (auto it = stillCache().verdicts.constFind(assetPath);
        it != stillCache().verdicts.constEnd())
        return *it;
    return std::nullopt;
}

int EmojiStillCache::readCount() {
    return stillCache().reads;
}

void EmojiStillCache::resetForTesting() {
    stillCache() = {};
}
