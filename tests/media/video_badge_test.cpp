// The video badges: the picture shows through the letters of a badge, and a
// video's missing pixel size is looked up once per URL for the whole run:
// from the file this device sent, else from the video downloaded through the
// media cache; a failure leaves the length badge alone and is tried again later.
#include "await_task.h"
#include "core/media/media_cache.h"
#include "core/media/sent_media_local.h"
#include "core/net/api_client.h"
#include "dev_server.h"
#include "services/media/video_dimensions_probe.h"
#include "signed_in_media_cache.h"
#include "widgets/media/video_thumb_overlay.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(VideoKnockoutBadgePixels, ThePictureShowsThroughTheLetters) {
    // At the device-pixel ratio of a high-density screen, as glyph edges
    // blend at 1x.
    const QImage badge = VideoKnockoutBadge::render("HD", 2.0);
    ASSERT_FALSE(badge.isNull());
    EXPECT_EQ(badge.height(), 2 * (VideoKnockoutBadge::kFontPx + 2 * VideoKnockoutBadge::kPadY));
    // Over a red picture: white around the letters, red inside them.
    QImage over(badge.size(), QImage::Format_ARGB32_Premultiplied);
    over.setDevicePixelRatio(badge.devicePixelRatio());
    over.fill(QColor(220, 20, 20));
    {
        QPainter p(&over);
        p.drawImage(0, 0, badge);
    }
    const QColor padding = over.pixelColor(4, badge.height() / 2);
    EXPECT_GT(padding.green(), 200) << "the padding is white";
    int seeThrough = 0;
    for (int y = VideoKnockoutBadge::kPadY; y < badge.height() - VideoKnockoutBadge::kPadY; ++y)
        for (int x = VideoKnockoutBadge::kPadX; x < badge.width() - VideoKnockoutBadge::kPadX;
             ++x) {
            const QColor c = over.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 40) ++seeThrough;
        }
    EXPECT_GT(seeThrough, 10) << "the letters let the red through";

    // Over white the badge is plain white: the letters show the white beneath.
    QImage white(badge.size(), QImage::Format_ARGB32_Premultiplied);
    white.setDevicePixelRatio(badge.devicePixelRatio());
    white.fill(Qt::white);
    {
        QPainter p(&white);
        p.drawImage(0, 0, badge);
    }
    for (int y = 0; y < white.height(); ++y)
        for (int x = 0; x < white.width(); ++x)
            ASSERT_GT(white.pixelColor(x, y).lightness(), 240) << x << "," << y;
    // Wider labels make wider badges; no label, no badge.
    EXPECT_GT(VideoKnockoutBadge::badgeSize("62:05").width(),
              VideoKnockoutBadge::badgeSize("HD").width());
    EXPECT_TRUE(VideoKnockoutBadge::render("", 1.0).isNull());
}

class VideoSizeProbeTest : public SignedInMediaCacheTest {
protected:
    void SetUp() override {
        SignedInMediaCacheTest::SetUp();
        VideoDimensionsProbe::instance().setCache(cache.get());
        VideoDimensionsProbe::instance().forgetAll();
    }
    void TearDown() override {
        VideoDimensionsProbe::instance().setCache(nullptr);
        VideoDimensionsProbe::instance().forgetAll();
    }
    // A 1280 × 720 clip, as a file and under a URL of the dev server.
    QString clip(const QString& name) {
        const QString path = dir.path() + "/" + name;
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:size=1280x720:rate=5",
                      "-t", "1", "-pix_fmt", "yuv420p", path});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0);
        return path;
    }
    QString put(const QString& name, const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return server()
            .control("put-media-file",
                     {{"name", name}, {"base64", QString(f.readAll().toBase64())}})
            .value("url")
            .toString();
    }
    static std::unique_ptr<VideoThumbLabels> labels(const QString& url,
                                                    const QString& messageId = {}) {
        auto made = std::make_unique<VideoThumbLabels>();
        made->setMessageId(messageId);
        made->setDurationMs(65'400);
        made->setUrl(url);
        return made;
    }
};

TEST_F(VideoSizeProbeTest, AMissingSizeIsProbedOncePerUrlForTheRun) {
    const QString url = put("garden.mp4", clip("garden.mp4"));
    auto first = labels(url);
    auto second = labels(url);
    EXPECT_EQ(first->quality(), "");
    EXPECT_EQ(first->duration(), "1:05");
    ASSERT_TRUE(
        waitFor([&] { return first->quality() == "SD" && second->quality() == "SD"; }, 30000));
    EXPECT_EQ(requestCount(server(), "GET", url), 1);
    // A later thumbnail of the same video knows it at once, without asking.
    auto third = labels(url);
    EXPECT_EQ(third->quality(), "SD");
    EXPECT_FALSE(VideoDimensionsProbe::instance().running(url));
    // A record that says its size wins over the probe's; width 0 means no quality.
    third->setMediaWidth(2560);
    third->setMediaHeight(1440);
    EXPECT_EQ(third->quality(), "2K");
    third->setMediaWidth(0);
    EXPECT_EQ(third->quality(), "");
    EXPECT_EQ(requestCount(server(), "GET", url), 1);
}

TEST_F(VideoSizeProbeTest, TheSentFileIsProbedWithoutADownload) {
    const QString local = clip("sent.mp4");
    const QString url = "/api/media/file/gen-sent-video.mp4";
    SentMediaLocalRegistry::instance().registerFile(url, local);
    auto bar = labels(url, "m-sent-1");
    ASSERT_TRUE(waitFor([&] { return bar->quality() == "SD"; }, 30000));
    EXPECT_EQ(requestCount(server(), "GET", url), 0);
}

TEST_F(VideoSizeProbeTest, AFailedLookUpShowsTheLengthAloneAndIsTriedAgainLater) {
    // Not a video: ffprobe finds no size. Then a URL the server does not have.
    for (const QString& url :
         {QString("/api/media/file/video-1.mp4"), QString("/api/media/file/missing-clip.mp4")}) {
        auto bar = labels(url);
        ASSERT_TRUE(waitFor([&] { return requestCount(server(), "GET", url) == 1; }, 30000));
        ASSERT_TRUE(waitFor([&] { return !VideoDimensionsProbe::instance().running(url); }, 30000));
        EXPECT_EQ(bar->quality(), "");
        EXPECT_EQ(bar->duration(), "1:05");
    }
    // Failures are not remembered: the next thumbnail asks the server again.
    const QString missing = "/api/media/file/missing-clip.mp4";
    auto again = labels(missing);
    ASSERT_TRUE(waitFor([&] { return requestCount(server(), "GET", missing) == 2; }, 30000));
    ASSERT_TRUE(waitFor([&] { return !VideoDimensionsProbe::instance().running(missing); }, 30000));
    EXPECT_EQ(again->quality(), "");
}

}  // namespace
