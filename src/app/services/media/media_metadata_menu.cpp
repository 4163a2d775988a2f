/*
 * Builds the fact lines shown for a picture or a video: dimensions, size, camera data, duration,
 * bit rate. buildMediaMetadataMenuLines first makes lines from the message record alone, then
 * gives loadMenuLines a limited time to find the file, probe it and format better ones. Results
 * travel through shared slots, because a look-up that misses its deadline may still write after
 * the waiter has gone. Values of the record win over probed ones, and a failed probe only costs
 * the lines that needed it.
 */
#include "services/media/media_metadata_menu.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/media/media_cache.h"
#include "services/media/ffmpeg_process.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcMediaMenu, "quillo.media.menu")

namespace {

// The leading FF is the alpha byte, which fromRgba keeps, so the colours are opaque.
constexpr QRgb kAccentViolet = 0xFF7C6FF0;
constexpr QRgb kAccentAmber = 0xFFF6B964;
constexpr QRgb kAccentBlue = 0xFF6FB1F0;
constexpr QRgb kAccentTeal = 0xFF5CCBB4;

// A missing or empty value adds no line, so callers can pass a formatter's result unchecked. The
// label goes in by address and must therefore outlive the list; a temporary would not do.
void addFactLine(QList<MediaInfoLine>& out, const TextPair& label,
                 const std::optional<QString>& value, const char* icon, QRgb accent) {
    if (!value || value->isEmpty()) return;
    out.append({&label, *value, QString::fromLatin1(icon), QColor::fromRgba(accent)});
}

// Tests for presence, not for the value: a recorded size of 0 still wins over the file's length.
std::optional<qint64> recordSize(const MediaInfo& media, std::optional<qint64> fileLength) {
    if (media.size) return media.size;
    return fileLength;
}

// The pieces of one look-up that outlive a deadline: whoever finishes last
// frees them.
struct MenuFileSlot {
    std::optional<QString> path;
};
struct MenuLinesSlot {
    QList<MediaInfoLine> lines;
};

// Takes the address and the slot by value, since the caller may have left before the download
// ends. The slot is written only after success, so an empty path means that no file arrived.
QCoro::Task<void> fetchMenuFile(MediaCache* cache, ApiClient* api, QString url,
                                std::shared_ptr<MenuFileSlot> slot) {
    auto fetching = cache->getFile(api, url);
    QString path = co_await std::move(fetching);
    slot->path = std::move(path);
}

// The cached copy at once; else the download, waited for a short while.
QCoro::Task<std::optional<QString>> resolveMenuFile(MediaMetadataSources sources, QString url) {
    // Must not be null here; buildMediaMetadataMenuLines fills in the cache and the clock before
    // it starts the look-up.
    MediaCache* cache = sources.cache;
    const QString key = cache->absoluteUrl(sources.api, url);
    // A cached file is returned without starting a timer or a download.
    if (auto cached = cache->manager().fileFromCache(key)) co_return cached->path;
    auto slot = std::make_shared<MenuFileSlot>();
    auto download = fetchMenuFile(cache, sources.api, url, slot);
    try {
        auto waiting = awaitWithin(*sources.clock, std::move(download), kMediaMenuDownloadWaitMs,
                                   QStringLiteral("media menu download"));
        const bool inTime = co_await std::move(waiting);
        // From here on nobody reads the slot. A download that ends later still writes into it, and
        // its own shared pointer keeps that memory valid.
        if (!inTime) co_return std::nullopt;
    } catch (const std::exception& e) {
        qCInfo(lcMediaMenu) << "media menu: no file:" << e.what();
        co_return std::nullopt;
    }
    co_return slot->path;
}

// None when the file cannot be read.
std::optional<ImageFileProbe> readImageFile(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return probeImageBytes(file.readAll());
}

QCoro::Task<QList<MediaInfoLine>> imageLinesFromFile(std::optional<QString> path, MediaInfo media,
                                                     QString localeName) {
    std::optional<ImageFileProbe> probe;
    std::optional<qint64> length;
    if (path && QFileInfo::exists(*path)) {
        // Taken before the probe, so the size line survives a picture that cannot be read.
        length = QFileInfo(*path).size();
        try {
            // A 24-megapixel picture is read and parsed away from the UI thread.
            auto reading = QtConcurrent::run(readImageFile, *path);
            std::optional<ImageFileProbe> probed = co_await std::move(reading);
            probe = std::move(probed);
        } catch (const std::exception& e) {
            qCInfo(lcMediaMenu) << "media menu: picture not read:" << e.what();
        }
    }
    // Reached with or without a file: empty probe and length leave the lines the record can fill.
    co_return imageMenuLines(media, probe, length, localeName);
}

QCoro::Task<QList<MediaInfoLine>> videoLinesFromFile(std::optional<QString> path, MediaInfo media) {
    std::optional<FfprobeFacts> probe;
    std::optional<qint64> length;
    if (path && QFileInfo::exists(*path)) {
        length = QFileInfo(*path).size();
        try {
            // ffprobe is a process of its own, so no worker thread is needed. A failure on the
            // file gives no JSON and a failed start throws; both leave the probe empty and keep
            // the length.
            auto probing = readFfprobeJson(*path);
            const std::optional<QByteArray> json = co_await std::move(probing);
            if (json) probe = parseFfprobeFacts(*json);
        } catch (const std::exception& e) {
            qCInfo(lcMediaMenu) << "media menu: no ffprobe facts:" << e.what();
        }
    }
    co_return videoMenuLines(media, probe, length);
}

// Any type but "image" is treated as a video, which holds because the caller lets only these two
// through. The slot gets a finished list in one step, never a partial one.
QCoro::Task<void> loadMenuLines(MediaMetadataSources sources, QString type, MediaInfo media,
                                std::shared_ptr<MenuLinesSlot> slot) {
    auto resolving = resolveMenuFile(sources, media.url);
    const std::optional<QString> path = co_await std::move(resolving);
    if (type == QLatin1String("image")) {
        auto building = imageLinesFromFile(path, media, sources.localeName);
        QList<MediaInfoLine> lines = co_await std::move(building);
        slot->lines = std::move(lines);
    } else {
        auto building = videoLinesFromFile(path, media);
        QList<MediaInfoLine> lines = co_await std::move(building);
        slot->lines = std::move(lines);
    }
}

}  // namespace

