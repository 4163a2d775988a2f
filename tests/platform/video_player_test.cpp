// The platform's video player over a clip ffmpeg makes here (QMediaPlayer on
// GStreamer, no sound device needed), and the keep-awake request on a machine
// whose session may offer no screen saver.

#include "platform/video_player.h"
#include "await_task.h"
#include "platform/keep_awake.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString makePlayerClip(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                  "testsrc=size=320x240:rate=25:duration=3", "-c:v", "mpeg4", "file:" + path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    return path;
}

}  // namespace

TEST(PlatformVideoPlayer, OpensAClipSeeksItAndRefusesAFileThatIsNoVideo) {
    QTemporaryDir dir;
    const QString clip = makePlayerClip(dir.filePath("clip.mp4"));
    auto factory = createPlatformVideoPlayerFactory();
    std::unique_ptr<VideoPlayer> player = factory->open(clip);
    ASSERT_TRUE(awaitTask(player->initialize()));
    EXPECT_TRUE(player->isInitialized());
    EXPECT_NEAR(player->durationMs(), 3000, 100);
    EXPECT_FALSE(player->isPlaying());
    awaitTask(player->seekTo(1500));
    EXPECT_NEAR(player->positionMs(), 1500, 100);
    EXPECT_NEAR(player->aspectRatio(), 320.0 / 240.0, 0.01);

    const QString bad = dir.filePath("bad.mp4");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("nothing to play");
    file.close();
    std::unique_ptr<VideoPlayer> refused = factory->open(bad);
    EXPECT_FALSE(awaitTask(refused->initialize()));
    EXPECT_FALSE(refused->isInitialized());
}

TEST(PlatformKeepAwake, EnablingTwiceAsksOnceAndDisablingLetsGo) {
    // Without a screen saver on the bus nothing is asked; the state still follows.
    auto keepAwake = createPlatformKeepAwake();
    keepAwake->enable();
    keepAwake->enable();
    EXPECT_TRUE(keepAwake->isEnabled());
    keepAwake->disable();
    EXPECT_FALSE(keepAwake->isEnabled());
    RecordingKeepAwake recording;
    recording.enable();
    recording.enable();
    recording.disable();
    recording.disable();
    EXPECT_EQ(recording.changes, (QList<bool>{true, false}));
}
