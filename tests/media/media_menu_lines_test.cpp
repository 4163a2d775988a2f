// The media facts of the menus against the dev server: a cached picture
// tagged by exiftool gives its camera, date and exposure; a video downloaded
// in time gives ffprobe's size and data rate; a slow download or a damaged
// file leaves the lines of the record alone, within the budget (virtual time).
#include "await_task.h"
#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "dev_server.h"
#include "fake_clock.h"
#include "services/media/media_metadata_menu.h"
#include "signed_in_media_cache.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QCoro::Task<void> collectMenuLines(MediaMetadataSources sources, QString type, MediaInfo media,
                                   std::optional<QStringList>* out) {
    auto building = buildMediaMetadataMenuLines(sources, type, media);
    const QList<MediaInfoLine> lines = co_await std::move(building);
    QStringList texts;
    // ICU puts a narrow space before "PM"; compared as a plain one.
    for (const MediaInfoLine& l : lines) texts << (l.label->en() + "=" + l.value).simplified();
    *out = texts;
}

class MediaMenuLinesTest : public SignedInMediaCacheTest {
protected:
    FakeClock clock;

    MediaMetadataSources sources(const char* locale = "en") {
        return {api.get(), cache.get(), &clock, QString::fromLatin1(locale)};
    }
    QString put(const QString& name, const QByteArray& bytes) {
        return server()
            .control("put-media-file", {{"name", name}, {"base64", QString(bytes.toBase64())}})
            .value("url")
            .toString();
    }
    QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A 320 × 240 clip of 2 s at about 400 kbit/s.
    QByteArray clip() {
        const QString path = dir.path() + "/clip.mp4";
        QProcess ffmpeg;
        ffmpeg.start(ffmpegProgramForTest(),
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10",
                      "-t", "2", "-b:v", "400k", "-pix_fmt", "yuv420p", path});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0);
        return fileBytes(path);
    }
    static QString ffmpegProgramForTest() { return QStringLiteral("ffmpeg"); }
};

TEST_F(MediaMenuLinesTest, ACachedPictureGivesItsCameraDateAndExposure) {
    if (QStandardPaths::findExecutable("exiftool").isEmpty()) GTEST_SKIP() << "exiftool missing";
    const QString path = dir.path() + "/cat.jpg";
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(0xd0, 0x80, 0x30));
    ASSERT_TRUE(image.save(path, "JPEG", 85));
    QProcess exiftool;
    exiftool.start("exiftool", {"-q", "-overwrite_original", "-Make=FUJIFILM", "-Model=X100V",
                                "-DateTimeOriginal=2024:06:01 14:30:05", "-FNumber=2",
                                "-ExposureTime=1/250", "-ISO=160", "-FocalLength=23", path});
    ASSERT_TRUE(exiftool.waitForFinished(60000));
    ASSERT_EQ(exiftool.exitCode(), 0);
    const QByteArray bytes = fileBytes(path);
    MediaInfo media;
    media.url = put("cat.jpg", bytes);
    awaitTask(cache->getFile(api.get(), media.url));

    std::optional<QStringList> lines;
    auto task = collectMenuLines(sources(), "image", media, &lines);
    ASSERT_TRUE(waitFor([&] { return lines.has_value(); }));
    const QString size = formatMediaFileSize(bytes.size()).value();
    // The EXIF data says plenty, so the picture itself is not decoded; its
    // first directory has no pixel size and the record none either.
    EXPECT_EQ(*lines, QStringList({"File size=" + size, "Camera=FUJIFILM X100V",
                                   "Taken=Jun 1, 2024 2:30 PM",
                                   "Exposure=f/2.0 · 1/250s · ISO 160 · 23mm"}))
        << lines->join('\n').toStdString();
    // No time passed: the cached file needed no waiting.
    EXPECT_EQ(clock.monotonicMs(), 0);
}

TEST_F(MediaMenuLinesTest, AVideoDownloadedInTimeGivesFfprobeFacts) {
    MediaInfo media;
    media.url = put("walk.mp4", clip());
    media.durationMs = 2500;  // the record's length is kept
    std::optional<QStringList> lines;
    auto task = collectMenuLines(sources(), "video", media, &lines);
    ASSERT_TRUE(waitFor([&] { return lines.has_value(); }, 30000));
    ASSERT_EQ(lines->size(), 4) << lines->join('\n').toStdString();
    EXPECT_EQ(lines->at(0), "Duration=0:03");
    EXPECT_EQ(lines->at(1), "Dimensions=320 × 240 · SD");
    EXPECT_TRUE(lines->at(2).startsWith("Quality=")) << lines->at(2).toStdString();
    EXPECT_TRUE(lines->at(2).endsWith(" kbps")) << lines->at(2).toStdString();
    EXPECT_TRUE(lines->at(3).startsWith("File size=")) << lines->at(3).toStdString();
}

TEST_F(MediaMenuLinesTest, ASlowDownloadLeavesTheRecordsLinesWithinTheBudget) {
    MediaInfo media;
    media.url = put("slow.mp4", clip());
    media.width = 1920;
    media.height = 1080;
    media.durationMs = 65'400;
    media.size = 5'000'000;
    server().control("delay-next", {{"path", media.url}, {"ms", 3000}});
    std::optional<QStringList> lines;
    auto task = collectMenuLines(sources("hu"), "video", media, &lines);
    ASSERT_TRUE(waitFor([&] { return clock.activeTimerCount() > 0; }));
    clock.advance(kMediaMenuDownloadWaitMs - 1);
    EXPECT_FALSE(lines.has_value());
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return lines.has_value(); }));
    EXPECT_EQ(*lines, QStringList({"Duration=1:05", "Dimensions=1920 × 1080 · Full HD",
                                   "File size=4.8 MB"}));
    // The download goes on and still fills the cache for the next menu.
    const QString key = cache->absoluteUrl(api.get(), media.url);
    ASSERT_TRUE(waitFor([&] { return cache->manager().fileFromCache(key).has_value(); }, 20000));
}

TEST_F(MediaMenuLinesTest, DamagedOrMissingFilesLeaveTheRecordsLines) {
    struct Case {
        const char* type;
        QString url;
        std::optional<qint64> size;
        QStringList expected;
    };
    const QByteArray garbage = QByteArray(
                                   "\xff\xd8\xff\xe1\x7f\xff"
                                   "Exif\0\0II*\0",
                                   16) +
                               QByteArray(300, '\x13');
    const Case cases[] = {
        // Not a video at all: only the record and the file's length.
        {"video",
         "/api/media/file/video-1.mp4",
         std::nullopt,
         {"Duration=0:03", "File size=1.3 KB"}},
        {"image", put("broken.jpg", garbage), 777, {"Dimensions=96 × 96", "File size=777 B"}},
        // The server has no such file.
        {"image", "/api/media/file/nowhere.png", std::nullopt, {"Dimensions=96 × 96"}},
    };
    for (const Case& c : cases) {
        MediaInfo media;
        media.url = c.url;
        media.size = c.size;
        if (QString(c.type) == "video")
            media.durationMs = 3000;
        else {
            media.width = 96;
            media.height = 96;
        }
        std::optional<QStringList> lines;
        auto task = collectMenuLines(sources(), c.type, media, &lines);
        ASSERT_TRUE(waitFor([&] { return lines.has_value(); }, 30000)) << c.url.toStdString();
        EXPECT_EQ(*lines, c.expected)
            << c.url.toStdString() << ": " << lines->join(", ").toStdString();
    }
}

}  // namespace