// Dimensions from EXIF come first. When EXIF is absent or has nothing useful, the image reader
// fills only what is missing: an EXIF width of 4000 without a height keeps 4000 and takes the
// height from the reader. Such EXIF is left out of the result, although its dimensions stay.
ImageFileProbe probeImageBytes(const QByteArray& bytes) {
    ImageFileProbe probe;
    std::optional<ExifFacts> exif = readExifFacts(bytes);
    if (exif) {
        probe.width = exif->imageWidth;
        probe.height = exif->imageLength;
    }
    if (!exif || !exifHasUsefulData(*exif)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QSize size = reader.size();
        // size() normally needs just the header. Formats that cannot tell it that way are decoded
        // whole, which is slower but still gives a size.
        if (!size.isValid()) {
            const QImage decoded = reader.read();
            if (!decoded.isNull()) size = decoded.size();
        }
        if (size.isValid()) {
            if (!probe.width) probe.width = std::max(0, size.width());
            if (!probe.height) probe.height = std::max(0, size.height());
        }
    }
    if (exif && exifHasUsefulData(*exif)) probe.exif = std::move(exif);
    return probe;
}

QList<MediaInfoLine> imageMenuLines(const MediaInfo& media,
                                    const std::optional<ImageFileProbe>& probe,
                                    std::optional<qint64> fileLength, const QString& localeName) {
    // Width and height are filled separately, so a record with only a width takes the height from
    // the probe.
    std::optional<qint64> width = media.width, height = media.height;
    if (probe) {
        if (!width) width = probe->width;
        if (!height) height = probe->height;
    }
    QList<MediaInfoLine> out;
    addFactLine(out, MediaInfoTexts::dimensions, formatMediaDimensions(width, height, false),
                "aspect_ratio", kAccentViolet);
    addFactLine(out, MediaInfoTexts::fileSize, formatMediaFileSize(recordSize(media, fileLength)),
                "sd_card", kAccentAmber);
    // probeImageBytes sets `exif` only when it holds useful data; each line below still drops out
    // if its own value is missing.
    if (probe && probe->exif) {
        const ExifFacts& exif = *probe->exif;
        addFactLine(out, MediaFactTexts::camera, formatExifCamera(exif), "photo_camera",
                    kAccentBlue);
        addFactLine(out, MediaFactTexts::taken, formatExifDate(exif, localeName), "calendar",
                    kAccentTeal);
        addFactLine(out, MediaFactTexts::exposure, formatExifExposure(exif), "camera_aperture",
                    kAccentViolet);
    }
    return out;
}

QList<MediaInfoLine> videoMenuLines(const MediaInfo& media,
                                    const std::optional<FfprobeFacts>& probe,
                                    std::optional<qint64> fileLength) {
    std::optional<qint64> width = media.width, height = media.height, durationMs = media.durationMs;
    std::optional<qint64> bitRate;
    if (probe) {
        // A recorded duration is kept. A probed 12.5 s becomes 12500 ms; zero, negative and NaN
        // values fail the comparisons. Below 1e12 s the product stays under 1e15, well within 64
        // bits, so the rounding cannot overflow.
        if (probe->durationSeconds && *probe->durationSeconds > 0 && !durationMs &&
            *probe->durationSeconds < 1e12)
            durationMs = qint64(std::llround(*probe->durationSeconds * 1000.0));
        // The rate of the whole file is preferred; the stream's own rate only replaces a missing
        // one.
        bitRate = probe->formatBitRate;
        if (!width) width = probe->width;
        if (!height) height = probe->height;
        if (!bitRate) bitRate = probe->streamBitRate;
    }
    QList<MediaInfoLine> out;
    addFactLine(out, MediaInfoTexts::duration, formatMediaDuration(durationMs), "timer",
                kAccentBlue);
    addFactLine(out, MediaInfoTexts::dimensions, formatMediaDimensions(width, height, true),
                "aspect_ratio", kAccentViolet);
    addFactLine(out, MediaFactTexts::quality, formatMediaBitrate(bitRate), "speed", kAccentViolet);
    addFactLine(out, MediaInfoTexts::fileSize, formatMediaFileSize(recordSize(media, fileLength)),
                "sd_card", kAccentAmber);
    return out;
}

// Types other than image and video give an empty list at once. For those two, a timeout or an
// exception in the look-up ends in the record's lines.
QCoro::Task<QList<MediaInfoLine>> buildMediaMetadataMenuLines(MediaMetadataSources sources,
                                                              QString type, MediaInfo media) {
    if (type != QLatin1String("image") && type != QLatin1String("video")) co_return {};
    // Made before the first wait, so an answer is ready whatever happens to the look-up.
    QList<MediaInfoLine> fallback = buildMediaMetadataMenuLines(type, media);
    if (!sources.cache) sources.cache = &MediaCache::instance();
    if (!sources.clock) sources.clock = &Clock::system();
    auto slot = std::make_shared<MenuLinesSlot>();
    auto loading = loadMenuLines(sources, type, media, slot);
    try {
        // This limit covers the whole look-up, including the download, which has a shorter or
        // longer wait of its own in resolveMenuFile.
        auto waiting = awaitWithin(*sources.clock, std::move(loading), kMediaMenuBudgetMs,
                                   QStringLiteral("media menu lines"));
        const bool inTime = co_await std::move(waiting);
        if (!inTime) co_return fallback;
    } catch (const std::exception& e) {
        qCInfo(lcMediaMenu) << "media menu: record lines only:" << e.what();
        co_return fallback;
    } catch (...) {
        // Catches what does not derive from std::exception, so that case ends in the record's
        // lines too.
        co_return fallback;
    }
    // Read only after an in-time finish, when loadMenuLines has filled the slot.
    co_return slot->lines;
}
